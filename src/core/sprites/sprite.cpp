/*
 * Reads sprite records from a document stream, loads and copies their pictures, turns them into
 * prepared pixels for drawing, and draws them into a frame. Serialize reads the fields in fixed
 * stream order; fields added by later document versions are read only when the document's version
 * reaches them, and CPhasedSprite and CAnimSprite extend the record after calling their base
 * first. After reading, the picture is loaded from the embedded bytes through a scratch file, or
 * from its path. Live copies for the show come from the CAnimSprite copy constructor, which copies
 * the design and the motion settings. PrepareImage zooms and keys the picture into pixels and an
 * alpha mask. DrawSprite blits the visible part and records what it drew, so IsDrawnAsIs can tell
 * whether the frame still holds that drawing; moves, order changes and phase changes reach the
 * owner through NotifyOwner.
 */
#include "core/sprites/sprite.h"

#include "core/base/random.h"
#include "core/base/text.h"
#include "core/imaging/sprite_prepare.h"
#include "core/media/music.h"
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <algorithm>

namespace showsaver {

// Sprites record CObject as their stream base whatever they derive from in memory.
SHOWSAVER_IMPLEMENT_SERIAL(CSprite, CObject, 0);
SHOWSAVER_IMPLEMENT_SERIAL(CPhasedSprite, CSprite, 0);
SHOWSAVER_IMPLEMENT_SERIAL(CAnimSprite, CPhasedSprite, 0);

namespace {

// Document versions that added fields to the sprite records.
constexpr int kVersionOpacity = 350;
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

// Every live copy starts with this bounce angle, whatever the designed sprite held.
constexpr int kStartBounceAngle = 90;

// The key Blit gets for a keyed 8-bit sprite is this flag plus the transparent index; the
// deeper formats use their transparent marker itself.
constexpr int kKeyFlag8 = 0x01000000;

// A size's share in percent, truncated, computed wide so that no stored percentage overflows.
int PercentOf(int size, int percent) {
    // A 40-pixel width with a hotspot of 50 gives 20; 33 percent of 10 gives 3. Negative products
    // truncate towards zero.
    return static_cast<int>(static_cast<std::int64_t>(size) * percent / 100);
}

// Only embedded sounds play: the path of an external one is kept only when the file exists.
void CheckSoundPath(std::string& path, const EmbeddedBlock& sound) {
    // With an embedded sound the path is left exactly as stored, whether or not its file exists.
    if (sound.IsPresent()) {
        return;
    }
    path = TrimWhiteSpace(path);
    // A path of only white space becomes empty. A path that names a folder, or nothing at all, is
    // cleared.
    if (!path.empty() && platform::Host().files->Kind(path) != platform::PathKind::File) {
        path.clear();
    }
}

} // namespace

void CSprite::Serialize(ArchiveReader& archive) {
    // The same version gates the fields read by CPhasedSprite and CAnimSprite, so all three must
    // compare against the same constants.
    const int version = DocumentVersion();
    m_label1 = archive.ReadString();
    m_label2 = archive.ReadString();
    // Double words are taken as signed 32-bit values, so negative positions, hotspots and zooms
    // keep their sign.
    m_x = static_cast<std::int32_t>(archive.ReadDword());
    m_y = static_cast<std::int32_t>(archive.ReadDword());
    m_z = static_cast<std::int32_t>(archive.ReadDword());
    m_hotspotX = static_cast<std::int32_t>(archive.ReadDword());
    m_hotspotY = static_cast<std::int32_t>(archive.ReadDword());
    m_zoomX = static_cast<std::int32_t>(archive.ReadDword());
    m_zoomY = static_cast<std::int32_t>(archive.ReadDword());
    m_keyRed = archive.ReadWord();
    m_keyGreen = archive.ReadWord();
    m_keyBlue = archive.ReadWord();
    m_keyTolerance = archive.ReadWord();
    m_transparent = archive.ReadWord();
    // Records older than version 350 have no opacity field and are drawn fully opaque.
    if (version >= kVersionOpacity) {
        m_opacity = archive.ReadWord();
        (void)archive.ReadWord(); // reserved
    } else {
        m_opacity = 100;
    }
    // Before version 360 only the scale-with-screen switch is reset; the matte fields keep the
    // values they already held.
    if (version >= kVersionMatte) {
        m_scaleWithScreen = archive.ReadWord();
        m_matte = archive.ReadWord();
        m_matteColour = archive.ReadDword();
    } else {
        m_scaleWithScreen = 0;
    }
    m_randomStart = version >= kVersionRandom ? archive.ReadWord() : 0;
    (void)archive.ReadWord(); // photographic picture: no effect in the player
    (void)archive.ReadWord(); // reserved
    m_strPicturePath = archive.ReadString();
    m_pictureFileSize = archive.ReadDword();
    (void)archive.ReadWord(); // reserved
    m_pictureData = ReadEmbeddedBlock(archive);
    m_collisionGroup = archive.ReadWord();
    m_strCollisionSound = archive.ReadString();
    m_collisionSound = ReadEmbeddedBlock(archive);
    m_strHedgeSound = archive.ReadString();
    m_hedgeSound = ReadEmbeddedBlock(archive);
    m_strVedgeSound = archive.ReadString();
    m_vedgeSound = ReadEmbeddedBlock(archive);
    m_reactsToCollision = archive.ReadWord();

    // The sound paths are checked only after the whole record is read, because each check needs
    // its embedded block.
    CheckSoundPath(m_strCollisionSound, m_collisionSound);
    CheckSoundPath(m_strHedgeSound, m_hedgeSound);
    CheckSoundPath(m_strVedgeSound, m_vedgeSound);

    // The embed switch is forced on, so LoadPicture uses the embedded bytes whenever the record
    // holds them and otherwise falls back to the stored path.
    m_embedPicture = 1;
    m_pictureStatus = LoadPicture() ? kPictureLoaded : kPictureNotFound;
}

bool CSprite::LoadPicture() {
    // An empty path fails even when embedded bytes are present.
    if (m_strPicturePath.empty()) {
        return false;
    }
    if (m_embedPicture != 0 && m_pictureData.IsPresent()) {
        // Only the path's extension matters: the bytes go through a scratch file of our own.
        const std::string name = MakeScratchName(LowerExtensionOf(m_strPicturePath));
        if (name.empty() || !platform::Host().files->WriteNewFile(name, m_pictureData.data)) {
            return false;
        }
        // The scratch name is held only while the loader reads it. The file is deleted right
        // after, and success is judged only by whether a picture is left.
        m_szExtractedFile = name;
        m_picture.LoadFile(name, {});
        DeleteFileIfPresent(name);
        m_szExtractedFile.clear();
    } else {
        m_picture.LoadFile(m_strPicturePath, {});
    }
    return !m_picture.IsEmpty();
}

bool CSprite::SetPictureFile(const std::string& path) {
    // The old embedded bytes are freed and the new path stored first, so any failure below leaves
    // the new path with no embedded bytes.
    m_pictureData.Free();
    m_strPicturePath = path;
    std::unique_ptr<platform::IReadableFile> file = platform::Host().files->OpenRead(path);
    // The stored size is 0 when the file cannot be opened.
    m_pictureFileSize = file ? static_cast<std::uint32_t>(file->Size()) : 0;
    // Without embedding, the call succeeds even when the file is missing.
    if (m_embedPicture == 0) {
        return true;
    }
    if (!file) {
        return false;
    }
    Bytes bytes(static_cast<std::size_t>(file->Size()));
    // A short read fails and leaves no embedded bytes.
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    // The block records the byte count together with the bytes.
    m_pictureData = {static_cast<std::uint32_t>(bytes.size()), std::move(bytes)};
    return true;
}

void CPhasedSprite::Serialize(ArchiveReader& archive) {
    CSprite::Serialize(archive);
    const std::uint32_t phaseCount = archive.ReadDword();
    // A count of 0 becomes 1, so the division below always has a non-zero divisor.
    m_phaseCount = phaseCount == 0 ? 1 : static_cast<std::int32_t>(phaseCount);
    m_phaseRate = static_cast<std::int32_t>(archive.ReadDword());
    // The phase height comes from the decoded picture: 120 rows in 4 phases gives 30. Remainder
    // rows fall outside every phase.
    m_frameHeight = m_picture.GetHeight() / m_phaseCount;
    m_phase = 0;
    // Records older than version 350 have no duration list, and the current one is kept.
    if (DocumentVersion() >= kVersionOpacity) {
        const std::uint16_t count = archive.ReadWord();
        m_phaseDurations.clear();
        for (std::uint16_t i = 0; i < count; ++i) {
            m_phaseDurations.push_back(archive.ReadWord());
        }
    }
}

// Each new sprite draws its own random hidden delay when it is constructed.
CAnimSprite::CAnimSprite() : m_hiddenDelay(Random(kHiddenDelayRange)) {}

CAnimSprite::CAnimSprite(int depth)
    : CPhasedSprite(depth), m_hiddenDelay(Random(kHiddenDelayRange)) {}

// The copy draws its hidden wait once, like every new sprite; the designed sprite's wait is
// not taken over.
CAnimSprite::CAnimSprite(const CAnimSprite& designed)
    : CPhasedSprite(designed.GetDepth()), m_hiddenDelay(Random(kHiddenDelayRange)) {
    // The design is copied first; then the phase and motion fields come from the designed sprite.
    CopyDesign(designed);
    m_phaseCount = designed.m_phaseCount;
    m_phase = designed.m_phase;
    m_phaseRate = designed.m_phaseRate;
    m_frameHeight = designed.m_frameHeight;
    m_vx = designed.m_vx;
    m_vy = designed.m_vy;
    m_accX = designed.m_accX;
    m_accY = designed.m_accY;
    m_phaseTicks = designed.m_phaseTicks;
    m_motion = designed.m_motion;
    m_edgeMode = designed.m_edgeMode;
    m_randomVelocity = designed.m_randomVelocity;
    m_velocityRangeX = designed.m_velocityRangeX;
    m_velocityRangeY = designed.m_velocityRangeY;
    // The bounce angle and the wave state start afresh in every live copy.
    m_bounceAngle = kStartBounceAngle;
    m_lastWave = 0.0;
}

std::shared_ptr<CAnimSprite> CAnimSprite::MakeLiveCopy(const CAnimSprite& designed) {
    return std::shared_ptr<CAnimSprite>(new CAnimSprite(designed));
}

// The labels, the stored file size and the load status are not copied. The live copy's prepared
// pixels and mask come later from PrepareImage.
void CSprite::CopyDesign(const CSprite& designed) {
    m_x = designed.m_x;
    m_y = designed.m_y;
    m_z = designed.m_z;
    m_hotspotX = designed.m_hotspotX;
    m_hotspotY = designed.m_hotspotY;
    m_zoomX = designed.m_zoomX;
    m_zoomY = designed.m_zoomY;
    m_keyRed = designed.m_keyRed;
    m_keyGreen = designed.m_keyGreen;
    m_keyBlue = designed.m_keyBlue;
    m_keyTolerance = designed.m_keyTolerance;
    m_transparent = designed.m_transparent;
    m_opacity = designed.m_opacity;
    // The decoded picture is copied, so the copy can prepare its own pixels without reloading the
    // picture.
    m_picture.Copy(designed.m_picture);
    m_strPicturePath = designed.m_strPicturePath;
    m_embedPicture = designed.m_embedPicture;
    // The blocks own their bytes, so copying them copies the bytes.
    m_pictureData = designed.m_pictureData;
    m_collisionGroup = designed.m_collisionGroup;
    m_reactsToCollision = designed.m_reactsToCollision;
    m_strCollisionSound = designed.m_strCollisionSound;
    m_collisionSound = designed.m_collisionSound;
    m_strHedgeSound = designed.m_strHedgeSound;
    m_hedgeSound = designed.m_hedgeSound;
    m_strVedgeSound = designed.m_strVedgeSound;
    m_vedgeSound = designed.m_vedgeSound;
    m_phaseDurations = designed.m_phaseDurations;
    m_matte = designed.m_matte;
    m_matteColour = designed.m_matteColour;
    m_scaleWithScreen = designed.m_scaleWithScreen;
    m_randomStart = designed.m_randomStart;
}

int CSprite::GetLeft() const {
    // With m_x 100, a 40-pixel width and a hotspot of 50, the left edge is 80.
    return m_x - PercentOf(GetWidth(), m_hotspotX);
}

int CSprite::GetTop() const {
    return m_y - PercentOf(GetHeight(), m_hotspotY);
}

void CSprite::NotifyOwner(unsigned flags, const Rect& rect1, const Rect& rect2) {
    // A sprite without an owner changes silently.
    if (m_pOwner != nullptr) {
        m_pOwner->OnSpriteChanged(*this, flags, rect1, rect2);
    }
}

void CSprite::SetPosition(int x, int y) {
    // The old rectangle is taken before the move, so the owner gets both areas to repaint. The
    // owner is notified even when the position does not change.
    const Rect before = GetRect();
    m_x = x;
    m_y = y;
    NotifyOwner(CHANGE_MOVED, before, GetRect());
}

void CSprite::SetZ(int z) {
    // Only a real change of order reaches the owner.
    if (z != m_z) {
        m_z = z;
        NotifyOwner(CHANGE_ORDER, {});
    }
}

bool CSprite::HitTest(int x, int y) {
    // The point is relative to the sprite's top-left corner; points outside its width and height
    // always miss.
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
        return false;
    }
    // SourceTop shifts the row into the current phase of the pixel block.
    const int row = SourceTop() + y;
    if (!m_pAlphaMask.empty()) {
        // A matted sprite is hit anywhere inside its rectangle.
        if (m_matte != 0) {
            return true;
        }
        // The mask runs bottom-up over the whole pixel block, one byte per pixel.
        const auto index = static_cast<std::size_t>(CDibKTO::GetHeight() - 1 - row) *
                               static_cast<std::size_t>(GetWidth()) +
                           static_cast<std::size_t>(x);
        // In a 100-row block 40 pixels wide, row 10 and x 5 give (100 − 1 − 10) × 40 + 5 = 3565.
        // Mask values above 128 count as a hit.
        return index < m_pAlphaMask.size() && m_pAlphaMask[index] > 128;
    }
    if (PixelAddress(x, row) == nullptr) {
        return false;
    }
    const std::uint32_t pixel = GetPixel(x, row);
    // Without a mask, a pixel hits when it differs from the transparent marker of its depth.
    switch (GetDepth()) {
    case 8:
        return pixel != m_transparentIndex;
    case 16:
        return pixel != kSpriteKey16;
    default:
        return pixel != kSpriteKey32;
    }
}

