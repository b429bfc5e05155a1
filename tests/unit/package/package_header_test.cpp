/*
 * Tests reading the package appended to the screen saver module: a length word and a compressed
 * header, then side blocks and the document. Each test writes a module at host.modulePath, with
 * filler up to host.packageOffset, from the authoring writer or from hand-built bytes. It checks
 * the process-wide result of ReadPackageHeader through ThePackageHeader. Reading also applies a
 * stored language override and filters and expands the description. ExtractPackageBlocks then
 * inflates into the scratch folder only the side blocks the current mode needs. The header, app,
 * preferences, language and picture decoder are all globals, so the fixture resets them around
 * every test.
 */
#include "authoring/package_writer.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/extracted_files.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::PackageContents;
using authoring::SideBlock;

// Hand-written pieces of an inflated header, so the reader is checked against the layout itself
// and not against the writer.
void PutString(Bytes& out, std::string_view text) {
    // The count includes the terminating zero, so "Quiet" takes 4 + 5 + 1 = 10 bytes.
    AppendLE32(out, static_cast<std::uint32_t>(text.size() + 1));
    AppendBytes(out, AsBytes(text));
    out.push_back(0);
}

// reserved 7, "Quiet", no optional block, "Acme", notice, link, description, then the fixed
// fields: music 0, dialog 0 kind 2, splash 0 kind 0, noSplash 1, 9 seconds, preview 0 kind 1,
// fixed preview 1.
Bytes HandHeader(std::array<std::uint32_t, 2> marker = {0xFFFFFFFFu, 0xFFFFFFFFu}) {
    Bytes out;
    AppendLE32(out, 7);
    PutString(out, "Quiet");
    // The two marker words decide whether an optional block follows; the default of all ones in
    // both means none does.
    AppendLE32(out, marker[0]);
    AppendLE32(out, marker[1]);
    PutString(out, "Acme");
    PutString(out, "notice");
    PutString(out, "http://a.example/");
    PutString(out, "");
    AppendLE32(out, 0);
    AppendLE32(out, 0);
    AppendLE16(out, 2);
    AppendLE32(out, 0);
    AppendLE16(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, 9);
    AppendLE32(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, 1);
    return out;
}

// Reads a file's bytes without text translation; a missing file gives an empty vector.
Bytes ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PackageTest : public ::testing::Test {
protected:
    // The module path and a scratch folder both live in the test's temporary folder, and the
    // scratch folder becomes the global extraction target before the state is reset.
    void SetUp() override {
        host.modulePath = (folder.Path() / "show.scr").string();
        scratch = folder.Slash() + "scratch/";
        fs::create_directory(scratch);
        TheScratchState().scratchFolder = scratch;
        ResetProcessState();
    }
    void TearDown() override {
        ResetProcessState();
        TheScratchState().scratchFolder.clear();
    }
    // Language 1 is set rather than 0, so the override tests can tell a change from the starting
    // language.
    static void ResetProcessState() {
        FreePackageHeader();
        TheApp() = SaverApp{};
        ThePreferences() = Preferences{};
        SetLanguageIndex(1);
        SetPictureFileDecoder(nullptr);
    }

    // Writes the module file: offset filler bytes standing for the player, then the package.
    void WriteModule(ByteView package, std::uint64_t offset = 0) {
        // Offset bytes of 0xCC come first, so the reader must start at host.packageOffset and not
        // at byte 0.
        Bytes file(offset, 0xCC);
        AppendBytes(file, package);
        ASSERT_TRUE(authoring::WriteBytesToFile(host.modulePath, file));
        host.packageOffset = offset;
    }

    // The names of the files now in scratch, so a test can check exactly which blocks were
    // extracted.
    std::set<std::string> ScratchFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    showsaver::testing::TempFolder folder;
    headless::HeadlessHost host;
    std::string scratch;
};

// A source that sets every field to a distinct value.
PackageContents FullContents() {
    PackageContents source;
    source.reserved = 0x01020304;
    source.saverName = "Quiet Lake";
    source.companyName = "Acme Shows";
    source.ownerNotice = "(c) Acme";
    source.webLink = "http://acme.example/";
    source.descriptionText = "A calm lake at dawn.";
    source.dialogPictureKind = 2;
    source.splashPictureKind = 0;
    source.noSplash = 1;
    source.splashSeconds = 7;
    source.previewPictureKind = 1;
    source.useFixedPreview = 1;
    // Side files of different sizes and contents, so each extracted file can be matched to its
    // block.
    source.SideFile(SideBlock::MusicLibrary) = Bytes(300, 0x4D);
    source.SideFile(SideBlock::DialogPicture) = {'d', 'i', 'a', 'l', 'o', 'g'};
    source.SideFile(SideBlock::SplashPicture) = {'s', 'p', 'l', 'a', 's', 'h'};
    source.SideFile(SideBlock::PreviewPicture) = {'p', 'r', 'e', 'v'};
    source.document = {'D', 'O', 'C'};
    return source;
}

// ---- Reading the header ----------------------------------------------------------------------

