/*
 * Takes a saver package apart into its header fields, inflated side files and show document.
 * ReadShowPackage reads the header with the shared header reader, with localisation off and the
 * layout kept, then walks the four side blocks that follow the header block and inflates each one.
 * It hands the bytes after the last block to an ArchiveReader whose registry builds SpriteRecord
 * and SlideRecord objects; these fill SpriteSpec and SlideSpec in stream order. The sprite fields
 * present depend on the document version, which ReadDocumentBody stores in g_readingVersion before
 * the lists are read. A half-absent optional-block marker and bytes after the document are noted
 * in inexpressible rather than failing the read.
 */
#include "authoring/package_reader.h"

#include "core/base/memory_file.h"
#include "core/package/package_header.h"
#include "core/storage/archive.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace showsaver::authoring {

namespace {

// A marker word that says the optional header block is absent; the header carries two such words.
constexpr std::uint32_t kNoOptionalBlock = 0xFFFFFFFFu;

// ---------------------------------------------------------------- the document's classes

// Read while the document's lists are read (the sprite fields depend on it); the tool reads one
// document at a time on one thread.
int g_readingVersion = 0;

// Document versions from which the sprite stream carries opacity, then matte and screen scaling,
// then random start and velocity. A version of 355 reads the opacity words but neither the matte
// nor the random fields.
constexpr int kVersionOpacity = 350;
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

// Which of the three sprite classes a record stands for. Each level reads every field of the
// levels before it, then its own.
enum class SpriteLevel { Still, Phased, Animated };

// An embedded item is a dword size followed by that many raw bytes. When the archive returns no
// block, the result is empty, the same as an item of size 0.
Bytes ReadBlock(ArchiveReader& archive) {
    const std::uint32_t size = archive.ReadDword();
    std::optional<Bytes> bytes = archive.ReadRawBlock(size);
    return bytes ? std::move(*bytes) : Bytes{};
}

// Declared ahead because SpriteRecord and SlideRecord return these class objects, while the class
// objects' factories create the records.
extern const RuntimeClass kStillClass;
extern const RuntimeClass kPhasedClass;
extern const RuntimeClass kAnimatedClass;
extern const RuntimeClass kSlideClass;

// A sprite of the document as the stream holds it, every field kept.
class SpriteRecord final : public CObject {
public:
    // The level decides both the class the record reports and how far Serialize reads.
    explicit SpriteRecord(SpriteLevel level) : m_level(level) {}

    // Animated leaves the switch and returns after it, so every path returns a class.
    [[nodiscard]] const RuntimeClass& GetRuntimeClass() const override {
        switch (m_level) {
        case SpriteLevel::Still:
            return kStillClass;
        case SpriteLevel::Phased:
            return kPhasedClass;
        case SpriteLevel::Animated:
            break;
        }
        return kAnimatedClass;
    }

