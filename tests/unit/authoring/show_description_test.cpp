#include "authoring/package_writer.h"
#include "authoring/show_description.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace showsaver::authoring {
namespace {

std::string AllErrors(const ShowDescriptionResult& result) {
    std::string out;
    for (const ShowDescriptionError& error : result.errors) {
        out += error.ToString() + "\n";
    }
    return out;
}

// A folder with a few small asset files; the reader only copies their bytes, so each file
// holds a text that tells it apart.
class ShowDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"sky.png", "ball.png", "bird.BMP", "card.jpeg", "dlg.bmp",
                                 "lib.dll", "hit.wav", "left.wav", "floor.wav", "tune.mod"}) {
            ASSERT_TRUE(WriteBytesToFile(Asset(name), AsBytes(std::string("bytes of ") + name)));
        }
        ASSERT_TRUE(WriteBytesToFile(Asset("empty.png"), {}));
    }

    // The round trip points the scratch folder at the asset folder; put it back.
    void TearDown() override { TheScratchState() = ScratchState{}; }

    [[nodiscard]] std::string Asset(const std::string& name) const {
        return (m_folder.Path() / name).string();
    }
    [[nodiscard]] static Bytes BytesOf(const std::string& name) {
        const std::string text = "bytes of " + name;
        return Bytes(text.begin(), text.end());
    }

    // Parses text as the file show.toml of the asset folder.
    [[nodiscard]] ShowDescriptionResult Parse(const std::string& text) const {
        return ParseShowDescription(text, Asset("show.toml"));
    }
    // Parses text that must be free of errors.
    [[nodiscard]] ShowDescription ParseOk(const std::string& text) const {
        ShowDescriptionResult result = Parse(text);
        EXPECT_TRUE(result.errors.empty()) << AllErrors(result);
        return result.show.value_or(ShowDescription{});
    }

    testing::TempFolder m_folder;
};

constexpr const char* kCompleteShow = R"(
[saver]
name = "Lagoon"
company = "Acme"
notice = "(c) Acme|build 7"
link = "https://acme.example/"
rss_feeds = ["https://acme.example/a.rss", "https://acme.example/b.rss"]
rss_feeds_editable = false
description = "Waves.\n#ifgerman\r\nWellen.\r#endif"
splash_seconds = 4
no_splash = true
fixed_preview = true
music_library = "lib.dll"
dialog_picture = "dlg.bmp"
splash_picture = "card.jpeg"
preview_picture = "sky.png"

[document]
version = 360

[document.background]
type = "picture"
picture = "sky.png"
fit = "tile"
solid_colour = "#102030"
gradient_colour1 = "#FF0000"
gradient_colour2 = "#0000ff"
gradient_horizontal = true
gradient_mirrored = true
desktop_brightness = 50

[document.intro]
file = "C:\\clips\\intro.avi"
embed = false
first = true
center = [100, 200]
scale = [50, 75]
custom_placement = false
relative_to_screen = true

[document.music]
file = "tune.mod"
loop = false

[[sprite]]
name = "ball"
note = "bounces"
picture = "ball.png"
phases = 3
phase_rate = 30
phase_durations = [100, 250]
position = [-10, 470]
z = 7
hotspot = [50, 100]
zoom = [200, 150]
key_colour = "#FF8001"
key_tolerance = 12
transparent = false
opacity = 60
matte = true
matte_colour = "#0080FF"
scale_with_screen = true
motion = "bounce"
edge = "wrap_pause"
velocity = [-40, 90]
collision_group = 3
reacts = false
collision_sound = "hit.wav"
hedge_sound = "left.wav"
vedge_sound = "floor.wav"

[[sprite]]
picture = "bird.BMP"
)";

