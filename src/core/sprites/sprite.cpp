#include "core/sprites/sprite.h"

#include "core/base/random.h"
#include "core/base/text.h"
#include "core/package/show_document.h"
#include "core/saver/scratch_files.h"
#include "platform/services.h"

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

constexpr int kHiddenDelayRange = 500;

// Only embedded sounds play: the path of an external one is kept only when the file exists.
void CheckSoundPath(std::string& path, const EmbeddedBlock& sound) {
    if (sound.IsPresent()) {
        return;
    }
    path = TrimWhiteSpace(path);
    if (!path.empty() && platform::Host().files->Kind(path) != platform::PathKind::File) {
        path.clear();
    }
}

} // namespace

void CSprite::Serialize(ArchiveReader& archive) {
    const int version = DocumentVersion();
    m_label1 = archive.ReadString();
    m_label2 = archive.ReadString();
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
    if (version >= kVersionOpacity) {
        m_opacity = archive.ReadWord();
        (void)archive.ReadWord(); // reserved
    } else {
        m_opacity = 100;
    }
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

    CheckSoundPath(m_strCollisionSound, m_collisionSound);
    CheckSoundPath(m_strHedgeSound, m_hedgeSound);
    CheckSoundPath(m_strVedgeSound, m_vedgeSound);

    m_embedPicture = 1;
    m_pictureStatus = LoadPicture() ? kPictureLoaded : kPictureNotFound;
}

bool CSprite::LoadPicture() {
    if (m_strPicturePath.empty()) {
        return false;
    }
    if (m_embedPicture != 0 && m_pictureData.IsPresent()) {
        // Only the path's extension matters: the bytes go through a scratch file of our own.
        const std::string name = MakeScratchName(LowerExtensionOf(m_strPicturePath));
        if (name.empty() || !platform::Host().files->WriteNewFile(name, m_pictureData.data)) {
            return false;
        }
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
    m_pictureData.Free();
    m_strPicturePath = path;
    std::unique_ptr<platform::IReadableFile> file = platform::Host().files->OpenRead(path);
    m_pictureFileSize = file ? static_cast<std::uint32_t>(file->Size()) : 0;
    if (m_embedPicture == 0) {
        return true;
    }
    if (!file) {
        return false;
    }
    Bytes bytes(static_cast<std::size_t>(file->Size()));
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
        return false;
    }
    m_pictureData = {static_cast<std::uint32_t>(bytes.size()), std::move(bytes)};
    return true;
}

void CPhasedSprite::Serialize(ArchiveReader& archive) {
    CSprite::Serialize(archive);
    const std::uint32_t phaseCount = archive.ReadDword();
    m_phaseCount = phaseCount == 0 ? 1 : static_cast<std::int32_t>(phaseCount);
    m_phaseRate = static_cast<std::int32_t>(archive.ReadDword());
    m_frameHeight = m_picture.GetHeight() / m_phaseCount;
    m_phase = 0;
    if (DocumentVersion() >= kVersionOpacity) {
        const std::uint16_t count = archive.ReadWord();
        m_phaseDurations.clear();
        for (std::uint16_t i = 0; i < count; ++i) {
            m_phaseDurations.push_back(archive.ReadWord());
        }
    }
}

CAnimSprite::CAnimSprite() : m_hiddenDelay(Random(kHiddenDelayRange)) {}

void CAnimSprite::Serialize(ArchiveReader& archive) {
    CPhasedSprite::Serialize(archive);
    m_vx = static_cast<std::int32_t>(archive.ReadDword());
    m_vy = static_cast<std::int32_t>(archive.ReadDword());
    m_motion = static_cast<std::int32_t>(archive.ReadDword());
    m_edgeMode = static_cast<std::int32_t>(archive.ReadDword());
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