TEST_F(PackageTest, ReadsEveryFieldOfAHandWrittenHeader) {
    const Bytes fields = HandHeader();
    // EncodeHeaderBlock compresses the fields behind a length word, and 40 filler bytes sit before
    // it.
    WriteModule(authoring::EncodeHeaderBlock(fields), 40);
    ASSERT_TRUE(ReadPackageHeader());

    const PackageHeader& h = ThePackageHeader();
    EXPECT_EQ(h.saverName, "Quiet");
    EXPECT_EQ(h.companyName, "Acme");
    EXPECT_EQ(h.ownerNotice, "notice");
    EXPECT_EQ(h.webLink, "http://a.example/");
    EXPECT_FALSE(h.rssDefaultFeeds.has_value());
    EXPECT_EQ(h.rssFeedsEditable, 0);
    EXPECT_EQ(h.descriptionText, "");
    EXPECT_EQ(h.musicLibrarySize, 0u);
    EXPECT_EQ(h.dialogPictureSize, 0u);
    EXPECT_EQ(h.dialogPictureKind, 2);
    EXPECT_EQ(h.splashPictureSize, 0u);
    EXPECT_EQ(h.splashPictureKind, 0);
    EXPECT_EQ(h.noSplash, 1);
    EXPECT_EQ(h.splashSeconds, 9);
    EXPECT_EQ(h.previewPictureSize, 0u);
    EXPECT_EQ(h.previewPictureKind, 1);
    EXPECT_EQ(h.useFixedPreview, 1);
    // With no side blocks the document follows the length word and the compressed header.
    const Bytes module = ReadWholeFile(host.modulePath);
    // The length word counts the bytes after it, so the header block spans length + 4 bytes. The
    // document starts right after it, which here is the end of the file.
    const std::uint32_t length = LoadLE32(module.data() + 40);
    EXPECT_EQ(h.headerBlockSize, length + 4);
    EXPECT_EQ(DocumentOffset(), 40u + 4u + length);
    EXPECT_EQ(DocumentOffset(), module.size());
}

TEST_F(PackageTest, WriterProducesTheHandWrittenLayout) {
    PackageContents source;
    source.reserved = 7;
    source.saverName = "Quiet";
    source.companyName = "Acme";
    source.ownerNotice = "notice";
    source.webLink = "http://a.example/";
    source.dialogPictureKind = 2;
    source.noSplash = 1;
    source.splashSeconds = 9;
    source.previewPictureKind = 1;
    source.useFixedPreview = 1;
    // The four side sizes are given as zeros, and every field left unset defaults to zero,
    // matching HandHeader's zero sizes and splash kind.
    EXPECT_EQ(authoring::EncodeHeaderFields(source, {0, 0, 0, 0}), HandHeader());
}

TEST_F(PackageTest, ReadsBackEveryFieldAndFindsTheDocumentAfterTheSideBlocks) {
    const PackageContents source = FullContents();
    const Bytes package = authoring::BuildPackage(source);
    WriteModule(package, 123);
    ASSERT_TRUE(ReadPackageHeader());

    const PackageHeader& h = ThePackageHeader();
    EXPECT_EQ(h.saverName, "Quiet Lake");
    EXPECT_EQ(h.companyName, "Acme Shows");
    EXPECT_EQ(h.ownerNotice, "(c) Acme");
    EXPECT_EQ(h.webLink, "http://acme.example/");
    EXPECT_EQ(h.descriptionText, "A calm lake at dawn.");
    EXPECT_EQ(h.musicLibrarySize, authoring::EncodeSideBlock(Bytes(300, 0x4D)).size());
    EXPECT_EQ(h.dialogPictureSize, authoring::EncodeSideBlock(source.sideFiles[1]).size());
    EXPECT_EQ(h.dialogPictureKind, 2);
    EXPECT_EQ(h.splashPictureKind, 0);
    EXPECT_EQ(h.noSplash, 1);
    EXPECT_EQ(h.splashSeconds, 7);
    EXPECT_EQ(h.previewPictureKind, 1);
    EXPECT_EQ(h.useFixedPreview, 1);
    // The document is the last three bytes of the file, wherever the blocks end.
    const Bytes module = ReadWholeFile(host.modulePath);
    ASSERT_EQ(DocumentOffset(), module.size() - 3);
    EXPECT_EQ(module[DocumentOffset()], 'D');
    // The side blocks begin right after the header block, the music library first.
    const std::uint64_t musicStart = 123 + h.headerBlockSize;
    // QVZB is the side-block magic, so finding it at this offset shows where the music block
    // begins.
    EXPECT_EQ(std::string(module.begin() + static_cast<long>(musicStart),
                          module.begin() + static_cast<long>(musicStart) + 4),
              "QVZB");
}

struct MarkerCase {
    const char* what;
    std::array<std::uint32_t, 2> marker;
    bool blockFollows;
};