int CSprite::DrawKey() const {
    // With keying on, an index of 5 would give 0x01000005.
    return m_transparent != 0 ? kKeyFlag8 + m_transparentIndex : kNoKey;
}

void CSprite::DrawSprite(CDibKTO& target, const Rect& clip) {
    const Rect r = Intersect(GetRect(), clip);
    // When nothing of the sprite falls in the clip, nothing is drawn and the recorded drawing
    // stays as it was.
    if (r.IsEmpty()) {
        return;
    }
    // The source offsets are measured from the sprite's own corner. With the sprite's left at 90
    // and the clip starting at 100, the blit starts at source column 10; SourceTop adds the
    // phase's first row.
    Blit(target, r.left, r.top, r.Width(), r.Height(), r.left - GetLeft(),
         SourceTop() + r.top - GetTop(), DrawKey(), m_opacity, m_pAlphaMask, m_matte != 0,
         m_matteColour);
    // Drawn whole (as far as the frame reaches), the frame now holds this drawing; drawn in part
    // in another way than the one it holds, it holds neither whole.
    const DrawnState now = CurrentDrawnState(&target);
    // When r equals the sprite rectangle clipped to the frame, everything of the sprite that the
    // frame can hold has been drawn.
    if (r == Intersect(GetRect(), target.GetRect())) {
        m_drawn = now;
    } else if (m_drawn && *m_drawn != now) {
        m_drawn.reset();
    }
}

