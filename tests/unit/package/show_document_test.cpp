/*
 * Exercises CScreenSaverDoc::LoadShowDocument against documents built by the authoring writer or
 * written byte by byte, checking that each stored field lands in the document and that versions
 * before 361 leave later sprite fields at their defaults. External paths are trimmed, kept when
 * the file exists and emptied when it does not, while embedded data keeps its name. The fixture
 * points the shared scratch state at a temporary folder before each test and resets it after, so
 * tests can check that every extracted picture is deleted. Failures are read from the headless
 * host's recorded messages: damaged or truncated documents give one "Unexpected file format."
 * warning and leave no sprites or background picture, and other read errors give "Failed to open
 * document.".
 */
#include "authoring/archive_writer.h"
#include "authoring/document_writer.h"
#include "core/base/memory_file.h"
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/dib_builders.h"
#include "support/picture_fixtures.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using authoring::DocumentSpec;
using authoring::SlideSpec;
using authoring::SpriteSpec;

class ShowDocumentTest : public ::testing::Test {
protected:
    // Resets the shared scratch state before aiming it at this test's own folder, so nothing set
    // by an earlier test leaks in and the emptiness checks below look only at files this load
    // created.
    void SetUp() override {
        TheScratchState() = ScratchState{};
        TheScratchState().scratchFolder = scratch.Slash();
    }
    // Puts the shared scratch state back to its defaults, so the next test starts clean and no
    // state keeps pointing at this test's folder.
    void TearDown() override { TheScratchState() = ScratchState{}; }

    // Loads document bytes that start at a given offset of a file.
    bool Load(const Bytes& bytes, std::uint64_t offset = 0) {
        // The memory file serves the bytes only for this call. The offset lets a document sit
        // inside a larger file, as in the hand-written case where filler bytes come before it.
        MemoryFile file(bytes);
        return document.LoadShowDocument(file, offset);
    }
    // Serializes the spec with the authoring writer and loads the result from offset 0.
    bool Load(const DocumentSpec& spec) { return Load(authoring::WriteDocument(spec)); }

    // Builds a sprite with an embedded 4 by 6 BMP picture. With three phases, each frame is 2 rows
    // high.
    SpriteSpec PictureSprite(const char* label) const {
        SpriteSpec s;
        s.label1 = label;
        s.picturePath = "C:\\Shows\\nowhere\\ball.BMP"; // only the extension counts
        s.picture = testing::MakeBmp24(4, 6, 0x112233);
        return s;
    }

    // Collects every message the loader shows. Tests read host.messages to check which warning was
    // raised, or that none was.
    headless::HeadlessHost host;
    testing::TempFolder scratch;
    // The document under test. Loops below load into this same instance several times.
    CScreenSaverDoc document;
};

// These are the values a load must overwrite. The round-trip test sets each one to something
// different, so a field left unread would show.
TEST_F(ShowDocumentTest, ANewDocumentHoldsTheDefaults) {
    EXPECT_EQ(document.m_backgroundType, kBackgroundGradient);
    EXPECT_EQ(document.m_gradientColour1, 0x800000u);
    EXPECT_EQ(document.m_gradientColour2, 0xFF8000u);
    EXPECT_EQ(document.m_musicLoop, 1);
    EXPECT_EQ(document.m_introCenterX, 320u);
    EXPECT_EQ(document.m_introCenterY, 240u);
    EXPECT_EQ(document.m_introScaleX, 100u);
    EXPECT_EQ(document.m_introCustomPlacement, 1u);
    EXPECT_EQ(document.m_introSizeRelativeToScreen, 0u);
    EXPECT_EQ(document.m_spriteList.GetCount(), 0u);
}