    // The reads follow the stream layout one field after another, so moving one read shifts every
    // later field. The version comes from g_readingVersion, which ReadDocumentBody sets before any
    // sprite is read.
    void Serialize(ArchiveReader& archive) override {
        SpriteSpec& s = spec;
        const int version = g_readingVersion;
        // The spec records the class the stream named, so a writer can produce the same class
        // again.
        s.className = std::string(GetRuntimeClass().name);
        s.label1 = archive.ReadString();
        s.label2 = archive.ReadString();
        // Seven signed dwords: the position, z, the hotspot and the zoom, each read unsigned and
        // reinterpreted as int32.
        for (std::int32_t* value :
             {&s.x, &s.y, &s.z, &s.hotspotX, &s.hotspotY, &s.zoomX, &s.zoomY}) {
            *value = static_cast<std::int32_t>(archive.ReadDword());
        }
        for (std::uint16_t* value :
             {&s.keyRed, &s.keyGreen, &s.keyBlue, &s.keyTolerance, &s.transparent}) {
            *value = archive.ReadWord();
        }
        // From version 350 onwards the stream carries opacity and one reserved word; older
        // documents leave both at their defaults.
        if (version >= kVersionOpacity) {
            s.opacity = archive.ReadWord();
            s.reservedWords[0] = archive.ReadWord();
        }
        if (version >= kVersionMatte) {
            s.scaleWithScreen = archive.ReadWord();
            s.matte = archive.ReadWord();
            s.matteColour = archive.ReadDword();
        }
        if (version >= kVersionRandom) {
            s.randomStart = archive.ReadWord();
        }
        s.photographic = archive.ReadWord();
        s.reservedWords[1] = archive.ReadWord();
        s.picturePath = archive.ReadString();
        // The size written before the picture can disagree with the block's own size.
        // declaredPictureSize is set only when they differ, so a consistent picture leaves the
        // field at its default.
        const std::uint32_t declaredSize = archive.ReadDword();
        s.reservedWords[2] = archive.ReadWord();
        s.picture = ReadBlock(archive);
        if (declaredSize != s.picture.size()) {
            s.declaredPictureSize = declaredSize;
        }
        s.collisionGroup = archive.ReadWord();
        s.collisionSoundPath = archive.ReadString();
        s.collisionSound = ReadBlock(archive);
        s.hedgeSoundPath = archive.ReadString();
        s.hedgeSound = ReadBlock(archive);
        s.vedgeSoundPath = archive.ReadString();
        s.vedgeSound = ReadBlock(archive);
        s.reactsToCollision = archive.ReadWord();
        // A still sprite ends here; a phased sprite goes on to read its phases, and an animated
        // one its motion as well.
        if (m_level == SpriteLevel::Still) {
            return;
        }
        s.phaseCount = archive.ReadDword();
        s.phaseRate = archive.ReadDword();
        if (version >= kVersionOpacity) {
            // The phase durations are a word count followed by that many words, and are present
            // only from version 350.
            const std::uint16_t count = archive.ReadWord();
            for (std::uint16_t i = 0; i < count; ++i) {
                s.phaseDurations.push_back(archive.ReadWord());
            }
        }
        // A phased sprite stops after its phases; only an animated one reads the velocity and
        // motion dwords below.
        if (m_level == SpriteLevel::Phased) {
            return;
        }
        s.vx = static_cast<std::int32_t>(archive.ReadDword());
        s.vy = static_cast<std::int32_t>(archive.ReadDword());
        s.motion = archive.ReadDword();
        s.edgeMode = archive.ReadDword();
        if (version >= kVersionRandom) {
            s.randomVelocity = archive.ReadWord();
            s.velocityRangeX = static_cast<std::int32_t>(archive.ReadDword());
            s.velocityRangeY = static_cast<std::int32_t>(archive.ReadDword());
        }
    }

    // Public so that ReadDocumentBody can copy it out once the archive has created and filled the
    // record.
    SpriteSpec spec;

private:
    SpriteLevel m_level;
};

// A slide object, read in a fixed order that does not depend on the document version.
class SlideRecord final : public CObject {
public:
    [[nodiscard]] const RuntimeClass& GetRuntimeClass() const override { return kSlideClass; }

    void Serialize(ArchiveReader& archive) override {
        spec.text1 = archive.ReadString();
        spec.text2 = archive.ReadString();
        spec.value3 = archive.ReadWord();
        spec.value4 = archive.ReadWord();
        spec.value5 = archive.ReadWord();
        spec.value6 = archive.ReadWord();
        spec.text7 = archive.ReadString();
        spec.reservedWords[0] = archive.ReadWord();
        spec.block1 = ReadBlock(archive);
        spec.value10 = archive.ReadDword();
        spec.value11 = archive.ReadDword();
        spec.value12 = archive.ReadWord();
        spec.value13 = archive.ReadWord();
        spec.reservedWords[1] = archive.ReadWord();
        spec.value15 = archive.ReadWord();
        spec.text16 = archive.ReadString();
        spec.block2 = ReadBlock(archive);
    }