TEST_F(PackageTest, SkipsTheOptionalBlockOnlyWhenNeitherMarkerWordIsAllOnes) {
    const MarkerCase cases[] = {
        // Eight 0xFF bytes: the company name follows directly.
        {"both words all ones", {0xFFFFFFFFu, 0xFFFFFFFFu}, false},
        // One all-ones word is enough to say "absent".
        {"first word all ones", {0xFFFFFFFFu, 0}, false},
        {"second word all ones", {5, 0xFFFFFFFFu}, false},
        // Neither word all ones: two words and four strings follow and are skipped.
        {"zero words", {0, 0}, true},
        {"other words", {1, 0xFFFFFFFEu}, true},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes fields;
        AppendLE32(fields, 0);
        PutString(fields, "Quiet");
        AppendLE32(fields, c.marker[0]);
        AppendLE32(fields, c.marker[1]);
        if (c.blockFollows) {
            // The optional block's two 16-bit words and four strings carry values the reader must
            // pass over without storing.
            AppendLE16(fields, 0xAAAA);
            AppendLE16(fields, 0xBBBB);
            PutString(fields, "one");
            PutString(fields, "two");
            PutString(fields, "");
            PutString(fields, "four");
        }
        const Bytes rest = HandHeader();
        // The hand header's tail from the company name on (after reserved, name and marker).
        const std::size_t companyAt = 4 + 4 + 6 + 8;
        // companyAt is 4 reserved + 4 count + 6 for "Quiet" and its zero + 8 marker = 22.
        fields.insert(fields.end(), rest.begin() + companyAt, rest.end());
        WriteModule(authoring::EncodeHeaderBlock(fields));
        ASSERT_TRUE(ReadPackageHeader());
        EXPECT_EQ(ThePackageHeader().companyName, "Acme");
        EXPECT_EQ(ThePackageHeader().splashSeconds, 9);
    }
}

TEST_F(PackageTest, WriterSupportsBothOptionalBlockForms) {
    PackageContents source = FullContents();
    // A non-empty optional block from the writer must be skipped like the hand-written one,
    // leaving the later fields intact.
    source.optionalBlock = authoring::OptionalHeaderBlock{{3, 4}, 1, 2, {"a", "bb", "", "dddd"}};
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    EXPECT_EQ(ThePackageHeader().companyName, "Acme Shows");
    EXPECT_EQ(ThePackageHeader().splashSeconds, 7);
}

struct BarCase {
    const char* what;
    std::string webLink;
    std::string expectedLink;
    std::optional<std::string> expectedFeeds;
    int expectedEditable;
};

TEST_F(PackageTest, SplitsTheWebLinkIntoAddressAndDefaultFeeds) {
    const BarCase cases[] = {
        // '*' after the bar: the feeds are fixed by the author.
        {"star", "http://a.example/|*http://f1.example/rss;http://f2.example/rss",
         "http://a.example/", "http://f1.example/rss;http://f2.example/rss", 0},
        // Without '*' the user may edit them.
        {"no star", "http://a.example/|http://f1.example/rss;http://f2.example/rss",
         "http://a.example/", "http://f1.example/rss;http://f2.example/rss", 1},
        // No bar: no default feeds, editable keeps its initial 0.
        {"no bar", "http://a.example/", "http://a.example/", std::nullopt, 0},
        // A bar with nothing after it still makes an (empty) feed list.
        {"bar at end", "http://a.example/|", "http://a.example/", "", 1},
        // Only the first bar splits; later ones belong to the feed text.
        {"two bars", "a|*b|c", "a", "b|c", 0},
    };
    // In "a|*b|c" the first bar splits off link "a", and the '*' marks the list as fixed (editable
    // 0) and is removed, leaving "b|c".
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        PackageContents source = FullContents();
        source.webLink = c.webLink;
        WriteModule(authoring::BuildPackage(source));
        ASSERT_TRUE(ReadPackageHeader());
        EXPECT_EQ(ThePackageHeader().webLink, c.expectedLink);
        EXPECT_EQ(ThePackageHeader().rssDefaultFeeds, c.expectedFeeds);
        EXPECT_EQ(ThePackageHeader().rssFeedsEditable, c.expectedEditable);
    }
}

TEST_F(PackageTest, CutsTheOwnerNoticeAtItsFirstBar) {
    // Whatever follows the first bar in the notice is dropped.
    PackageContents source = FullContents();
    source.ownerNotice = "(c) Acme|licensed to Bo|serial 12";
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    EXPECT_EQ(ThePackageHeader().ownerNotice, "(c) Acme");
}