// Sets every field the writer knows to a value unlike its default, so a field the loader skips or
// reads out of step fails its own check.
TEST_F(ShowDocumentTest, EveryDocumentFieldSurvivesTheRoundTrip) {
    // The music path must name a real file, because external paths to missing files are emptied on
    // load.
    const fs::path music = scratch.Path() / "tune.mod";
    std::ofstream(music) << "M";
    DocumentSpec spec;
    spec.tag = {'?', '!', 0, 0xFF, 'x'}; // the tag may hold anything
    spec.savedFolder = "C:\\My Shows";
    spec.setting6 = 2;
    spec.texts7 = {"a", "b", "c", "d"};
    spec.backgroundType = 2;
    spec.captureDarkening = 3;
    spec.gradientHorizontal = 1;
    spec.pictureFit = 2;
    spec.gradientMirrored = 1;
    spec.solidColour = 0x123456;
    spec.gradientColour1 = 0x010203;
    spec.gradientColour2 = 0x040506;
    spec.introMediaPath = "  WWW.example.com/clip.avi "; // trimmed, kept as a network address
    spec.introCenterX = 1;
    spec.introCenterY = 2;
    spec.introScaleX = 3;
    spec.introScaleY = 4;
    spec.introCustomPlacement = 0;
    spec.introSizeRelativeToScreen = 1;
    spec.introFirst = 1;
    spec.musicLoop = 0;
    // Spaces on both sides test the trim. The real file behind the path keeps it from being
    // emptied.
    spec.musicPath = " " + music.string() + " ";
    // Two slides. The first keeps writer defaults, and its fourth value reads back as 10.
    spec.slides = {SlideSpec{}, SlideSpec{}};
    spec.slides[1].block1 = {1, 2, 3};
    spec.slides[1].text16 = "last";

    ASSERT_TRUE(Load(spec));
    // The writer stamps version 361 unless spec.version is set, which the older-versions test
    // relies on.
    EXPECT_EQ(DocumentVersion(), 361);
    EXPECT_EQ(SavedDocumentFolder(), "C:\\My Shows");
    EXPECT_EQ(document.m_setting6, 2u);
    EXPECT_EQ(document.m_backgroundType, 2);
    EXPECT_EQ(document.m_captureDarkening, 3);
    EXPECT_EQ(document.m_gradientHorizontal, 1);
    EXPECT_EQ(document.m_pictureFit, 2);
    EXPECT_EQ(document.m_gradientMirrored, 1);
    EXPECT_EQ(document.m_solidColour, 0x123456u);
    EXPECT_EQ(document.m_gradientColour1, 0x010203u);
    EXPECT_EQ(document.m_gradientColour2, 0x040506u);
    EXPECT_EQ(document.m_introMediaPath, "WWW.example.com/clip.avi");
    EXPECT_EQ(document.m_introCenterX, 1u);
    EXPECT_EQ(document.m_introCenterY, 2u);
    EXPECT_EQ(document.m_introScaleX, 3u);
    EXPECT_EQ(document.m_introScaleY, 4u);
    EXPECT_EQ(document.m_introCustomPlacement, 0u);
    EXPECT_EQ(document.m_introSizeRelativeToScreen, 1u);
    EXPECT_EQ(document.m_introFirst, 1);
    EXPECT_EQ(document.m_musicLoop, 0);
    EXPECT_EQ(document.m_musicPath, music.string()) << "an existing external file stays";
    ASSERT_EQ(document.m_slideList.m_objects.size(), 2u);
    EXPECT_EQ(document.m_slideList.m_objects[0]->m_value4, 10u);
    EXPECT_EQ(document.m_slideList.m_objects[1]->m_block1.data, (Bytes{1, 2, 3}));
    EXPECT_EQ(document.m_slideList.m_objects[1]->m_text16, "last");
    // A clean load shows no message at all.
    EXPECT_TRUE(host.messages.empty());
}

// A value of 5 is stored as 0, while 2 in the round trip is kept, so the loader bounds this field
// instead of storing what it reads.
TEST_F(ShowDocumentTest, ALargeSettingIsHeldAsZero) {
    DocumentSpec spec;
    spec.setting6 = 5;
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(document.m_setting6, 0u);
}

// One path does not exist and the other names a folder. Both come back empty, and the load itself
// still succeeds.
TEST_F(ShowDocumentTest, MissingExternalFilesAreDropped) {
    DocumentSpec spec;
    spec.introMediaPath = (scratch.Path() / "missing.avi").string();
    spec.musicPath = scratch.Path().string(); // a folder is no file
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(document.m_introMediaPath, "");
    EXPECT_EQ(document.m_musicPath, "") << "a show whose music is missing stays silent";
}