    SlideSpec spec;
};

// The stream's class names and schemas, as the player registers them.
const RuntimeClass kStillClass{"CSprite", 0, &CObject::kRuntimeClass,
                               []() -> std::shared_ptr<CObject> {
                                   return std::make_shared<SpriteRecord>(SpriteLevel::Still);
                               }};
// Each sprite class names the one before it as its base, so kStillClass, the class the sprite list
// asks for, is the base of all three.
const RuntimeClass kPhasedClass{"CPhasedSprite", 0, &kStillClass, []() -> std::shared_ptr<CObject> {
                                    return std::make_shared<SpriteRecord>(SpriteLevel::Phased);
                                }};
const RuntimeClass kAnimatedClass{"CAnimSprite", 0, &kPhasedClass,
                                  []() -> std::shared_ptr<CObject> {
                                      return std::make_shared<SpriteRecord>(SpriteLevel::Animated);
                                  }};
// The slide class derives directly from CObject and is not related to the sprite classes.
const RuntimeClass kSlideClass{
    "CSsSlideObject", 0, &CObject::kRuntimeClass,
    []() -> std::shared_ptr<CObject> { return std::make_shared<SlideRecord>(); }};

// Built once, on the first call, as a function-local static; it registers the three sprite classes
// and the slide class.
const ClassRegistry& RecordClasses() {
    static const ClassRegistry registry = [] {
        ClassRegistry classes;
        for (const RuntimeClass* cls :
             {&kStillClass, &kPhasedClass, &kAnimatedClass, &kSlideClass}) {
            classes.Register(*cls);
        }
        return classes;
    }();
    return registry;
}

// The document body in stream order, the lists included. Throws ArchiveException.
void ReadDocumentBody(ArchiveReader& archive, DocumentSpec& d) {
    // The tag is raw bytes, followed by four ASCII digits. The fifth char of digits stays zero, so
    // atoi sees a terminated string: "0361" gives 361.
    archive.ReadBytes(d.tag.data(), d.tag.size());
    std::array<char, 5> digits{};
    archive.ReadBytes(digits.data(), 4);
    d.version = std::atoi(digits.data()); // as the player reads it
    // Set before the sprite list is read, because each SpriteRecord::Serialize reads this value to
    // choose its fields.
    g_readingVersion = d.version;
    d.reservedWords[0] = archive.ReadWord();
    d.savedFolder = archive.ReadString();
    d.designWidth = archive.ReadWord();
    d.designHeight = archive.ReadWord();
    d.setting6 = archive.ReadWord();
    // Fixed-size arrays in DocumentSpec: the number of texts and words read here comes from their
    // sizes.
    for (std::string& text : d.texts7) {
        text = archive.ReadString();
    }
    for (std::uint16_t* value : {&d.backgroundType, &d.captureDarkening, &d.gradientHorizontal,
                                 &d.pictureFit, &d.gradientMirrored}) {
        *value = archive.ReadWord();
    }
    d.solidColour = archive.ReadDword();
    d.gradientColour1 = archive.ReadDword();
    d.gradientColour2 = archive.ReadDword();
    for (std::uint16_t& word : d.words16) {
        word = archive.ReadWord();
    }
    d.backgroundPicturePath = archive.ReadString();
    d.backgroundPicture = ReadBlock(archive);
    d.introMediaPath = archive.ReadString();
    for (std::uint32_t* value : {&d.introCenterX, &d.introCenterY, &d.introScaleX, &d.introScaleY,
                                 &d.introCustomPlacement, &d.introSizeRelativeToScreen}) {
        *value = archive.ReadDword();
    }
    d.introFirst = archive.ReadWord();
    d.reservedWords[1] = archive.ReadWord();
    d.introMedia = ReadBlock(archive);
    d.reservedWords[2] = archive.ReadWord();
    d.musicLoop = archive.ReadWord();
    d.musicPath = archive.ReadString();
    d.music = ReadBlock(archive);

    // A null entry is skipped by the player, so it holds nothing to keep; an entry that refers
    // to a sprite read before plays that sprite again, which a copy of it does too.
    d.reservedWords[3] = archive.ReadWord();
    // A dword count of sprite entries. The cast treats each object as a SpriteRecord, since the
    // factories of all three sprite classes create one.
    const std::uint32_t sprites = archive.ReadDword();
    for (std::uint32_t i = 0; i < sprites; ++i) {
        if (const std::shared_ptr<CObject> object = archive.ReadObject(&kStillClass)) {
            d.sprites.push_back(static_cast<const SpriteRecord&>(*object).spec);
        }
    }
    d.reservedWords[4] = archive.ReadWord();
    // The slide list has the same layout as the sprite list: a reserved word, a dword count, then
    // one object per entry.
    const std::uint32_t slides = archive.ReadDword();
    for (std::uint32_t i = 0; i < slides; ++i) {
        if (const std::shared_ptr<CObject> object = archive.ReadObject(&kSlideClass)) {
            d.slides.push_back(static_cast<const SlideRecord&>(*object).spec);
        }
    }
}

} // namespace