TEST_F(ShowDescriptionTest, ACompleteDescriptionFillsEveryHeaderField) {
    const ShowDescription show = ParseOk(kCompleteShow);
    const PackageContents& package = show.package;
    EXPECT_EQ(package.saverName, "Lagoon");
    EXPECT_EQ(package.companyName, "Acme");
    EXPECT_EQ(package.ownerNotice, "(c) Acme|build 7");
    // Not editable: a '*' in front of the feeds.
    EXPECT_EQ(package.webLink,
              "https://acme.example/|*https://acme.example/a.rss;https://acme.example/b.rss");
    // Every line break becomes CR LF, the pair the player's language filter expects.
    EXPECT_EQ(package.descriptionText, "Waves.\r\n#ifgerman\r\nWellen.\r\n#endif");
    EXPECT_EQ(package.splashSeconds, 4);
    EXPECT_EQ(package.noSplash, 1);
    EXPECT_EQ(package.useFixedPreview, 1);
    EXPECT_EQ(package.dialogPictureKind, 0);  // .bmp
    EXPECT_EQ(package.splashPictureKind, 1);  // .jpeg
    EXPECT_EQ(package.previewPictureKind, 2); // .png
    EXPECT_EQ(package.sideFiles[0], BytesOf("lib.dll"));
    EXPECT_EQ(package.sideFiles[1], BytesOf("dlg.bmp"));
    EXPECT_EQ(package.sideFiles[2], BytesOf("card.jpeg"));
    EXPECT_EQ(package.sideFiles[3], BytesOf("sky.png"));
    EXPECT_TRUE(package.document.empty());
}

TEST_F(ShowDescriptionTest, ACompleteDescriptionFillsEveryDocumentField) {
    const DocumentSpec document = ParseOk(kCompleteShow).document;
    EXPECT_EQ(document.version, 360);
    EXPECT_EQ(document.backgroundType, 0);
    EXPECT_EQ(document.pictureFit, 2);
    // "#RRGGBB" becomes 0x00BBGGRR.
    EXPECT_EQ(document.solidColour, 0x302010u);
    EXPECT_EQ(document.gradientColour1, 0x0000FFu);
    EXPECT_EQ(document.gradientColour2, 0xFF0000u);
    EXPECT_EQ(document.gradientHorizontal, 1);
    EXPECT_EQ(document.gradientMirrored, 1);
    EXPECT_EQ(document.captureDarkening, 2); // 50 % brightness
    EXPECT_EQ(document.backgroundPicturePath, "sky.png");
    EXPECT_EQ(document.backgroundPicture, BytesOf("sky.png"));
    // An external clip keeps its path as written and embeds nothing.
    EXPECT_EQ(document.introMediaPath, "C:\\clips\\intro.avi");
    EXPECT_TRUE(document.introMedia.empty());
    EXPECT_EQ(document.introFirst, 1);
    EXPECT_EQ(document.introCenterX, 100u);
    EXPECT_EQ(document.introCenterY, 200u);
    EXPECT_EQ(document.introScaleX, 50u);
    EXPECT_EQ(document.introScaleY, 75u);
    EXPECT_EQ(document.introCustomPlacement, 0u);
    EXPECT_EQ(document.introSizeRelativeToScreen, 1u);
    EXPECT_EQ(document.musicPath, "tune.mod");
    EXPECT_EQ(document.music, BytesOf("tune.mod"));
    EXPECT_EQ(document.musicLoop, 0);
    ASSERT_EQ(document.sprites.size(), 2u);

    const SpriteSpec& s = document.sprites[0];
    EXPECT_EQ(s.className, "CAnimSprite");
    EXPECT_EQ(s.label1, "ball");
    EXPECT_EQ(s.label2, "bounces");
    EXPECT_EQ(s.picturePath, "ball.png");
    EXPECT_EQ(s.picture, BytesOf("ball.png"));
    EXPECT_EQ(s.phaseCount, 3u);
    EXPECT_EQ(s.phaseRate, 30u);
    EXPECT_EQ(s.phaseDurations, (std::vector<std::uint16_t>{100, 250}));
    EXPECT_EQ(s.x, -10);
    EXPECT_EQ(s.y, 470);
    EXPECT_EQ(s.z, 7);
    EXPECT_EQ(s.hotspotX, 50);
    EXPECT_EQ(s.hotspotY, 100);
    EXPECT_EQ(s.zoomX, 200);
    EXPECT_EQ(s.zoomY, 150);
    EXPECT_EQ(s.keyRed, 0xFF);
    EXPECT_EQ(s.keyGreen, 0x80);
    EXPECT_EQ(s.keyBlue, 0x01);
    EXPECT_EQ(s.keyTolerance, 12);
    EXPECT_EQ(s.transparent, 0);
    EXPECT_EQ(s.opacity, 60);
    EXPECT_EQ(s.matte, 1);
    EXPECT_EQ(s.matteColour, 0xFF8000u);
    EXPECT_EQ(s.scaleWithScreen, 1);
    EXPECT_EQ(s.motion, 2u);   // bounce
    EXPECT_EQ(s.edgeMode, 1u); // wrap after a pause
    EXPECT_EQ(s.vx, -40);
    EXPECT_EQ(s.vy, 90);
    EXPECT_EQ(s.collisionGroup, 3);
    EXPECT_EQ(s.reactsToCollision, 0);
    EXPECT_EQ(s.collisionSoundPath, "hit.wav");
    EXPECT_EQ(s.collisionSound, BytesOf("hit.wav"));
    EXPECT_EQ(s.hedgeSoundPath, "left.wav");
    EXPECT_EQ(s.hedgeSound, BytesOf("left.wav"));
    EXPECT_EQ(s.vedgeSoundPath, "floor.wav");
    EXPECT_EQ(s.vedgeSound, BytesOf("floor.wav"));
}

