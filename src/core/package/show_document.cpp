/*
 * Loads the show document that follows the package's side blocks, reading its fields in stream
 * order into the process-wide CScreenSaverDoc. LoadShowDocument opens the module file, clears any
 * earlier contents and runs Serialize over an ArchiveReader. Any exception frees what was read so
 * far and shows a warning. Serialize sets the format version and the saved folder in file-scope
 * globals before it reads the sprite and slide lists, so those lists can read them. An embedded
 * background picture is decoded through a scratch file, and external intro and music paths that
 * can't be found are cleared.
 */
#include "core/package/show_document.h"

#include "core/base/text.h"
#include "core/media/file_kind.h"
#include "core/package/document_classes.h"
#include "core/package/package_header.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <cstdlib>

namespace showsaver {

namespace {

// Keeps the last loaded document's version after the load ends; Serialize sets it before any list
// is read.
int g_documentVersion = 0;
std::string g_savedDocumentFolder;

// The document opens with 5 tag bytes and then 4 version digits, read together as one 9-byte head.
constexpr std::size_t kTagBytes = 5;
constexpr std::size_t kVersionDigits = 4;
constexpr std::uint16_t kLargestSetting6 = 2;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The version digits read as atoi reads them: optional blanks and sign, then digits.
int ParseVersion(const std::uint8_t* digits) {
    // A string of exactly 4 bytes gives atoi its end even though the stream has no terminator;
    // "0105" gives 105, and non-digits give 0.
    const std::string text(reinterpret_cast<const char*>(digits), kVersionDigits);
    return std::atoi(text.c_str());
}

// An external intro clip or music file is kept only where it can be found.
void CheckExternalFile(std::string& path, bool mayBeNetworkAddress) {
    path = Trim(path);
    // A network address is not a local file, so it is kept without checking.
    if (mayBeNetworkAddress && IsNetworkAddress(path)) {
        return;
    }
    // A path that is missing or names a folder is cleared, so the show treats the file as absent.
    if (!path.empty() && platform::Host().files->Kind(path) != platform::PathKind::File) {
        path.clear();
    }
}

} // namespace

int DocumentVersion() {
    return g_documentVersion;
}

void SetDocumentVersion(int version) {
    g_documentVersion = version;
}

const std::string& SavedDocumentFolder() {
    return g_savedDocumentFolder;
}

CScreenSaverDoc& TheDocument() {
    static CScreenSaverDoc document;
    return document;
}

CScreenSaverDoc::CScreenSaverDoc() = default;

CScreenSaverDoc::~CScreenSaverDoc() = default;

bool CScreenSaverDoc::LoadShowDocument() {
    const std::unique_ptr<platform::IReadableFile> file =
        platform::Host().files->OpenRead(platform::Host().module->ModuleFilePath());
    if (!file) {
        return false;
    }
    return LoadShowDocument(*file, DocumentOffset());
}

bool CScreenSaverDoc::LoadShowDocument(platform::IReadableFile& file, std::uint64_t offset) {
    // Clearing first keeps a second load from mixing with the previous show.
    DeleteContents();
    const char* failure = nullptr;
    try {
        ArchiveReader archive(file, offset, DocumentClasses());
        archive.documentContext = this;
        Serialize(archive);
        return true;
    } catch (const ArchiveException&) {
        failure = "Unexpected file format.";
    } catch (...) {
        failure = "Failed to open document.";
    }
    // Partial lists and picture bytes are freed before the user is told.
    DeleteContents();
    platform::Host().shell->MessageBox(failure, platform::MessageIcon::Warning);
    return false;
}

void CScreenSaverDoc::Serialize(ArchiveReader& archive) {
    std::array<std::uint8_t, kTagBytes + kVersionDigits> head{};
    archive.ReadBytes(head.data(), head.size());
    std::copy_n(head.begin(), kTagBytes, m_tag.begin());
    // Set before the rest of the body so that later loaders see this document's version.
    SetDocumentVersion(ParseVersion(head.data() + kTagBytes));

    (void)archive.ReadWord();
    m_savedFolder = archive.ReadString();
    g_savedDocumentFolder = m_savedFolder;
    m_designWidth = archive.ReadWord();
    m_designHeight = archive.ReadWord();
    const std::uint16_t setting6 = archive.ReadWord();
    // Out-of-range values become 0: 5 is read as 0, while 2 stays 2.
    m_setting6 = setting6 > kLargestSetting6 ? 0 : setting6;
    for (std::string& text : m_texts7) {
        text = archive.ReadString();
    }
    m_backgroundType = archive.ReadWord();
    m_captureDarkening = archive.ReadWord();
    m_gradientHorizontal = archive.ReadWord();
    m_pictureFit = archive.ReadWord();
    m_gradientMirrored = archive.ReadWord();
    m_solidColour = archive.ReadDword();
    m_gradientColour1 = archive.ReadDword();
    m_gradientColour2 = archive.ReadDword();
    for (std::uint16_t& word : m_words16) {
        word = archive.ReadWord();
    }
    m_backgroundPicturePath = archive.ReadString();
    m_backgroundPictureData = ReadEmbeddedBlock(archive);
    // Decodes at once, so a bad picture switches the background type before the rest is read.
    LoadBackgroundPicture();

    m_introMediaPath = archive.ReadString();
    m_introCenterX = archive.ReadDword();
    m_introCenterY = archive.ReadDword();
    m_introScaleX = archive.ReadDword();
    m_introScaleY = archive.ReadDword();
    m_introCustomPlacement = archive.ReadDword();
    m_introSizeRelativeToScreen = archive.ReadDword();
    m_introFirst = archive.ReadWord();
    (void)archive.ReadWord();
    m_introMediaData = ReadEmbeddedBlock(archive);
    // The external path is checked only when no bytes are embedded; only the intro may be a
    // network address.
    if (!m_introMediaData.IsPresent()) {
        CheckExternalFile(m_introMediaPath, true);
    }

    (void)archive.ReadWord();
    m_musicLoop = archive.ReadWord();
    m_musicPath = archive.ReadString();
    m_musicData = ReadEmbeddedBlock(archive);
    if (!m_musicData.IsPresent()) {
        CheckExternalFile(m_musicPath, false);
    }

    (void)archive.ReadWord();
    m_spriteList.Serialize(archive);
    (void)archive.ReadWord();
    m_slideList.Serialize(archive);

    // A sprite whose picture was found nowhere never reaches the show.
    m_spriteList.RemoveUnless(
        [](const CSprite& sprite) { return sprite.m_pictureStatus != kPictureNotFound; });
}

void CScreenSaverDoc::LoadBackgroundPicture() {
    if (!m_backgroundPictureData.IsPresent()) {
        return;
    }
    // The stored path's extension goes on the scratch file so the loader can tell the picture
    // format.
    const std::string path = WriteBlockToScratchFile(m_backgroundPictureData.data,
                                                     LowerExtensionOf(m_backgroundPicturePath));
    auto picture = std::make_unique<CDIB>();
    if (!path.empty()) {
        picture->LoadFile(path, {});
        // The scratch file is needed only while loading, so it is deleted straight away.
        DeleteFileIfPresent(path);
    }
    if (path.empty() || picture->IsEmpty()) {
        // No picture after all: the show falls back to the document's gradient.
        m_backgroundPictureData.Free();
        m_backgroundPicturePath.clear();
        m_backgroundType = kBackgroundGradient;
    }
    if (!path.empty()) {
        SetBackgroundPicture(std::move(picture));
    }
}

void CScreenSaverDoc::SetBackgroundPicture(std::unique_ptr<CDIB> picture) {
    // 32-bit pictures are flattened onto white, so their alpha does not show through.
    if (picture && picture->GetBitCount() == 32) {
        picture->Flatten(kWhite);
    }
    m_backgroundPicture = std::move(picture);
}

void CScreenSaverDoc::DeleteContents() {
    m_spriteList.DeleteAll();
    m_slideList.m_objects.clear();
    m_backgroundPicture.reset();
    m_backgroundPictureData.Free();
}

} // namespace showsaver
