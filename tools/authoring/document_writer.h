#pragma once

#include "authoring/archive_writer.h"
#include "core/base/bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace showsaver::authoring {

// Document format versions the writer can produce; each added fields to the sprite records.
inline constexpr int kDocumentVersions[] = {349, 350, 360, 361};

// One sprite as the author designed it (design units of a 640 x 480 space).
struct SpriteSpec {
    std::string className = "CAnimSprite";
    std::uint16_t schema = 0;
    std::string label1;
    std::string label2;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 50;
    std::int32_t hotspotX = 0;
    std::int32_t hotspotY = 0;
    std::int32_t zoomX = 100;
    std::int32_t zoomY = 100;
    std::uint16_t keyRed = 0;
    std::uint16_t keyGreen = 0;
    std::uint16_t keyBlue = 0;
    std::uint16_t keyTolerance = 1;
    std::uint16_t transparent = 1;
    std::uint16_t opacity = 100;       // from version 350
    std::uint16_t scaleWithScreen = 0; // from version 360
    std::uint16_t matte = 0;           // from version 360
    std::uint32_t matteColour = 0;     // from version 360, 0x00BBGGRR
    std::uint16_t randomStart = 0;     // from version 361
    std::uint16_t photographic = 0;
    std::string picturePath; // its extension names the picture format
    Bytes picture;           // the embedded picture file; empty: none
    std::uint16_t collisionGroup = 0;
    std::string collisionSoundPath;
    Bytes collisionSound;
    std::string hedgeSoundPath;
    Bytes hedgeSound;
    std::string vedgeSoundPath;
    Bytes vedgeSound;
    std::uint16_t reactsToCollision = 1;
    std::uint32_t phaseCount = 1;
    std::uint32_t phaseRate = 15;
    std::vector<std::uint16_t> phaseDurations; // from version 350
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::uint32_t motion = 0;
    std::uint32_t edgeMode = 0;
    std::uint16_t randomVelocity = 0; // from version 361
    std::int32_t velocityRangeX = 0;  // from version 361
    std::int32_t velocityRangeY = 0;  // from version 361
    // Words the player reads and ignores, in stream order: after the opacity (from version
    // 350), after the photographic flag and after the picture's size.
    std::array<std::uint16_t, 3> reservedWords{};
    // The picture size stored in front of the picture; nothing stores the picture's own size.
    std::optional<std::uint32_t> declaredPictureSize;

    [[nodiscard]] bool operator==(const SpriteSpec&) const = default;
};

// One slide object; the player only reads it to stay in step.
struct SlideSpec {
    std::string text1;
    std::string text2;
    std::uint16_t value3 = 0;
    std::uint16_t value4 = 10;
    std::uint16_t value5 = 0;
    std::uint16_t value6 = 0;
    std::string text7;
    Bytes block1;
    std::uint32_t value10 = 0;
    std::uint32_t value11 = 0;
    std::uint16_t value12 = 0;
    std::uint16_t value13 = 0;
    std::uint16_t value15 = 0;
    std::string text16;
    Bytes block2;
    // The two words the player reads and discards (after text7 and after value13).
    std::array<std::uint16_t, 2> reservedWords{};

    [[nodiscard]] bool operator==(const SlideSpec&) const = default;
};

// A whole show document with the defaults of a new one.
struct DocumentSpec {
    int version = 361;
    std::array<std::uint8_t, 5> tag{'S', 'S', 'D', 'O', 'C'};
    std::string savedFolder;
    std::uint16_t designWidth = 640;
    std::uint16_t designHeight = 480;
    std::uint16_t setting6 = 0;
    std::array<std::string, 4> texts7;
    std::uint16_t backgroundType = 1;
    std::uint16_t captureDarkening = 0;
    std::uint16_t gradientHorizontal = 0;
    std::uint16_t pictureFit = 0;
    std::uint16_t gradientMirrored = 0;
    std::uint32_t solidColour = 0;
    std::uint32_t gradientColour1 = 0x800000;
    std::uint32_t gradientColour2 = 0xFF8000;
    std::array<std::uint16_t, 10> words16{1, 0, 0, 1, 1, 60, 0, 1024, 768, 0};
    std::string backgroundPicturePath;
    Bytes backgroundPicture;
    std::string introMediaPath;
    std::uint32_t introCenterX = 320;
    std::uint32_t introCenterY = 240;
    std::uint32_t introScaleX = 100;
    std::uint32_t introScaleY = 100;
    std::uint32_t introCustomPlacement = 1;
    std::uint32_t introSizeRelativeToScreen = 0;
    std::uint16_t introFirst = 0;
    Bytes introMedia;
    std::uint16_t musicLoop = 1;
    std::string musicPath;
    Bytes music;
    std::vector<SpriteSpec> sprites;
    std::vector<SlideSpec> slides;
    // Words the player reads and ignores, in stream order: after the version, after the intro's
    // plays-first flag, after the intro clip, before the sprite list and before the slide list.
    std::array<std::uint16_t, 5> reservedWords{};

    [[nodiscard]] bool operator==(const DocumentSpec&) const = default;
};

// How the document's strings are stored. The player reads every form; this writer uses the
// shortest, other writers use the longer length prefixes or UTF-16 (whose characters are the
// text's bytes taken as Latin-1 here).
struct DocumentForm {
    LengthForm lengths = LengthForm::Shortest;
    bool wideStrings = false;
};

// The document in the archive encoding the player loads.
[[nodiscard]] Bytes WriteDocument(const DocumentSpec& document, const DocumentForm& form = {});

} // namespace showsaver::authoring