TEST_F(PackageTest, KeepsAStringOnlyUpToItsFirstZero) {
    Bytes fields;
    AppendLE32(fields, 0);
    // Count 8 with a zero inside: "Qu" is the name, the rest of the eight bytes is skipped.
    AppendLE32(fields, 8);
    AppendBytes(fields, AsBytes(std::string_view("Qu\0xxxx\0", 8)));
    const Bytes rest = HandHeader();
    // 4 + 4 + 6 passes the hand header's reserved word and its "Quiet" string, so its marker and
    // every later field follow the patched name.
    fields.insert(fields.end(), rest.begin() + 4 + 4 + 6, rest.end());
    WriteModule(authoring::EncodeHeaderBlock(fields));
    ASSERT_TRUE(ReadPackageHeader());
    EXPECT_EQ(ThePackageHeader().saverName, "Qu");
    EXPECT_EQ(ThePackageHeader().companyName, "Acme");
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(PackageTest, FailsWhenTheModuleFileIsMissing) {
    host.modulePath = (folder.Path() / "absent.scr").string();
    EXPECT_FALSE(ReadPackageHeader());
}

struct BadFileCase {
    const char* what;
    Bytes file;
    std::uint64_t offset;
    PackageHeaderStatus expected;
};

// Puts a length word before bytes that are left uncompressed, to build packages the reader must
// refuse.
Bytes WithLength(std::uint32_t length, Bytes rest) {
    Bytes out;
    AppendLE32(out, length);
    AppendBytes(out, rest);
    return out;
}

TEST_F(PackageTest, RefusesEachMalformedPackageWithItsCause) {
    // A correct header block: the length word, the 32-bit inflated size, then the zlib stream.
    const Bytes good = authoring::EncodeHeaderBlock(HandHeader());
    Bytes truncatedStream = good;
    // Six bytes are cut from the stream, and the length's low byte is rewritten so the length
    // still fits the file and only inflation can fail.
    truncatedStream.resize(good.size() - 6);
    const std::uint32_t shortLength = static_cast<std::uint32_t>(truncatedStream.size() - 4);
    truncatedStream[0] = static_cast<std::uint8_t>(shortLength);
    Bytes hugeSize = good;
    // Bytes 4 to 7 hold the inflated size, little-endian; F0 FF FF FF gives 0xFFFFFFF0.
    hugeSize[4] = 0xF0;
    hugeSize[5] = 0xFF;
    hugeSize[6] = 0xFF;
    hugeSize[7] = 0xFF;
    // A declared size a little beyond what deflate could ever give from the stream.
    Bytes overRatio = good;
    // The stream is good.size() - 8 bytes long, after the length and size words; the declared size
    // is set one above 1032 times that.
    const std::uint32_t ratioLimit = 1032u * static_cast<std::uint32_t>(good.size() - 8) + 1;
    overRatio[4] = static_cast<std::uint8_t>(ratioLimit);
    overRatio[5] = static_cast<std::uint8_t>(ratioLimit >> 8);
    overRatio[6] = static_cast<std::uint8_t>(ratioLimit >> 16);
    overRatio[7] = static_cast<std::uint8_t>(ratioLimit >> 24);

    const BadFileCase cases[] = {
        // Nothing at all where the length should be.
        {"empty file", {}, 0, PackageHeaderStatus::NoLength},
        // Three bytes can't hold the length word.
        {"three bytes", {1, 0, 0}, 0, PackageHeaderStatus::NoLength},
        // A sound package, but the offset lies past the end of the file.
        {"offset past end", good, good.size() + 1, PackageHeaderStatus::NoLength},
        // The length claims more bytes than the file holds.
        {"length past file", WithLength(1000, Bytes(10, 0)), 0,
         PackageHeaderStatus::LengthPastFile},
        // A compressed header of two bytes can't hold its size word.
        {"length two", WithLength(2, {0, 0}), 0, PackageHeaderStatus::HeaderTooShort},
        // The declared inflated size is absurd (nearly 4 GiB).
        {"huge size", hugeSize, 0, PackageHeaderStatus::SizeTooLarge},
        {"size beyond deflate ratio", overRatio, 0, PackageHeaderStatus::SizeTooLarge},
        // Bytes that are no zlib stream at all.
        {"not zlib", WithLength(12, {40, 0, 0, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}), 0,
         PackageHeaderStatus::InflateFailed},
        // A zlib stream cut short by a smaller length.
        {"cut stream", truncatedStream, 0, PackageHeaderStatus::InflateFailed},
    };
    // Each file first goes to ReadPackageHeaderFrom to get the exact status and to see that a
    // failed read leaves the caller's header untouched. It then goes to ReadPackageHeader, which
    // reports only failure.
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteModule(c.file);
        auto file = host.files.OpenRead(host.modulePath);
        ASSERT_NE(file, nullptr);
        PackageHeader header;
        header.saverName = "untouched";
        EXPECT_EQ(ReadPackageHeaderFrom(*file, c.offset, header), c.expected);
        EXPECT_EQ(header.saverName, "untouched");
        host.packageOffset = c.offset;
        EXPECT_FALSE(ReadPackageHeader());
    }
}

TEST_F(PackageTest, RefusesAHeaderWhoseFieldsRunPastTheInflatedBytes) {
    // Each cut keeps the first bytes of valid fields and compresses them properly, so inflation
    // succeeds and only the field reader can notice the shortfall.
    const Bytes full = HandHeader();
    Bytes hugeString;
    AppendLE32(hugeString, 0);
    AppendLE32(hugeString, 0xFFFFFFF0u); // a name longer than anything that follows
    AppendBytes(hugeString, AsBytes("Quiet"));
    // The offsets follow HandHeader: 22 is where the company name starts. 28 is the fixed tail
    // from the music size on (4+4+2+4+2+2+2+4+2+2). Three bytes before it is inside the empty
    // description's count, and 9 after its start is inside the dialog kind.
    const std::pair<const char*, std::size_t> cuts[] = {
        {"inside the reserved word", 2},
        {"inside the name's count", 6},
        {"inside the name's bytes", 10},
        {"inside the marker", 18},
        {"before the company name", 22},
        {"inside the description's count", full.size() - 28 - 3},
        {"before the music library size", full.size() - 28},
        {"inside the dialog picture kind", full.size() - 28 + 9},
        {"without the last byte", full.size() - 1},
    };
    for (const auto& [what, length] : cuts) {
        SCOPED_TRACE(what);
        const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
        WriteModule(authoring::EncodeHeaderBlock(cut));
        EXPECT_FALSE(ReadPackageHeader());
        auto file = host.files.OpenRead(host.modulePath);
        PackageHeader header;
        EXPECT_EQ(ReadPackageHeaderFrom(*file, 0, header), PackageHeaderStatus::FieldsPastEnd);
    }
    // The name's count is far larger than the bytes that follow it, so the read fails.
    WriteModule(authoring::EncodeHeaderBlock(hugeString));
    EXPECT_FALSE(ReadPackageHeader());
    // The whole header still reads, so the cuts above failed for being short and nothing else.
    WriteModule(authoring::EncodeHeaderBlock(full));
    EXPECT_TRUE(ReadPackageHeader());
}