// With the data embedded, the stored names are kept even though no such files exist on disk.
TEST_F(ShowDocumentTest, EmbeddedClipAndMusicKeepTheirNames) {
    DocumentSpec spec;
    spec.introMediaPath = "intro.avi";
    spec.introMedia = {'R', 'I', 'F', 'F'};
    spec.musicPath = "song.xm";
    spec.music = {'E', 'x', 't'};
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(document.m_introMediaPath, "intro.avi");
    EXPECT_EQ(document.m_introMediaData.size, 4u);
    EXPECT_EQ(document.m_musicPath, "song.xm");
    EXPECT_EQ(document.m_musicData.data, (Bytes{'E', 'x', 't'}));
}

// Type 0 in the spec reads back as kBackgroundPicture. The embedded BMP is decoded from a scratch
// copy, and the mixed-case extension still selects the BMP reader.
TEST_F(ShowDocumentTest, ABackgroundPictureIsDecodedThroughAScratchFile) {
    DocumentSpec spec;
    spec.backgroundType = 0;
    spec.backgroundPicturePath = "D:\\art\\Sky.Bmp";
    spec.backgroundPicture = testing::MakeBmp24(8, 5, 0x0000FF);
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(document.m_backgroundType, kBackgroundPicture);
    ASSERT_NE(document.m_backgroundPicture, nullptr);
    EXPECT_EQ(document.m_backgroundPicture->GetWidth(), 8);
    EXPECT_EQ(document.m_backgroundPicture->GetHeight(), 5);
    EXPECT_TRUE(fs::is_empty(scratch.Path())) << "the scratch copy is deleted after decoding";
}

// A pixel with alpha 0 comes out white and an opaque one keeps its colour. Here (200,0,100,0)
// becomes (255,255,255) and (200,0,100,255) stays (200,0,100), in a 24-bit result.
TEST_F(ShowDocumentTest, AThirtyTwoBitBackgroundPictureIsFlattenedOntoWhite) {
    testing::PngPicture png;
    png.width = 2;
    png.height = 1;
    png.colorType = 6; // red, green, blue, alpha
    png.rows = {{200, 0, 100, 0, 200, 0, 100, 255}};
    DocumentSpec spec;
    spec.backgroundType = 0;
    spec.backgroundPicturePath = "glass.png";
    spec.backgroundPicture = testing::WritePng(png);
    ASSERT_TRUE(Load(spec));
    ASSERT_NE(document.m_backgroundPicture, nullptr);
    const HDIB& picture = document.m_backgroundPicture->GetDib();
    EXPECT_EQ(DibBitCount(picture), 24);
    EXPECT_EQ(testing::PixelOf(picture, 0, 0), (RgbaColor{255, 255, 255, 255}));
    EXPECT_EQ(testing::PixelOf(picture, 1, 0), (RgbaColor{200, 0, 100, 255}));
}