bool CSprite::IsDrawnAsIs() const {
    // The state is rebuilt for the recorded target, so any move, re-preparation, key, opacity,
    // matte or phase change since the drawing makes this false.
    return m_drawn && *m_drawn == CurrentDrawnState(m_drawn->target);
}

CSprite::DrawnState CSprite::CurrentDrawnState(const CDibKTO* target) const {
    return DrawnState{target,    GetRect(),           GetDib().Data(), SourceTop(),  DrawKey(),
                      m_opacity, m_pAlphaMask.data(), m_matte,         m_matteColour};
}

void CSprite::OnImageLoaded() {
    m_transparentIndex = kSpriteKeyIndex;
}

void CSprite::PrepareImage(double scaleX, double scaleY, int phaseCount) {
    // The transparent index is reset even when there is no picture to prepare.
    m_transparentIndex = kSpriteKeyIndex;
    int zoomX = m_zoomX;
    int zoomY = m_zoomY;
    if (m_scaleWithScreen != 0) {
        // A factor of 1.0 leaves the zoom alone; 0.0 would make the sprite vanish.
        if (scaleX != 1.0 && scaleX != 0.0) {
            // The zoom is truncated after scaling. A 1280-pixel-wide primary monitor gives a
            // factor of 2.0, turning a zoom of 75 into 150; a factor of 1.5 turns 75 into 112.
            zoomX = static_cast<int>(zoomX * scaleX);
        }
        if (scaleY != 1.0 && scaleY != 0.0) {
            zoomY = static_cast<int>(zoomY * scaleY);
        }
    }
    // With no picture, the pixels and mask from any earlier preparation are kept.
    if (m_picture.IsEmpty()) {
        return;
    }
    SpritePreparation options;
    // Each key channel keeps only its low 8 bits.
    options.keyColor = {static_cast<std::uint8_t>(m_keyRed), static_cast<std::uint8_t>(m_keyGreen),
                        static_cast<std::uint8_t>(m_keyBlue)};
    options.tolerance = m_keyTolerance;
    options.keyEnabled = m_transparent != 0;
    options.scaleX = zoomX;
    options.scaleY = zoomY;
    options.phaseCount = phaseCount;
    options.maskWanted = true;
    PreparedSprite prepared;
    // Depth 8 and depth 16 have their own preparers; every other depth gets 32-bit pixels.
    switch (GetDepth()) {
    case 8:
        prepared = PrepareSprite8(m_picture.GetDib(), options);
        break;
    case 16:
        prepared = PrepareSprite16(m_picture.GetDib(), options);
        break;
    default:
        prepared = PrepareSprite32(m_picture.GetDib(), options);
        break;
    }
    // A picture that prepares to nothing leaves the sprite without pixels: it still moves, with
    // an empty rectangle that meets nothing.
    if (!AdoptPrepared(std::move(prepared.pixels))) {
        // The mask is cleared as well, so HitTest and drawing never use a mask that belongs to
        // other pixels.
        m_pAlphaMask.clear();
        return;
    }
    m_pAlphaMask = std::move(prepared.mask);
}