// Works in three stages, each of which can fail with a one-line reason in error: the header, the
// side blocks in package order, and the archived document.
std::optional<ReadShow> ReadShowPackage(ByteView bytes, std::string& error) {
    ReadShow show;
    PackageContents& p = show.package;
    // The header as the player reads it, with the texts as stored (no language filter) and the
    // parts the player skips or cuts off.
    MemoryFile headerFile(bytes);
    PackageHeader header;
    PackageHeaderLayout layout;
    // With localize off, the header texts come back exactly as stored. The layout receives the raw
    // parts the header reader would otherwise skip.
    const PackageHeaderStatus status = ReadPackageHeaderFrom(
        headerFile, 0, header, PackageHeaderOptions{.localize = false, .layout = &layout});
    if (status != PackageHeaderStatus::Ok) {
        error = std::string(DescribePackageHeaderStatus(status));
        return std::nullopt;
    }
    p.reserved = layout.reserved;
    p.saverName = header.saverName;
    // When the reader found no block but the two marker words are not both 0xFFFFFFFF, only one
    // word marks the block absent. For example, 0xFFFFFFFF and 5 lands here. A show description
    // can't express this, because EncodeHeaderFields writes either both absent words or a whole
    // block.
    if (layout.hasOptionalBlock) {
        OptionalHeaderBlock block;
        block.marker = {layout.marker[0], layout.marker[1]};
        block.first = layout.optionalWords[0];
        block.second = layout.optionalWords[1];
        std::copy(std::begin(layout.optionalTexts), std::end(layout.optionalTexts),
                  block.texts.begin());
        p.optionalBlock = block;
    } else if (layout.marker[0] != kNoOptionalBlock || layout.marker[1] != kNoOptionalBlock) {
        show.inexpressible.push_back(
            "the header's optional-block marker " + std::to_string(layout.marker[0]) + ", " +
            std::to_string(layout.marker[1]) + " has only one word that marks the block absent");
    }
    p.companyName = header.companyName;
    p.ownerNotice = layout.storedNotice;
    p.webLink = layout.storedWebLink;
    p.descriptionText = header.descriptionText;
    p.dialogPictureKind = header.dialogPictureKind;
    p.splashPictureKind = header.splashPictureKind;
    p.noSplash = header.noSplash;
    p.splashSeconds = header.splashSeconds;
    p.previewPictureKind = header.previewPictureKind;
    p.useFixedPreview = header.useFixedPreview;
    // Listed in SideBlock order, which is also the order in which the blocks follow the header
    // block.
    const std::array<std::uint32_t, kSideBlockCount> sizes = {
        header.musicLibrarySize, header.dialogPictureSize, header.splashPictureSize,
        header.previewPictureSize};

    static constexpr const char* kBlockNames[kSideBlockCount] = {
        "music library", "dialog picture", "splash picture", "preview picture"};
    // The side blocks start right after the header block and follow each other without gaps. A
    // size of 0 means the block is absent and takes no bytes.
    std::uint64_t at = header.headerBlockSize;
    for (std::size_t i = 0; i < kSideBlockCount; ++i) {
        if (sizes[i] == 0) {
            continue;
        }
        // Comparing with the bytes left, rather than adding the size to at, keeps the check free
        // of overflow. For example, with 100 bytes left, a size of 120 fails here.
        if (sizes[i] > bytes.size() - at) {
            error = std::string("the ") + kBlockNames[i] + " block runs past the end of the file";
            return std::nullopt;
        }
        std::optional<Bytes> contents = InflateSideBlock(bytes.subspan(at, sizes[i]));
        if (!contents) {
            error = std::string("the ") + kBlockNames[i] + " block does not inflate";
            return std::nullopt;
        }
        // The player takes a block that inflates to nothing for no file at all.
        p.sideFiles[i] = std::move(*contents);
        at += sizes[i];
    }

    // Everything after the last side block belongs to the show document.
    MemoryFile file(bytes.subspan(at));
    ArchiveReader archive(file, 0, RecordClasses());
    try {
        ReadDocumentBody(archive, show.document);
    } catch (const ArchiveException& exception) {
        error = std::string("the show document does not load: ") + exception.what();
        return std::nullopt;
    }
    // Trailing bytes do not fail the read, but a description could not reproduce them.
    if (archive.Remaining() != 0) {
        show.inexpressible.push_back(std::to_string(archive.Remaining()) +
                                     " bytes after the end of the show document");
    }
    return show;
}

} // namespace showsaver::authoring