TEST_F(PackageTest, ReportsAnUnreadableHeaderWithTheErrorMessageBox) {
    // Two bytes cannot hold a length word, so the header is unreadable.
    WriteModule(Bytes{1, 2});
    EXPECT_FALSE(ReadPackageHeaderOrReport());
    // A failed read shows one error box. The successful read below adds none, so the count stays
    // 1.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Unable to load Screen Saver extended data. Aborting.");
    EXPECT_EQ(host.messages[0].icon, platform::MessageIcon::Error);

    WriteModule(authoring::BuildPackage(FullContents()));
    EXPECT_TRUE(ReadPackageHeaderOrReport());
    EXPECT_EQ(host.messages.size(), 1u);
}

// ---- Language override, filter and macros -------------------------------------------------------

const char* const kGermanDescription =
    "Hello\r\n#ifgerman\r\nGuten Tag\r\n#iffrench\r\nBonjour\r\n#endif\r\nBye";

TEST_F(PackageTest, LanguageOverrideGovernsTheDescription) {
    // The override is read from AppLanguage under SOFTWARE\<company>\<saver> in the current user's
    // hive; 3 is German.
    ASSERT_TRUE(host.preferences.WriteString(
        platform::Hive::CurrentUser, "SOFTWARE\\Acme Shows\\Quiet Lake", "AppLanguage", "3"));
    PackageContents source = FullContents();
    source.descriptionText = kGermanDescription;
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    EXPECT_EQ(LanguageIndex(), 3);
    // The override is applied before the description is filtered, so the German lines are the ones
    // kept.
    EXPECT_EQ(ThePackageHeader().descriptionText, "Hello\r\nGuten Tag\r\nBye");
}

struct OverrideCase {
    const char* what;
    std::string company;
    std::string storedKey;
    std::string storedValue;
    int expectedLanguage;
};

TEST_F(PackageTest, TakesTheOverrideOnlyFromTheCompanyKeyAndOnlyForAKnownLanguage) {
    const OverrideCase cases[] = {
        // An empty company name means the store is not read, even where a value sits.
        {"empty company", "", "SOFTWARE\\\\Quiet Lake", "3", 1},
        // Zero keeps the language chosen at start-up.
        {"zero", "Acme Shows", "SOFTWARE\\Acme Shows\\Quiet Lake", "0", 1},
        // A number outside 1 to 8 names no language and is ignored.
        {"twelve", "Acme Shows", "SOFTWARE\\Acme Shows\\Quiet Lake", "12", 1},
        {"not a number", "Acme Shows", "SOFTWARE\\Acme Shows\\Quiet Lake", "de", 1},
        // A decimal text with leading spaces and trailing text is read like atoi would.
        {"spaces", "Acme Shows", "SOFTWARE\\Acme Shows\\Quiet Lake", " 2 (French)", 2},
        {"eight", "Acme Shows", "SOFTWARE\\Acme Shows\\Quiet Lake", "8", 8},
    };
    // Each case clears the stored preferences and resets the language to 1, so only that case's
    // value can move it.
    for (const OverrideCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetLanguageIndex(1);
        host.preferences.Clear();
        ASSERT_TRUE(host.preferences.WriteString(platform::Hive::CurrentUser, c.storedKey,
                                                 "AppLanguage", c.storedValue));
        PackageContents source = FullContents();
        source.companyName = c.company;
        source.descriptionText = kGermanDescription;
        WriteModule(authoring::BuildPackage(source));
        ASSERT_TRUE(ReadPackageHeader());
        EXPECT_EQ(LanguageIndex(), c.expectedLanguage);
    }
}

TEST_F(PackageTest, FiltersThenExpandsTheDescription) {
    // French is chosen directly. Filtering drops the German line and every directive, the
    // capitalised "#IF French" included, and only then are macros expanded. That is why {Langue}
    // in the kept line becomes ##UNKNOWN##.
    SetLanguageIndex(2);
    PackageContents source = FullContents();
    source.descriptionText = "{ScrName} by {CompanyName}\r\n#ifgerman\r\nDeutsch\r\n#IF French\r\n"
                             "{ScreenSaverTitle} en {Langue}\r\n#endif";
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    // The French line is not the text's last line (the "#endif" is), so it keeps its CR LF.
    EXPECT_EQ(ThePackageHeader().descriptionText,
              "Quiet Lake by Acme Shows\r\nQuiet Lake en ##UNKNOWN##\r\n");
}