void CSprite::PlaySpriteSound(int kind) const {
    const EmbeddedBlock* sound = nullptr;
    switch (kind) {
    case SOUND_COLLISION:
        sound = &m_collisionSound;
        break;
    case SOUND_HEDGE:
        sound = &m_hedgeSound;
        break;
    case SOUND_VEDGE:
        sound = &m_vedgeSound;
        break;
    default:
        return;
    }
    // Only embedded sounds play, and a failed playback is ignored; an unknown kind plays nothing.
    if (sound->IsPresent()) {
        (void)PlayMemorySound(sound->data);
    }
}

Rect CPhasedSprite::GetRect() const {
    const int left = GetLeft();
    const int top = GetTop();
    // The rectangle covers one phase, not the whole pixel block. A 40 × 120 block with a 30-row
    // phase and its top-left corner at (80, 50) gives 80, 50, 120, 80.
    return {left, top, left + GetWidth(), top + m_frameHeight};
}

int CPhasedSprite::DrawKey() const {
    if (m_transparent == 0) {
        return kNoKey;
    }
    // The 8-bit key carries the flag and the index; every deeper depth is given the 32-bit marker.
    return GetDepth() == 8 ? kKeyFlag8 + m_transparentIndex : static_cast<int>(kSpriteKey32);
}

