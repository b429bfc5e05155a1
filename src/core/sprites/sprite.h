#pragma once

#include "core/base/geometry.h"
#include "core/imaging/cdib.h"
#include "core/package/archive.h"
#include "core/package/embedded_block.h"

#include <cstdint>
#include <string>
#include <vector>

namespace showsaver {

class CScreenSaverDoc;
class CSprite;

// What a sprite reports to its list when it changed.
enum SpriteChange : unsigned {
    CHANGE_MOVED = 0x1,  // rect1 is the old place, rect2 the new one
    CHANGE_REDRAW = 0x2, // rect1 must be drawn again
    CHANGE_ORDER = 0x4,  // the sprite moves to the tail of its list
};

// The change listener a sprite list gives its sprites.
class ISpriteOwner {
public:
    virtual ~ISpriteOwner() = default;
    virtual void OnSpriteChanged(CSprite& sprite, unsigned flags, const Rect& rect1,
                                 const Rect& rect2) = 0;
};

// Motion types.
inline constexpr int MOTION_NONE = 0;
inline constexpr int MOTION_LINEAR = 1;
inline constexpr int MOTION_BOUNCE = 2;

// The picture status a sprite loader leaves.
inline constexpr int kPictureLoaded = 0;
inline constexpr int kPictureNotFound = 1;

// A picture that moves over the show's background. The designed sprites of a document are read
// from the archive; the show makes live copies of them.
class CSprite : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CSprite)

public:
    void Serialize(ArchiveReader& archive) override;

    // Decodes the picture (embedded bytes through a scratch file, else the path itself).
    [[nodiscard]] bool LoadPicture();
    // Makes path the sprite's picture file, reading its bytes when the picture is embedded.
    [[nodiscard]] bool SetPictureFile(const std::string& path);

    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_z = 50;
    std::int32_t m_hotspotX = 0;
    std::int32_t m_hotspotY = 0;
    std::int32_t m_zoomX = 100;
    std::int32_t m_zoomY = 100;
    std::int32_t m_keyRed = 0;
    std::int32_t m_keyGreen = 0;
    std::int32_t m_keyBlue = 0;
    std::int32_t m_keyTolerance = 1;
    std::int32_t m_transparent = 1;
    std::int32_t m_opacity = 100;
    std::uint8_t m_transparentIndex = 255;
    ISpriteOwner* m_pOwner = nullptr;
    CDIB m_picture;
    CScreenSaverDoc* m_pDocument = nullptr;
    std::string m_strPicturePath;
    std::int32_t m_embedPicture = 1;
    EmbeddedBlock m_pictureData; // m_pictureSize and m_hPictureData
    std::int32_t m_collisionGroup = 0;
    std::int32_t m_reactsToCollision = 1;
    std::string m_strCollisionSound;
    EmbeddedBlock m_collisionSound;
    std::string m_strHedgeSound;
    EmbeddedBlock m_hedgeSound;
    std::string m_strVedgeSound;
    EmbeddedBlock m_vedgeSound;
    std::string m_szExtractedFile;
    std::int32_t m_pictureStatus = kPictureLoaded;
    std::vector<std::uint16_t> m_phaseDurations;
    Bytes m_pAlphaMask;
    std::int32_t m_matte = 0;
    std::uint32_t m_matteColour = 0;
    std::int32_t m_scaleWithScreen = 0;
    std::int32_t m_boxState = 0;
    std::int32_t m_randomStart = 0;

    // What the stream holds that the player does not use; kept for inspection tools.
    std::string m_label1;
    std::string m_label2;
    std::uint32_t m_pictureFileSize = 0;
};

// A sprite whose picture is a vertical strip of equal-height phases.
class CPhasedSprite : public CSprite {
    SHOWSAVER_DECLARE_SERIAL(CPhasedSprite)

public:
    void Serialize(ArchiveReader& archive) override;

    std::int32_t m_frameHeight = 0;
    std::int32_t m_phaseCount = 1;
    std::int32_t m_phase = 0;
    std::int32_t m_phaseRate = 15;
};

// A phased sprite that moves: every sprite stored in a show document is one.
class CAnimSprite : public CPhasedSprite {
    SHOWSAVER_DECLARE_SERIAL(CAnimSprite)

public:
    CAnimSprite();
    void Serialize(ArchiveReader& archive) override;

    double m_vx = 0.0;
    double m_vy = 0.0;
    std::int32_t m_accX = 0;
    std::int32_t m_accY = 0;
    std::int32_t m_phaseTicks = 0;
    std::int32_t m_motion = MOTION_NONE;
    std::int32_t m_edgeMode = 0;
    std::int32_t m_bounceHeight = 0;
    std::int32_t m_bounceAngle = 90;
    std::int32_t m_collisionDone = 0;
    std::int32_t m_hiddenDelay = 0;
    double m_lastWave = 0.0;
    std::int32_t m_randomVelocity = 0;
    std::int32_t m_velocityRangeX = 0;
    std::int32_t m_velocityRangeY = 0;
};

} // namespace showsaver