TEST_F(PackageTest, ToolsCanReadTheDescriptionAsWritten) {
    ASSERT_TRUE(host.preferences.WriteString(
        platform::Hive::CurrentUser, "SOFTWARE\\Acme Shows\\Quiet Lake", "AppLanguage", "3"));
    PackageContents source = FullContents();
    source.descriptionText = kGermanDescription;
    WriteModule(authoring::BuildPackage(source));
    auto file = host.files.OpenRead(host.modulePath);
    PackageHeader header;
    // With localize off, the description comes back exactly as stored and the stored override is
    // not applied, leaving the language at 1.
    ASSERT_EQ(ReadPackageHeaderFrom(*file, 0, header, PackageHeaderOptions{.localize = false}),
              PackageHeaderStatus::Ok);
    EXPECT_EQ(header.descriptionText, kGermanDescription);
    EXPECT_EQ(LanguageIndex(), 1);
}

TEST_F(PackageTest, FreeingTheHeaderResetsEveryField) {
    WriteModule(authoring::BuildPackage(FullContents()));
    ASSERT_TRUE(ReadPackageHeader());
    // A preview image is set by hand, so the test can see FreePackageHeader clear it as well.
    ThePackageHeader().fixedPreviewImage = HDIB(Bytes{1, 2, 3});
    FreePackageHeader();
    const PackageHeader& h = ThePackageHeader();
    EXPECT_TRUE(h.saverName.empty());
    EXPECT_EQ(h.headerBlockSize, 0u);
    EXPECT_EQ(h.useFixedPreview, 0);
    EXPECT_FALSE(h.fixedPreviewImage);
}

// ---- Side blocks
// ---------------------------------------------------------------------------------

TEST(PictureExtensionTest, NamesTheThreeKindsAndNothingElse) {
    EXPECT_EQ(PictureExtension(0), ".bmp");
    EXPECT_EQ(PictureExtension(1), ".jpg");
    EXPECT_EQ(PictureExtension(2), ".png");
    EXPECT_EQ(PictureExtension(3), "");
    EXPECT_EQ(PictureExtension(0xFFFF), "");
}

struct ModeCase {
    const char* what;
    bool settingsMode;
    bool previewMode;
    std::uint16_t useFixedPreview;
    bool muteSound;
    std::set<std::string> expectedFiles;
};

TEST_F(PackageTest, ExpandsOnlyTheBlocksTheModeNeeds) {
    // What ExtractPackageBlocks writes depends on settingsMode, previewMode, useFixedPreview and
    // muteSound. The file names are fixed, and each picture takes its extension from its kind:
    // dialog 2 gives .png, splash 0 gives .bmp and preview 1 gives .jpg.
    const ModeCase cases[] = {
        // The settings dialog needs only its picture.
        {"settings", true, false, 1, false, {"dialog.png"}},
        // The fixed preview needs only its still picture.
        {"fixed preview", false, true, 1, false, {"fixedpreview.jpg"}},
        // The full-screen show needs the music library and the splash picture.
        {"full screen", false, false, 1, false, {"qvmmp.dll", "splash.bmp"}},
        // With the sound muted the music library stays in the package.
        {"full screen muted", false, false, 1, true, {"splash.bmp"}},
        // The live preview writes nothing at all.
        {"live preview", false, true, 0, false, {}},
    };
    const PackageContents base = FullContents();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Scratch is emptied and the header freed on every round, so files from an earlier mode
        // cannot count toward this one.
        for (const auto& entry : fs::directory_iterator(scratch)) {
            fs::remove(entry.path());
        }
        FreePackageHeader();
        PackageContents source = base;
        source.useFixedPreview = c.useFixedPreview;
        WriteModule(authoring::BuildPackage(source), 64);
        TheApp().settingsMode = c.settingsMode;
        TheApp().previewMode = c.previewMode;
        ThePreferences().muteSound = c.muteSound;
        ASSERT_TRUE(ReadPackageHeader());
        ExtractPackageBlocks();

        EXPECT_EQ(ScratchFiles(), c.expectedFiles);
        const PackageHeader& h = ThePackageHeader();
        const std::pair<const std::string*, std::string> paths[] = {
            {&h.musicLibraryPath, "qvmmp.dll"},
            {&h.dialogPicturePath, "dialog.png"},
            {&h.splashPicturePath, "splash.bmp"},
            {&h.previewPicturePath, "fixedpreview.jpg"},
        };
        // A block's path is scratch plus its name only when that file was written; every other
        // path stays empty.
        for (const auto& [path, name] : paths) {
            EXPECT_EQ(*path, c.expectedFiles.count(name) != 0 ? scratch + name : std::string());
        }
    }
}

TEST_F(PackageTest, ExpandedFilesHoldTheSideFilesUnchanged) {
    const PackageContents source = FullContents();
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    // The default mode is full screen, which writes the music library and the splash. The dialog
    // picture needs a second read in settings mode.
    ExtractPackageBlocks();
    EXPECT_EQ(ReadWholeFile(scratch + "qvmmp.dll"), source.sideFiles[0]);
    EXPECT_EQ(ReadWholeFile(scratch + "splash.bmp"), source.sideFiles[2]);

    FreePackageHeader();
    TheApp().settingsMode = true;
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ReadWholeFile(scratch + "dialog.png"), source.sideFiles[1]);
}