void CPhasedSprite::DrawSprite(CDibKTO& target, const Rect& clip) {
    // The phase height follows the prepared pixels, which are zoomed.
    if (m_phaseCount > 0) {
        // The phase height is recomputed before every drawing, so the rectangle follows the zoomed
        // pixels; the guard keeps the division off a zero count.
        m_frameHeight = CDibKTO::GetHeight() / m_phaseCount;
    }
    CSprite::DrawSprite(target, clip);
}

void CPhasedSprite::OnImageLoaded() {
    CSprite::OnImageLoaded();
    // A newly loaded image is one phase covering the whole picture.
    m_frameHeight = m_picture.IsEmpty() ? 0 : m_picture.GetHeight();
    m_phase = 0;
    m_phaseCount = 1;
}

bool CPhasedSprite::SetPhase(int n) {
    // A negative phase would point the source rows above the picture, so it is refused too.
    if (n < 0 || n >= m_phaseCount || n == m_phase) {
        return false;
    }
    m_phase = n;
    NotifyOwner(CHANGE_REDRAW, GetRect());
    return true;
}

bool CPhasedSprite::SetPhaseCount(int n) {
    const int pictureHeight = m_picture.IsEmpty() ? 0 : m_picture.GetHeight();
    // Each phase must keep at least one row, so a 10-row picture accepts 1 to 10 phases and an
    // empty picture accepts none. A successful change does not notify the owner.
    if (n < 1 || pictureHeight / n < 1) {
        return false;
    }
    m_phaseCount = n;
    m_frameHeight = pictureHeight / n;
    m_phase = 0;
    return true;
}

void CAnimSprite::Serialize(ArchiveReader& archive) {
    CPhasedSprite::Serialize(archive);
    m_vx = static_cast<std::int32_t>(archive.ReadDword());
    m_vy = static_cast<std::int32_t>(archive.ReadDword());
    m_motion = static_cast<std::int32_t>(archive.ReadDword());
    m_edgeMode = static_cast<std::int32_t>(archive.ReadDword());
    // Before version 361 the velocity is never randomised and both ranges are 0.
    if (DocumentVersion() >= kVersionRandom) {
        m_randomVelocity = archive.ReadWord();
        m_velocityRangeX = static_cast<std::int32_t>(archive.ReadDword());
        m_velocityRangeY = static_cast<std::int32_t>(archive.ReadDword());
    } else {
        m_randomVelocity = 0;
        m_velocityRangeX = 0;
        m_velocityRangeY = 0;
    }
}

} // namespace showsaver