TEST_F(ShowDescriptionTest, LeftOutKeysTakeTheDefaultsOfANewDocumentAndSprite) {
    const ShowDescription show = ParseOk(R"(
[saver]
name = "Plain"
[[sprite]]
picture = "ball.png"
)");
    EXPECT_EQ(show.package.webLink, "");
    EXPECT_EQ(show.package.splashSeconds, 0);
    for (const Bytes& side : show.package.sideFiles) {
        EXPECT_TRUE(side.empty());
    }
    const DocumentSpec& document = show.document;
    EXPECT_EQ(document.version, 361);
    EXPECT_EQ(document.backgroundType, 1); // gradient
    EXPECT_EQ(document.gradientColour1, 0x800000u);
    EXPECT_EQ(document.gradientColour2, 0xFF8000u);
    EXPECT_EQ(document.introCenterX, 320u);
    EXPECT_EQ(document.introCenterY, 240u);
    EXPECT_EQ(document.introScaleX, 100u);
    EXPECT_EQ(document.introCustomPlacement, 1u);
    EXPECT_EQ(document.musicLoop, 1);
    EXPECT_TRUE(document.introMediaPath.empty());
    EXPECT_TRUE(document.musicPath.empty());

    ASSERT_EQ(document.sprites.size(), 1u);
    const SpriteSpec& s = document.sprites[0];
    EXPECT_EQ(s.z, 50);
    EXPECT_EQ(s.zoomX, 100);
    EXPECT_EQ(s.zoomY, 100);
    EXPECT_EQ(s.keyTolerance, 1);
    EXPECT_EQ(s.transparent, 1);
    EXPECT_EQ(s.opacity, 100);
    EXPECT_EQ(s.reactsToCollision, 1);
    EXPECT_EQ(s.phaseCount, 1u);
    EXPECT_EQ(s.phaseRate, 15u);
    EXPECT_TRUE(s.phaseDurations.empty());
    EXPECT_EQ(s.motion, 0u);
    EXPECT_EQ(s.edgeMode, 0u);
    EXPECT_EQ(s.randomStart, 0);
    EXPECT_EQ(s.randomVelocity, 0);
}

