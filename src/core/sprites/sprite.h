#pragma once

#include "core/base/geometry.h"
#include "core/imaging/cdib.h"
#include "core/imaging/dib_kto.h"
#include "core/package/embedded_block.h"
#include "core/storage/archive.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace showsaver {

class CScreenSaverDoc;
class CSprite;
class ISpriteStage;

// What a sprite reports to its list when it changed.
enum SpriteChange : unsigned {
    CHANGE_ORDER = 0x1,  // the depth value changed: the sprite moves to the tail of its list
    CHANGE_MOVED = 0x2,  // rect1 is the old place, rect2 the new one
    CHANGE_REDRAW = 0x4, // rect1 must be drawn again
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

// Behaviours at the view's edges.
inline constexpr int EDGE_WRAP = 0;
inline constexpr int EDGE_WRAP_PAUSE = 1;
inline constexpr int EDGE_BOUNCE = 2;

// A waiting sprite's delay and each tick's draw that may end the wait lie in 0 ... 499.
inline constexpr int kHiddenDelayRange = 500;

// Sound kinds.
inline constexpr int SOUND_COLLISION = 1;
inline constexpr int SOUND_HEDGE = 2;
inline constexpr int SOUND_VEDGE = 3;

// The picture status a sprite loader leaves.
inline constexpr int kPictureLoaded = 0;
inline constexpr int kPictureNotFound = 1;

// A picture that moves over the show's background. The designed sprites of a document are read
// from the archive; the show makes live copies of them. Its own pixel block (the CDibKTO base)
// holds the picture converted to the display's format and zoomed; the decoded picture is kept
// beside it in m_picture.
class CSprite : public CDibKTO {
    SHOWSAVER_DECLARE_SERIAL(CSprite)

public:
    // The pixel depth follows the screen, as every image in the display's format does.
    CSprite() = default;
    // A chosen pixel depth (8, 16 or 32), for tests and the renderer.
    explicit CSprite(int depth) : CDibKTO(depth) {}

    void Serialize(ArchiveReader& archive) override;

    // Left and top edge of the sprite in view pixels: the hot spot position less the hot spot's
    // share of the width and height (integer percentages, truncated).
    [[nodiscard]] virtual int GetLeft() const;
    [[nodiscard]] virtual int GetTop() const;
    [[nodiscard]] virtual int GetZ() const { return m_z; }
    // Moves the hot spot to (x, y) and reports the old and the new rectangle.
    virtual void SetPosition(int x, int y);
    // Stores a new depth value and reports the change of order; the same value does nothing.
    virtual void SetZ(int z);
    virtual void SetOwner(ISpriteOwner* owner) { m_pOwner = owner; }
    // True when (x, y), relative to the sprite's top-left corner, lies on a pixel of it that is
    // not transparent.
    [[nodiscard]] virtual bool HitTest(int x, int y);
    // Draws the sprite into target within clip.
    virtual void DrawSprite(CDibKTO& target, const Rect& clip);
    // True when the last frame the sprite was drawn into holds it whole, drawn exactly as it
    // would be drawn now (place, phase, pixels, opacity): a repaint would change nothing there.
    [[nodiscard]] bool IsDrawnAsIs() const;
    // The frame no longer holds the sprite as drawn (its area was composed without it).
    void ForgetDrawn() { m_drawn.reset(); }
    // Called when a new picture was decoded; the conversion sets the transparent index again.
    virtual void OnImageLoaded();