TEST_F(PackageTest, AnUnknownPictureKindGivesAFileWithoutExtensionAndNoPicture) {
    PackageContents source = FullContents();
    source.splashPictureKind = 3;
    source.previewPictureKind = 3;
    int decodes = 0;
    // The counting decoder shows that kind 3 never reaches decoding, though the file is still
    // written without an extension.
    SetPictureFileDecoder([&](const std::string&, std::uint16_t) {
        ++decodes;
        return HDIB(Bytes{1});
    });
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ThePackageHeader().splashPicturePath, scratch + "splash");

    FreePackageHeader();
    TheApp().previewMode = true;
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ThePackageHeader().previewPicturePath, scratch + "fixedpreview");
    EXPECT_TRUE(fs::exists(scratch + "fixedpreview"));
    EXPECT_EQ(decodes, 0);
    EXPECT_FALSE(ThePackageHeader().fixedPreviewImage);
}

TEST_F(PackageTest, DecodesTheExpandedFixedPreviewPicture) {
    std::string decodedPath;
    std::uint16_t decodedKind = 99;
    Bytes decodedBytes;
    // The decoder receives the expanded file's path and the preview kind, and its result becomes
    // fixedPreviewImage.
    SetPictureFileDecoder([&](const std::string& path, std::uint16_t kind) {
        decodedPath = path;
        decodedKind = kind;
        decodedBytes = ReadWholeFile(path);
        return HDIB(Bytes{7, 7});
    });
    TheApp().previewMode = true;
    WriteModule(authoring::BuildPackage(FullContents()));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(decodedPath, scratch + "fixedpreview.jpg");
    EXPECT_EQ(decodedKind, 1);
    EXPECT_EQ(decodedBytes, (Bytes{'p', 'r', 'e', 'v'}));
    ASSERT_TRUE(ThePackageHeader().fixedPreviewImage);
    EXPECT_EQ(ThePackageHeader().fixedPreviewImage.Size(), 2u);
}

TEST_F(PackageTest, FixedPreviewWithoutAPackedPictureUsesTheProgramsJpegResource) {
    const Bytes resource = {0xFF, 0xD8, 0xFF, 0xE0, 'j', 'p', 'g'};
    // The resource is keyed by type and name. With no packed preview picture, the program's own
    // JPEG resource is copied to scratch, decoded as kind 1 and then deleted.
    host.resources[{"JPEG", "PREVIEWPIC"}] = resource;
    std::uint16_t decodedKind = 99;
    Bytes decodedBytes;
    std::string decodedPath;
    SetPictureFileDecoder([&](const std::string& path, std::uint16_t kind) {
        decodedPath = path;
        decodedKind = kind;
        decodedBytes = ReadWholeFile(path);
        return HDIB(Bytes{9});
    });
    PackageContents source = FullContents();
    source.SideFile(SideBlock::PreviewPicture).clear();
    TheApp().previewMode = true;
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();

    EXPECT_EQ(decodedKind, 1);
    EXPECT_EQ(decodedBytes, resource);
    EXPECT_TRUE(ThePackageHeader().fixedPreviewImage);
    // The resource copy is deleted as soon as it is decoded.
    EXPECT_FALSE(fs::exists(decodedPath));
    EXPECT_TRUE(ScratchFiles().empty());
}

TEST_F(PackageTest, FixedPreviewWithoutAnyPictureStaysEmpty) {
    PackageContents source = FullContents();
    source.SideFile(SideBlock::PreviewPicture).clear();
    // This decoder returns a non-empty image, so an empty result shows it was never called.
    SetPictureFileDecoder([](const std::string&, std::uint16_t) { return HDIB(Bytes{1}); });
    TheApp().previewMode = true;
    WriteModule(authoring::BuildPackage(source));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_FALSE(ThePackageHeader().fixedPreviewImage);
}

struct BlockCase {
    const char* what;
    Bytes block;
    bool expands;
};

// Returns a copy of the block with one byte changed, to damage it at a chosen position.
Bytes PatchedBlock(Bytes block, std::size_t at, std::uint8_t value) {
    block[at] = value;
    return block;
}

TEST_F(PackageTest, ExpandsOnlySoundSideBlocks) {
    const Bytes contents = {'s', 'p', 'l', 'a', 's', 'h', '!', '!'};
    // A side block is a 4-byte magic and a 32-bit expanded size, then the zlib stream. The two
    // altered copies change only the size's low byte.
    const Bytes good = authoring::EncodeSideBlock(contents);
    Bytes declaresMore = good;
    // Declaring 9 for 8 bytes of contents leaves the stream one byte short.
    declaresMore[4] = static_cast<std::uint8_t>(contents.size() + 1);
    Bytes declaresLess = good;
    // Declaring 6 keeps only the first 6 of the 8 bytes in the file, as checked after the loop.
    declaresLess[4] = static_cast<std::uint8_t>(contents.size() - 2);
    Bytes cutStream = good;
    cutStream.resize(good.size() - 3);
    const BlockCase cases[] = {
        {"sound block", good, true},
        // The magic is compared without regard to letter case.
        {"lower-case magic", authoring::EncodeSideBlock(contents, "qvzb"), true},
        {"mixed-case magic", authoring::EncodeSideBlock(contents, "QvZb"), true},
        {"other magic", authoring::EncodeSideBlock(contents, "QVZX"), false},
        // A stream that gives fewer bytes than declared would leave part of the file unwritten.
        {"stream shorter than declared", declaresMore, false},
        // A stream up to ten bytes longer than declared still fits the buffer; U bytes are kept.
        {"stream longer than declared", declaresLess, true},
        {"cut stream", cutStream, false},
        {"broken stream", PatchedBlock(good, 10, 0xFF), false},
        {"prefix only", Bytes(good.begin(), good.begin() + 8), false},
        {"shorter than the prefix", Bytes{'Q', 'V', 'Z'}, false},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = scratch + "block.bin";
        fs::remove(path);
        // The file exists afterwards only when expansion succeeds; a refused block leaves no file
        // behind.
        EXPECT_EQ(ExpandBlockToFile(c.block, path), c.expands);
        EXPECT_EQ(fs::exists(path), c.expands);
    }
    ASSERT_TRUE(ExpandBlockToFile(declaresLess, scratch + "short.bin"));
    EXPECT_EQ(ReadWholeFile(scratch + "short.bin"), Bytes(contents.begin(), contents.end() - 2));
}