TEST_F(ShowDescriptionTest, FeedsJoinTheWebLinkAfterABarWithAStarWhenNotEditable) {
    struct Case {
        const char* keys;
        const char* webLink;
    };
    const Case cases[] = {
        // Without feeds the link stands alone.
        {R"(link = "http://a.example")", "http://a.example"},
        // Editable feeds (the default): no star.
        {R"(link = "http://a.example"
            rss_feeds = ["http://a.example/1", "http://a.example/2"])",
         "http://a.example|http://a.example/1;http://a.example/2"},
        // Not editable: a star in front of the list.
        {R"(link = "http://a.example"
            rss_feeds = ["http://a.example/1"]
            rss_feeds_editable = false)",
         "http://a.example|*http://a.example/1"},
        // Feeds without a link still need the bar.
        {R"(rss_feeds = ["http://a.example/1"])", "|http://a.example/1"},
        // The editable flag alone changes nothing.
        {R"(rss_feeds_editable = false)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(ParseOk(std::string("[saver]\nname = \"n\"\n") + c.keys).package.webLink,
                  c.webLink);
    }
}

TEST_F(ShowDescriptionTest, ColoursAreReadAsHashRrggbbAndStoredBlueGreenRed) {
    struct Case {
        const char* value;
        std::optional<std::uint32_t> stored; // nothing: the value is refused
    };
    const Case cases[] = {
        {R"("#FF0000")", 0x0000FFu},                                  // red is the low byte
        {R"("#00FF00")", 0x00FF00u},     {R"("#0000FF")", 0xFF0000u}, // blue is the third byte
        {R"("#a1B2c3")", 0xC3B2A1u},                                  // either letter case
        {R"("FF0000")", std::nullopt},                                // no '#'
        {R"("#FF000")", std::nullopt},                                // five digits
        {R"("#FF00000")", std::nullopt},                              // seven digits
        {R"("#GG0000")", std::nullopt},                               // not hexadecimal
        {R"(0xFF0000)", std::nullopt},                                // a number, not a text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ShowDescriptionResult result =
            Parse(std::string("[saver]\nname = \"n\"\n[document.background]\nsolid_colour = ") +
                  c.value + "\n");
        if (c.stored) {
            ASSERT_TRUE(result.show);
            EXPECT_EQ(result.show->document.solidColour, *c.stored);
        } else {
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors[0].line, 4);
            EXPECT_EQ(result.errors[0].key, "document.background.solid_colour");
        }
    }
}

TEST_F(ShowDescriptionTest, MistakesAreReportedWithFileLineAndKey) {
    struct Case {
        const char* text; // after a [saver] table with a name, which takes lines 1 and 2
        int line;
        const char* key;
        const char* message; // a part of the message
    };
    const Case cases[] = {
        // A missing asset names the path as written.
        {"[[sprite]]\npicture = \"gone.png\"\n", 4, "sprite[0].picture", "\"gone.png\""},
        // A folder is no asset file.
        {"[document.music]\nfile = \".\"\n", 4, "document.music.file", "can't read"},
        // An empty file would be stored as no file at all.
        {"[[sprite]]\npicture = \"empty.png\"\n", 4, "sprite[0].picture", "is empty"},
        // A misspelt key is unknown.
        {"[document.background]\ntpye = \"solid\"\n", 4, "document.background.tpye", "unknown key"},
        // So is a misspelt table.
        {"[document.backgrund]\ntype = \"solid\"\n", 3, "document.backgrund", "unknown key"},
        // A name that is not one of the listed ones.
        {"[[sprite]]\npicture = \"ball.png\"\nedge = \"wrap-pause\"\n", 5, "sprite[0].edge",
         "\"wrap_pause\""},
        // Opacity is a percentage.
        {"[[sprite]]\npicture = \"ball.png\"\nopacity = 101\n", 5, "sprite[0].opacity",
         "out of range 0 .. 100"},
        // The document holds its version in four digits.
        {"[document]\nversion = 10000\n", 4, "document.version", "0 ... 9999"},
        // A code page must keep the ASCII the player looks for ('|', line breaks) as it is.
        {"text_encoding = \"UTF-16\"\n", 3, "saver.text_encoding", "keeps ASCII"},
        {"text_encoding = \"no-such-set\"\n", 3, "saver.text_encoding", "keeps ASCII"},
        // A character the named code page has no place for, named by its key.
        {"text_encoding = \"windows-1252\"\ncompany = \"\u65E5\u672C\"\n", 3, "saver.company",
         "windows-1252 can't store"},
        // An older layout has no place for a later field.
        {"[document]\nversion = 350\n[[sprite]]\npicture = \"ball.png\"\nmatte = true\n", 7,
         "sprite[0].matte", "version 360"},
        // A phase rate of 0 would divide by zero in the player.
        {"[[sprite]]\npicture = \"ball.png\"\nphase_rate = 0\n", 5, "sprite[0].phase_rate",
         "out of range"},
        // The player decodes pictures by their extension.
        {"[[sprite]]\npicture = \"tune.mod\"\n", 4, "sprite[0].picture", ".bmp, .jpg"},
        // A sprite without a picture never appears, so it is refused.
        {"[[sprite]]\nname = \"ghost\"\n", 3, "sprite[0].picture", "needs a picture"},
        // An address the player would not take for one.
        {"[document.intro]\nurl = \"example.org/clip.swf\"\n", 4, "document.intro.url", "http://"},
        // The link may not carry the feed separator itself.
        {"link = \"http://a|b\"\n", 3, "saver.link", "'|'"},
        // A syntax error is placed by the TOML reader.
        {"[document\n", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShowDescriptionResult result = Parse(std::string("[saver]\nname = \"n\"\n") + c.text);
        EXPECT_FALSE(result.show);
        ASSERT_EQ(result.errors.size(), 1u) << AllErrors(result);
        const ShowDescriptionError& error = result.errors[0];
        EXPECT_EQ(error.file, Asset("show.toml"));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.key, c.key);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

// With a code page named, every text goes into the package in it; without one, as written.
TEST_F(ShowDescriptionTest, TextsAreStoredInTheCodePageTheDescriptionNames) {
    const std::string texts = "notice = \"Caf\u00E9 \u20AC\"\n"
                              "[document]\nsaved_folder = \"C:\\\\M\u00FCll\"\n"
                              "[[sprite]]\npicture = \"ball.png\"\nname = \"\u00C4\"\n";
    const ShowDescription coded =
        ParseOk("[saver]\nname = \"n\"\ntext_encoding = \"windows-1252\"\n" + texts);
    EXPECT_EQ(coded.package.ownerNotice, "Caf\xE9 \x80");
    EXPECT_EQ(coded.document.savedFolder, "C:\\M\xFCll");
    EXPECT_EQ(coded.document.sprites.at(0).label1, "\xC4");
    EXPECT_EQ(coded.textEncoding, "windows-1252");
    const ShowDescription plain = ParseOk("[saver]\nname = \"n\"\n" + texts);
    EXPECT_EQ(plain.package.ownerNotice, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(plain.document.sprites.at(0).label1, "\xC3\x84");
}

TEST_F(ShowDescriptionTest, EveryMistakeIsReportedInTextOrderAndRendersLikeACompilerMessage) {
    const ShowDescriptionResult result = Parse(R"([saver]
nmae = "typo"
[[sprite]]
picture = "ball.png"
zoom = [0, 100]
motion = "spiral"
)");
    EXPECT_FALSE(result.show);
    ASSERT_EQ(result.errors.size(), 4u);
    EXPECT_EQ(result.errors[0].key, "saver.name"); // missing, placed at its table
    EXPECT_EQ(result.errors[0].line, 1);
    EXPECT_EQ(result.errors[1].ToString(), Asset("show.toml") + ":2:1: saver.nmae: unknown key");
    EXPECT_EQ(result.errors[2].key, "sprite[0].zoom");
    EXPECT_EQ(result.errors[3].key, "sprite[0].motion");
}

TEST_F(ShowDescriptionTest, AnUnreadableDescriptionFileIsOneErrorWithoutALine) {
    const ShowDescriptionResult result = LoadShowDescription(Asset("absent.toml"));
    EXPECT_FALSE(result.show);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].line, 0);
    EXPECT_EQ(result.errors[0].ToString(),
              Asset("absent.toml") + ": can't read the show description");
}

TEST_F(ShowDescriptionTest, ABuiltPackageReadsBackThroughThePlayersHeaderAndDocumentLoaders) {
    headless::HeadlessHost host;
    TheScratchState().scratchFolder = m_folder.Slash();
    ASSERT_TRUE(WriteBytesToFile(Asset("sky.bmp"), testing::MakeBmp24(8, 6, 0x102030)));
    // Three phases of 4 rows each.
    ASSERT_TRUE(WriteBytesToFile(Asset("strip.bmp"), testing::MakeBmp24(5, 12, 0xFF0000)));
    const ShowDescription show = ParseOk(R"(
[saver]
name = "Round trip"
link = "http://a.example"
rss_feeds = ["http://a.example/1", "http://a.example/2"]
rss_feeds_editable = false
dialog_picture = "sky.bmp"
[document]
version = 350
[document.background]
type = "picture"
picture = "sky.bmp"
fit = "center"
[[sprite]]
picture = "strip.bmp"
phases = 3
opacity = 40
motion = "linear"
edge = "bounce"
velocity = [-3, 4]
collision_sound = "hit.wav"
)");
    const std::string packagePath = Asset("show.pkg");
    ASSERT_TRUE(WriteBytesToFile(packagePath, BuildShowPackage(show)));
    const std::unique_ptr<platform::IReadableFile> file = host.files.OpenRead(packagePath);
    ASSERT_TRUE(file);

    PackageHeader header;
    ASSERT_EQ(ReadPackageHeaderFrom(*file, 0, header, {.localize = false}),
              PackageHeaderStatus::Ok);
    EXPECT_EQ(header.saverName, "Round trip");
    EXPECT_EQ(header.webLink, "http://a.example");
    EXPECT_EQ(header.rssDefaultFeeds, "http://a.example/1;http://a.example/2");
    EXPECT_EQ(header.rssFeedsEditable, 0);
    EXPECT_EQ(header.dialogPictureKind, 0);

    const std::uint64_t documentOffset = std::uint64_t{header.headerBlockSize} +
                                         header.musicLibrarySize + header.dialogPictureSize +
                                         header.splashPictureSize + header.previewPictureSize;
    CScreenSaverDoc document;
    ASSERT_TRUE(document.LoadShowDocument(*file, documentOffset));
    EXPECT_EQ(DocumentVersion(), 350);
    EXPECT_EQ(document.m_backgroundType, 0);
    EXPECT_EQ(document.m_pictureFit, 1);
    ASSERT_TRUE(document.m_backgroundPicture);
    EXPECT_EQ(document.m_backgroundPicture->GetWidth(), 8);
    EXPECT_EQ(document.m_backgroundPicture->GetHeight(), 6);
    ASSERT_EQ(document.m_spriteList.GetCount(), 1u);
    const auto* sprite = dynamic_cast<const CAnimSprite*>(document.m_spriteList.Sprites()[0].get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->m_phaseCount, 3);
    EXPECT_EQ(sprite->m_frameHeight, 4);
    EXPECT_EQ(sprite->m_opacity, 40);
    EXPECT_EQ(sprite->m_motion, MOTION_LINEAR);
    EXPECT_EQ(sprite->m_edgeMode, 2);
    EXPECT_EQ(sprite->m_vx, -3.0);
    EXPECT_EQ(sprite->m_vy, 4.0);
    EXPECT_EQ(sprite->m_strCollisionSound, "hit.wav");
    EXPECT_EQ(sprite->m_collisionSound.data, BytesOf("hit.wav"));
}

} // namespace
} // namespace showsaver::authoring
