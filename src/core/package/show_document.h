#pragma once

#include "core/imaging/cdib.h"
#include "core/package/embedded_block.h"
#include "core/package/slide_objects.h"
#include "core/sprites/sprite_list.h"
#include "core/storage/archive.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace showsaver {

// Background types.
inline constexpr int kBackgroundPicture = 0;
inline constexpr int kBackgroundGradient = 1;
inline constexpr int kBackgroundSolid = 2;
inline constexpr int kBackgroundDesktop = 3;

// The format version of the document being (or last) loaded; the sprite loaders consult it.
[[nodiscard]] int DocumentVersion();
void SetDocumentVersion(int version);
// The folder the document was authored in, as the document recorded it.
[[nodiscard]] const std::string& SavedDocumentFolder();

// The show: its background, intro clip, music, sprites and slide objects.
class CScreenSaverDoc {
public:
    CScreenSaverDoc();
    ~CScreenSaverDoc();
    CScreenSaverDoc(const CScreenSaverDoc&) = delete;
    CScreenSaverDoc& operator=(const CScreenSaverDoc&) = delete;

    // Loads the document that follows the package's side blocks in the running module's file.
    // On a load error the partial contents are freed, the user is told, and the result is false.
    [[nodiscard]] bool LoadShowDocument();
    // The same from a given file and offset (tools, tests).
    [[nodiscard]] bool LoadShowDocument(platform::IReadableFile& file, std::uint64_t offset);

    // The document body in stream order. Throws the archive's errors.
    void Serialize(ArchiveReader& archive);

    // Replaces the background picture; a 32-bit picture is flattened onto white.
    void SetBackgroundPicture(std::unique_ptr<CDIB> picture);
    // Frees sprites, slide objects and the background picture and its bytes.
    void DeleteContents();

    std::int32_t m_backgroundType = kBackgroundGradient;
    std::int32_t m_captureDarkening = 0;
    std::int32_t m_gradientHorizontal = 0;
    std::int32_t m_pictureFit = 0;
    std::int32_t m_gradientMirrored = 0;
    std::uint32_t m_solidColour = 0;
    std::uint32_t m_gradientColour1 = 0x800000;
    std::uint32_t m_gradientColour2 = 0xFF8000;
    std::string m_backgroundPicturePath;
    EmbeddedBlock m_backgroundPictureData; // m_backgroundPictureSize and the bytes
    std::unique_ptr<CDIB> m_backgroundPicture;
    std::string m_introMediaPath;
    EmbeddedBlock m_introMediaData; // m_introMediaSize and the bytes
    std::int32_t m_introFirst = 0;
    std::uint32_t m_introCenterX = 320;
    std::uint32_t m_introCenterY = 240;
    std::uint32_t m_introScaleX = 100;
    std::uint32_t m_introScaleY = 100;
    std::uint32_t m_introCustomPlacement = 1;
    std::uint32_t m_introSizeRelativeToScreen = 0;
    std::string m_musicPath;
    EmbeddedBlock m_musicData; // m_musicSize and the bytes
    std::int32_t m_musicLoop = 1;
    CSpriteList m_spriteList;
    CSsSlideObjectList m_slideList;

    // Read to stay in step; the player does not use them, inspection tools show them.
    std::array<std::uint8_t, 5> m_tag{};
    std::string m_savedFolder;
    std::uint32_t m_designWidth = 640;
    std::uint32_t m_designHeight = 480;
    std::uint32_t m_setting6 = 0;
    std::array<std::string, 4> m_texts7;
    std::array<std::uint16_t, 10> m_words16{1, 0, 0, 1, 1, 60, 0, 1024, 768, 0};

private:
    void LoadBackgroundPicture();
};

// The process-wide show document.
CScreenSaverDoc& TheDocument();

} // namespace showsaver