// When the bytes are not a PNG, the loader clears the path and data and switches to the gradient.
// The load still succeeds and no scratch file remains.
TEST_F(ShowDocumentTest, AnUnreadableBackgroundPictureFallsBackToTheGradient) {
    DocumentSpec spec;
    spec.backgroundType = 0;
    spec.backgroundPicturePath = "sky.png";
    spec.backgroundPicture = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(document.m_backgroundType, kBackgroundGradient);
    EXPECT_EQ(document.m_backgroundPicturePath, "");
    EXPECT_FALSE(document.m_backgroundPictureData.IsPresent());
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

// Every sprite field gets a non-default value, so reading one field too many or too few would
// shift every field after it.
TEST_F(ShowDocumentTest, SpritesLoadEveryFieldAtVersion361) {
    DocumentSpec spec;
    SpriteSpec s = PictureSprite("ball");
    s.label2 = "second";
    s.x = -5;
    s.y = 470;
    s.z = 7;
    s.hotspotX = 50;
    s.hotspotY = 100;
    s.zoomX = 150;
    s.zoomY = 75;
    s.keyRed = 1;
    s.keyGreen = 2;
    s.keyBlue = 3;
    s.keyTolerance = 9;
    s.transparent = 0;
    s.opacity = 40;
    s.scaleWithScreen = 1;
    s.matte = 1;
    s.matteColour = 0x00CCBBAA;
    s.randomStart = 1;
    s.collisionGroup = 4;
    s.collisionSoundPath = "hit.wav";
    s.collisionSound = {'R', 'I', 'F', 'F'};
    s.reactsToCollision = 0;
    s.phaseCount = 3;
    s.phaseRate = 30;
    s.phaseDurations = {100, 200, 300};
    s.vx = -40;
    s.vy = 25;
    s.motion = 2;
    s.edgeMode = 1;
    s.randomVelocity = 1;
    s.velocityRangeX = 10;
    s.velocityRangeY = -3;
    spec.sprites = {s};

    ASSERT_TRUE(Load(spec));
    ASSERT_EQ(document.m_spriteList.GetCount(), 1u);
    // The list holds base pointers. The cast yields null if the loader built some other sprite
    // class.
    const auto sprite = std::dynamic_pointer_cast<CAnimSprite>(document.m_spriteList.Sprites()[0]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_x, -5);
    EXPECT_EQ(sprite->m_y, 470);
    EXPECT_EQ(sprite->m_z, 7);
    EXPECT_EQ(sprite->m_hotspotX, 50);
    EXPECT_EQ(sprite->m_hotspotY, 100);
    EXPECT_EQ(sprite->m_zoomX, 150);
    EXPECT_EQ(sprite->m_zoomY, 75);
    EXPECT_EQ(sprite->m_keyRed, 1);
    EXPECT_EQ(sprite->m_keyGreen, 2);
    EXPECT_EQ(sprite->m_keyBlue, 3);
    EXPECT_EQ(sprite->m_keyTolerance, 9);
    EXPECT_EQ(sprite->m_transparent, 0);
    EXPECT_EQ(sprite->m_opacity, 40);
    EXPECT_EQ(sprite->m_scaleWithScreen, 1);
    EXPECT_EQ(sprite->m_matte, 1);
    EXPECT_EQ(sprite->m_matteColour, 0x00CCBBAAu);
    EXPECT_EQ(sprite->m_randomStart, 1);
    EXPECT_EQ(sprite->m_collisionGroup, 4);
    EXPECT_EQ(sprite->m_strCollisionSound, "hit.wav") << "an embedded sound keeps its name";
    EXPECT_EQ(sprite->m_collisionSound.size, 4u);
    EXPECT_EQ(sprite->m_reactsToCollision, 0);
    EXPECT_EQ(sprite->m_embedPicture, 1);
    EXPECT_EQ(sprite->m_pictureStatus, kPictureLoaded);
    EXPECT_EQ(sprite->m_picture.GetWidth(), 4);
    EXPECT_EQ(sprite->m_phaseCount, 3);
    EXPECT_EQ(sprite->m_phaseRate, 30);
    EXPECT_EQ(sprite->m_frameHeight, 2) << "six rows in three phases";
    EXPECT_EQ(sprite->m_phase, 0);
    EXPECT_EQ(sprite->m_phaseDurations, (std::vector<std::uint16_t>{100, 200, 300}));
    // Velocities are stored as doubles, so the integer values compare exactly.
    EXPECT_EQ(sprite->m_vx, -40.0);
    EXPECT_EQ(sprite->m_vy, 25.0);
    EXPECT_EQ(sprite->m_motion, MOTION_BOUNCE);
    EXPECT_EQ(sprite->m_edgeMode, 1);
    EXPECT_EQ(sprite->m_randomVelocity, 1);
    EXPECT_EQ(sprite->m_velocityRangeX, 10);
    EXPECT_EQ(sprite->m_velocityRangeY, -3);
    EXPECT_EQ(sprite->m_pOwner != nullptr, true) << "the list is the sprite's owner";
    EXPECT_TRUE(fs::is_empty(scratch.Path())) << "the extracted picture is deleted";
}

// For each version, the row lists what the second sprite should hold. Fields newer than the
// document keep their defaults (opacity 100, no durations, zero flags), and fields it has are
// read.
TEST_F(ShowDocumentTest, OlderVersionsLeaveTheLaterFieldsAtTheirDefaults) {
    struct Case {
        int version;
        int opacity;
        std::size_t durations;
        int matte;
        int scaleWithScreen;
        int randomStart;
        int randomVelocity;
    };
    const Case cases[] = {
        {349, 100, 0, 0, 0, 0, 0}, // before opacity and phase durations
        {350, 40, 2, 0, 0, 0, 0},  // opacity and durations
        {360, 40, 2, 1, 1, 0, 0},  // matte and scaling with the screen
        {361, 40, 2, 1, 1, 1, 1},  // random start and velocity
    };
    for (const Case& c : cases) {
        DocumentSpec spec;
        spec.version = c.version;
        SpriteSpec s = PictureSprite("s");
        s.opacity = 40;
        s.phaseDurations = {5, 6};
        s.matte = 1;
        s.scaleWithScreen = 1;
        s.randomStart = 1;
        s.randomVelocity = 1;
        s.vx = 12;
        spec.sprites = {s, s}; // a second sprite proves the stream stayed in step
        ASSERT_TRUE(Load(spec)) << c.version;
        ASSERT_EQ(document.m_spriteList.GetCount(), 2u) << c.version;
        const auto sprite =
            std::dynamic_pointer_cast<CAnimSprite>(document.m_spriteList.Sprites()[1]);
        EXPECT_EQ(sprite->m_opacity, c.opacity) << c.version;
        EXPECT_EQ(sprite->m_phaseDurations.size(), c.durations) << c.version;
        EXPECT_EQ(sprite->m_matte, c.matte) << c.version;
        EXPECT_EQ(sprite->m_scaleWithScreen, c.scaleWithScreen) << c.version;
        EXPECT_EQ(sprite->m_randomStart, c.randomStart) << c.version;
        EXPECT_EQ(sprite->m_randomVelocity, c.randomVelocity) << c.version;
        // vx is read at every version. A right value on the second sprite shows the reader
        // consumed exactly the first sprite's bytes.
        EXPECT_EQ(sprite->m_vx, 12.0) << c.version;
    }
}

// Of four sprites, the one whose external file is absent and the one with an empty path are
// dropped. The zero-phase one stays, and the survivors keep their written order, A then B.
TEST_F(ShowDocumentTest, SpritesWithoutAPictureAreDroppedAndOrderIsKept) {
    DocumentSpec spec;
    SpriteSpec lost;
    lost.picturePath = (scratch.Path() / "gone.png").string(); // not embedded, not on disk
    SpriteSpec unnamed = PictureSprite("unnamed");
    unnamed.picturePath = ""; // an empty path never loads
    SpriteSpec zeroPhases = PictureSprite("B");
    zeroPhases.phaseCount = 0;
    spec.sprites = {PictureSprite("A"), lost, zeroPhases, unnamed};
    ASSERT_TRUE(Load(spec));
    ASSERT_EQ(document.m_spriteList.GetCount(), 2u);
    EXPECT_EQ(document.m_spriteList.Sprites()[0]->m_label1, "A");
    const auto b = std::dynamic_pointer_cast<CPhasedSprite>(document.m_spriteList.Sprites()[1]);
    EXPECT_EQ(b->m_label1, "B");
    EXPECT_EQ(b->m_phaseCount, 1) << "a phase count of 0 reads as 1";
    // With one phase, the whole 6-row picture is a single frame.
    EXPECT_EQ(b->m_frameHeight, 6);
}

// A picture that is not embedded is read from its path on disk. Sound paths get only an existence
// check, so the BMP file passes as the horizontal edge sound, while the missing vertical one is
// emptied.
TEST_F(ShowDocumentTest, AnExternalSpritePictureIsReadFromItsPath) {
    const fs::path picture = scratch.Path() / "ext.bmp";
    const Bytes bmp = testing::MakeBmp24(3, 3, 0xFFFFFF);
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    DocumentSpec spec;
    SpriteSpec s;
    s.picturePath = picture.string();
    s.hedgeSoundPath = "  " + picture.string() + "\t"; // an existing file: trimmed and kept
    s.vedgeSoundPath = (scratch.Path() / "none.wav").string();
    spec.sprites = {s};
    ASSERT_TRUE(Load(spec));
    ASSERT_EQ(document.m_spriteList.GetCount(), 1u);
    const auto& sprite = document.m_spriteList.Sprites()[0];
    EXPECT_EQ(sprite->m_picture.GetWidth(), 3);
    EXPECT_EQ(sprite->m_strHedgeSound, picture.string());
    EXPECT_EQ(sprite->m_strVedgeSound, "") << "a sound path that points nowhere is emptied";
}

// A document written byte by byte from the layout tables, so the writer is not trusted alone.
TEST_F(ShowDocumentTest, AHandWrittenVersion349DocumentLoads) {
    // The version comes from the digits after the tag, checked below as 349.
    Bytes b = {'T', 'A', 'G', '!', '!', '0', '3', '4', '9'};
    AppendLE16(b, 0);                       // 2
    // A string is a length byte followed by that many characters. Here 3 introduces the saved
    // folder checked below.
    b.insert(b.end(), {3, 'C', ':', '\\'}); // 3: saved folder
    AppendLE16(b, 640);                     // 4
    AppendLE16(b, 480);                     // 5
    AppendLE16(b, 1);                       // 6
    b.insert(b.end(), {0, 0, 0, 0});        // 7: four empty strings
    // Background type 2 reads back as kBackgroundSolid.
    AppendLE16(b, 2);                       // 8: solid colour
    for (int i = 0; i < 4; ++i) {
        AppendLE16(b, 0); // 9 to 12
    }
    AppendLE32(b, 0x00ABCDEF);     // 13
    AppendLE32(b, 1);              // 14
    AppendLE32(b, 2);              // 15
    for (int i = 0; i < 10; ++i) { // 16
        AppendLE16(b, 0);
    }
    b.push_back(0);                                        // 17: no background picture path
    AppendLE32(b, 0);                                      // 18: no picture
    b.push_back(0);                                        // 19: no intro
    // Six 32-bit intro values. The first reads back as introCenterX and the last as
    // introSizeRelativeToScreen.
    for (std::uint32_t v : {10u, 20u, 30u, 40u, 0u, 1u}) { // 20
        AppendLE32(b, v);
    }
    AppendLE16(b, 1); // 21
    AppendLE16(b, 0); // 22
    AppendLE32(b, 0); // 23
    AppendLE16(b, 0); // 24
    AppendLE16(b, 0); // 25: music does not loop
    b.push_back(0);   // 26
    AppendLE32(b, 0); // 27
    AppendLE16(b, 0); // 28
    AppendLE32(b, 0); // 29: no sprites
    AppendLE16(b, 0); // 30
    // A count of one, then 0xFFFF to mark a new class, schema 0, and the class name's length, 14,
    // before its characters.
    AppendLE32(b, 1); // 31: one slide object, introduced by a new-class record
    AppendLE16(b, 0xFFFF);
    AppendLE16(b, 0);
    AppendLE16(b, 14);
    for (char c : std::string_view("CSsSlideObject")) {
        b.push_back(static_cast<std::uint8_t>(c));
    }
    // A length of 1 followed by x gives "x". The next length of 0 gives an empty second string.
    b.insert(b.end(), {1, 'x', 0});         // strings 1 and 2
    // The fourth of these words, 10, reads back as m_value6.
    for (std::uint16_t v : {7, 8, 9, 10}) { // words 3 to 6
        AppendLE16(b, v);
    }
    b.push_back(0);                   // string 7
    AppendLE16(b, 0xEEEE);            // 8: discarded
    AppendLE32(b, 0);                 // 9: no first block: 10 follows at once
    AppendLE32(b, 11);                // 10
    AppendLE32(b, 12);                // 11
    AppendLE16(b, 13);                // 12
    AppendLE16(b, 14);                // 13
    AppendLE16(b, 0xEEEE);            // 14: discarded
    AppendLE16(b, 15);                // 15
    b.insert(b.end(), {2, 'e', 'n'}); // 16
    // A 32-bit length of 2, then those two bytes, read back as m_block2.
    AppendLE32(b, 2);                 // 17: a two-byte block
    b.insert(b.end(), {0xAA, 0xBB});

    Bytes file = b;
    file.insert(file.begin(), 7, 0xCC); // the document starts at an offset of its file
    // The offset of 7 skips the filler, so reading starts at the tag.
    ASSERT_TRUE(Load(file, 7));
    EXPECT_EQ(DocumentVersion(), 349);
    EXPECT_EQ(SavedDocumentFolder(), "C:\\");
    EXPECT_EQ(document.m_backgroundType, kBackgroundSolid);
    EXPECT_EQ(document.m_solidColour, 0x00ABCDEFu);
    EXPECT_EQ(document.m_introCenterX, 10u);
    EXPECT_EQ(document.m_introSizeRelativeToScreen, 1u);
    EXPECT_EQ(document.m_introFirst, 1);
    EXPECT_EQ(document.m_musicLoop, 0);
    ASSERT_EQ(document.m_slideList.m_objects.size(), 1u);
    const CSsSlideObject& slide = *document.m_slideList.m_objects[0];
    EXPECT_EQ(slide.m_text1, "x");
    EXPECT_EQ(slide.m_value6, 10u);
    EXPECT_EQ(slide.m_block1.size, 0u);
    EXPECT_EQ(slide.m_value10, 11u);
    EXPECT_EQ(slide.m_value15, 15u);
    EXPECT_EQ(slide.m_text16, "en");
    EXPECT_EQ(slide.m_block2.data, (Bytes{0xAA, 0xBB}));
}

// Reading the file fails in a way that is no archive error.
class FailingFile final : public platform::IReadableFile {
public:
    // A nonzero size lets the loader reach ReadAt, whose exception then takes the generic failure
    // branch.
    [[nodiscard]] std::uint64_t Size() const override { return 4096; }
    [[nodiscard]] std::size_t ReadAt(std::uint64_t, void*, std::size_t) override {
        throw std::runtime_error("device error");
    }
};

// Each case damages the class record of one of two sprites. The load fails with exactly one
// warning and the list ends empty, so a sprite read before the damage is discarded too.
TEST_F(ShowDocumentTest, BrokenDocumentsAreReportedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        std::function<void(DocumentSpec&)> damage;
    };
    const Case cases[] = {
        {"an unregistered class name", [](DocumentSpec& d) { d.sprites[1].className = "CBogus"; }},
        {"a schema the class does not have", [](DocumentSpec& d) { d.sprites[0].schema = 1; }},
        {"an object of another class in the sprite list",
         [](DocumentSpec& d) { d.sprites[1].className = "CSsSlideObjectList"; }},
    };
    for (const Case& c : cases) {
        DocumentSpec spec;
        spec.sprites = {PictureSprite("first"), PictureSprite("second")};
        c.damage(spec);
        host.messages.clear();
        EXPECT_FALSE(Load(spec)) << c.what;
        EXPECT_EQ(document.m_spriteList.GetCount(), 0u) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        EXPECT_EQ(host.messages[0].text, "Unexpected file format.") << c.what;
        EXPECT_EQ(host.messages[0].icon, platform::MessageIcon::Warning) << c.what;
    }
}