TEST_F(PackageTest, ExpandingReplacesALinkPlantedAtTheTargetWithoutWritingThroughIt) {
    // A link at splash.bmp points at another file. Extraction must put a regular file holding the
    // splash bytes in its place and leave the other file's "keep me" as it was.
    const fs::path victim = folder.Path() / "victim.txt";
    ASSERT_TRUE(authoring::WriteBytesToFile(victim.string(), AsBytes("keep me")));
    fs::create_symlink(victim, scratch + "splash.bmp");
    WriteModule(authoring::BuildPackage(FullContents()));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ReadWholeFile(victim), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_FALSE(fs::is_symlink(scratch + "splash.bmp"));
    EXPECT_EQ(ReadWholeFile(scratch + "splash.bmp"), FullContents().sideFiles[2]);
}

TEST_F(PackageTest, ABrokenSideBlockLeavesItsPathEmpty) {
    PackageContents source = FullContents();
    // The music block gets a foreign magic and the splash stream a zeroed byte; both are dropped,
    // so their paths stay empty and nothing reaches scratch.
    std::array<Bytes, authoring::kSideBlockCount> blocks;
    blocks[0] = authoring::EncodeSideBlock(source.sideFiles[0], "ABCD");
    blocks[2] = PatchedBlock(authoring::EncodeSideBlock(source.sideFiles[2]), 9, 0x00);
    WriteModule(authoring::AssemblePackage(source, blocks));
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ThePackageHeader().musicLibraryPath, "");
    EXPECT_EQ(ThePackageHeader().splashPicturePath, "");
    EXPECT_TRUE(ScratchFiles().empty());
}

TEST_F(PackageTest, ABlockRunningPastTheEndOfTheFileIsSkipped) {
    PackageContents source = FullContents();
    // With no document and no preview picture, the splash block is the last thing in the package,
    // so removing one byte shortens only that block.
    source.document.clear();
    source.SideFile(SideBlock::PreviewPicture).clear();
    Bytes package = authoring::BuildPackage(source);
    // The splash block is the last one; without its last byte it runs past the end of the file.
    package.pop_back();
    WriteModule(package);
    ASSERT_TRUE(ReadPackageHeader());
    ExtractPackageBlocks();
    EXPECT_EQ(ThePackageHeader().musicLibraryPath, scratch + "qvmmp.dll");
    EXPECT_EQ(ThePackageHeader().splashPicturePath, "");
    EXPECT_EQ(ScratchFiles(), std::set<std::string>{"qvmmp.dll"});
}

TEST_F(PackageTest, ExtractingDoesNothingWhenTheModuleFileIsGone) {
    WriteModule(authoring::BuildPackage(FullContents()));
    ASSERT_TRUE(ReadPackageHeader());
    // Extraction reads the blocks from the module file itself, so once it is deleted every path
    // stays empty and nothing is written.
    fs::remove(host.modulePath);
    ExtractPackageBlocks();
    EXPECT_TRUE(ScratchFiles().empty());
    EXPECT_EQ(ThePackageHeader().splashPicturePath, "");
}

// ---- The authoring side's player file
// ------------------------------------------------------------

TEST_F(PackageTest, PlayerWithPackageIsPaddedUpToTheOffset) {
    const Bytes player = {'M', 'Z', 1, 2, 3};
    const Bytes package = authoring::BuildPackage(FullContents());
    const std::string out = (folder.Path() / "out.scr").string();
    // The 5-byte player is padded with zero bytes up to offset 16, and the package begins exactly
    // there, as the read below confirms.
    ASSERT_TRUE(authoring::WritePlayerWithPackage(player, 16, package, out));
    const Bytes written = ReadWholeFile(out);
    ASSERT_EQ(written.size(), 16 + package.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 16),
              (Bytes{'M', 'Z', 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host.modulePath = out;
    host.packageOffset = 16;
    ASSERT_TRUE(ReadPackageHeader());
    EXPECT_EQ(ThePackageHeader().saverName, "Quiet Lake");
    // A player longer than the offset would be overwritten by the package.
    EXPECT_FALSE(authoring::WritePlayerWithPackage(Bytes(17, 0), 16, package, out));
}

} // namespace
} // namespace showsaver