    // Converts the decoded picture into the sprite's own pixels, zoomed and in the display's
    // format, with its alpha mask for 32-bit pictures.
    void PrepareImage(double scaleX, double scaleY, int phaseCount);
    // Plays the sound of the kind (SOUND_COLLISION, SOUND_HEDGE, SOUND_VEDGE) if the sprite
    // holds one.
    void PlaySpriteSound(int kind) const;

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
    const CScreenSaverDoc* m_pDocument = nullptr;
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

private:
    // What a drawing of the sprite depends on, and the frame it went into.
    struct DrawnState {
        const CDibKTO* target = nullptr;
        Rect rect;
        const std::uint8_t* pixels = nullptr;
        int sourceTop = 0;
        int key = 0;
        std::int32_t opacity = 0;
        const std::uint8_t* mask = nullptr;
        std::int32_t matte = 0;
        std::uint32_t matteColour = 0;
        friend bool operator==(const DrawnState&, const DrawnState&) = default;
    };
    [[nodiscard]] DrawnState CurrentDrawnState(const CDibKTO* target) const;
    std::optional<DrawnState> m_drawn;

protected:
    // Reports a change to the owner, when there is one.
    void NotifyOwner(unsigned flags, const Rect& rect1, const Rect& rect2 = {});
    // The first row of the shown picture within the pixel block, and the key Blit gets.
    [[nodiscard]] virtual int SourceTop() const { return 0; }
    [[nodiscard]] virtual int DrawKey() const;
    // Copies the designed values a live sprite takes over (everything but the pixels, the
    // mask, the owner, the document, the scratch file and the box state).
    void CopyDesign(const CSprite& designed);
};

// A sprite whose picture is a vertical strip of equal-height phases.
class CPhasedSprite : public CSprite {
    SHOWSAVER_DECLARE_SERIAL(CPhasedSprite)

public:
    CPhasedSprite() = default;
    explicit CPhasedSprite(int depth) : CSprite(depth) {}

    void Serialize(ArchiveReader& archive) override;

    // One phase high.
    [[nodiscard]] int GetHeight() const override { return m_frameHeight; }
    // The phase's rectangle in view pixels, placed by the hot spot.
    [[nodiscard]] Rect GetRect() const override;
    void DrawSprite(CDibKTO& target, const Rect& clip) override;
    void OnImageLoaded() override;

    [[nodiscard]] virtual int GetPhaseCount() const { return m_phaseCount; }
    [[nodiscard]] virtual int GetPhase() const { return m_phase; }
    // Shows phase n and reports the rectangle for repainting; false (and nothing done) for a
    // phase outside 0 ... count - 1 or the phase already shown.
    virtual bool SetPhase(int n);
    // Splits the decoded picture into n phases; false when n < 1 or a phase would have no row.
    virtual bool SetPhaseCount(int n);

    std::int32_t m_frameHeight = 0;
    std::int32_t m_phaseCount = 1;
    std::int32_t m_phase = 0;
    std::int32_t m_phaseRate = 15;

protected:
    [[nodiscard]] int SourceTop() const override { return m_phase * m_frameHeight; }
    [[nodiscard]] int DrawKey() const override;
};

// A phased sprite that moves: every sprite stored in a show document is one.
class CAnimSprite : public CPhasedSprite {
    SHOWSAVER_DECLARE_SERIAL(CAnimSprite)

public:
    CAnimSprite();
    explicit CAnimSprite(int depth);
    void Serialize(ArchiveReader& archive) override;

    // The live copy of a designed sprite: every designed value, deep copies of the picture,
    // the embedded blocks and the phase durations, and a fresh bounce and hidden wait. Its
    // pixel depth is the designed sprite's, which followed the same screen.
    [[nodiscard]] static std::shared_ptr<CAnimSprite> MakeLiveCopy(const CAnimSprite& designed);

    // Advances the sprite by one tick in a view of the stage's size; true when it must be
    // repainted (the owner has then been told the old and new rectangles).
    bool Move(const ISpriteStage& view, bool withSounds);
    // The collision response between this sprite and other.
    void Collide(CAnimSprite& other, bool withSounds);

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

private:
    // The live copy; MakeLiveCopy is its only user.
    CAnimSprite(const CAnimSprite& designed);

    // The linear step of one axis; returns whether the sprite moved on it.
    bool StepAxis(double& velocity, std::int32_t& accumulator, int start, int size, int limit,
                  int sound, bool withSounds, int& newStart);
    // The hop of a bouncing sprite; returns whether it moved.
    bool StepBounce(int viewHeight, int height, bool withSounds, int& newTop);
    // Whether the phase period ran out this tick (the phase then advanced).
    bool StepPhase();
};

} // namespace showsaver