// The cut points are nothing, 8 bytes, 60 bytes, half, and all but one byte. Each must fail with
// one warning and leave no sprites and no background picture.
TEST_F(ShowDocumentTest, ATruncatedDocumentFailsWhereverItIsCut) {
    DocumentSpec spec;
    spec.backgroundPicturePath = "bg.bmp";
    spec.backgroundPicture = testing::MakeBmp24(2, 2, 0);
    spec.sprites = {PictureSprite("a"), PictureSprite("b")};
    spec.slides = {SlideSpec{}};
    const Bytes whole = authoring::WriteDocument(spec);
    for (const std::size_t keep :
         {std::size_t{0}, std::size_t{8}, std::size_t{60}, whole.size() / 2, whole.size() - 1}) {
        host.messages.clear();
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(Load(cut)) << keep;
        EXPECT_EQ(document.m_spriteList.GetCount(), 0u) << keep;
        EXPECT_EQ(document.m_backgroundPicture, nullptr) << keep;
        ASSERT_EQ(host.messages.size(), 1u) << keep;
        EXPECT_EQ(host.messages[0].text, "Unexpected file format.") << keep;
    }
    // Loading the whole bytes afterwards shows the cuts caused the failures, not the spec, and
    // that no scratch picture was left by any attempt.
    EXPECT_TRUE(Load(whole));
    EXPECT_TRUE(fs::is_empty(scratch.Path())) << "no extracted picture is left over";
}

// A thrown read error that the loader does not treat as a format problem gives the "Failed to open
// document." warning instead.
TEST_F(ShowDocumentTest, OtherFailuresAreReportedAsAFailedOpen) {
    FailingFile file;
    EXPECT_FALSE(document.LoadShowDocument(file, 0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Failed to open document.");
    EXPECT_EQ(host.messages[0].icon, platform::MessageIcon::Warning);
}

// With no arguments, the document is read from the host's module file. When that file is absent,
// the load returns false without showing any message.
TEST_F(ShowDocumentTest, AMissingModuleFileIsAQuietFailure) {
    host.modulePath = (scratch.Path() / "no-such.scr").string();
    EXPECT_FALSE(document.LoadShowDocument());
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace showsaver
