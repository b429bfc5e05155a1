#include "core/base/random.h"
#include "core/imaging/sprite_prepare.h"
#include "core/package/show_document.h"
#include "core/sprites/show_sprites.h"
#include "hosts/headless/headless_host.h"
#include "sprite_test_support.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::RecordingStage;
using testing::SetPixel32;

// A designed sprite with an 8 x 6 24-bit picture (one phase) at design position (320, 240).
std::shared_ptr<CAnimSprite> Designed() {
    auto sprite = std::make_shared<CAnimSprite>(32);
    sprite->m_picture.SetDib(DibCreate(8, 6, 24));
    sprite->m_frameHeight = 6;
    sprite->m_x = 320;
    sprite->m_y = 240;
    sprite->m_transparent = 0;
    return sprite;
}

class ShowSprites : public ::testing::Test {
protected:
    headless::HeadlessHost m_host;
    CScreenSaverDoc m_document;
    CSpriteList m_live;
};

TEST_F(ShowSprites, TheLiveCopyIsIndependentAndStartsItsBounceAfresh) {
    auto designed = Designed();
    designed->m_collisionSound = {2, Bytes{1, 2}};
    designed->m_phaseDurations = {100, 400};
    designed->m_vx = 12.0;
    designed->m_bounceAngle = 200;
    designed->m_lastWave = 3.0;
    designed->m_hiddenDelay = 7;
    SeedRandom(1); // the first value is 41

    std::shared_ptr<CAnimSprite> live = CAnimSprite::MakeLiveCopy(*designed);
    EXPECT_EQ(live->m_bounceAngle, 90);
    EXPECT_EQ(live->m_lastWave, 0.0);
    EXPECT_EQ(live->m_hiddenDelay, 41);
    EXPECT_EQ(Random(500), 18467 % 500) << "the copy drew exactly one number";
    EXPECT_EQ(live->m_vx, 12.0);
    EXPECT_EQ(live->m_x, 320);
    EXPECT_EQ(live->GetDepth(), 32);
    EXPECT_EQ(live->GetWidth(), 0) << "no converted pixels yet";
    EXPECT_EQ(live->m_pOwner, nullptr);

    live->m_collisionSound.data[0] = 9;
    live->m_phaseDurations[0] = 1;
    EXPECT_EQ(designed->m_collisionSound.data, (Bytes{1, 2}));
    EXPECT_EQ(designed->m_phaseDurations, (std::vector<std::uint16_t>{100, 400}));
    EXPECT_NE(live->m_picture.GetDib().Data(), designed->m_picture.GetDib().Data());
    EXPECT_EQ(live->m_picture.GetWidth(), 8);
}

TEST_F(ShowSprites, ScalingWithTheScreenFollowsThePrimaryMonitor) {
    struct Case {
        const char* what;
        bool preview;
        Rect primary;
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        // Exactly the design size: no scaling.
        {"640 x 480", false, {0, 0, 640, 480}, 8, 6},
        // Twice the design size doubles the zoom: 100 x 2.0 = 200 percent.
        {"1280 x 960", false, {0, 0, 1280, 960}, 16, 12},
        // The preview never scales, whatever the monitor.
        {"preview", true, {0, 0, 1280, 960}, 8, 6},
        // A monitor away from the origin: only its size counts.
        {"offset 1280 x 960", false, {-1280, 0, 0, 960}, 16, 12},
        // Not 4:3: 1280 / 640 = 2.0 across, 720 / 480 = 1.5 down, so 200 and 150 percent.
        {"1280 x 720", false, {0, 0, 1280, 720}, 16, 9},
    };
    for (const Case& c : cases) {
        CScreenSaverDoc document;
        auto designed = Designed();
        designed->m_scaleWithScreen = 1;
        document.m_spriteList.Add(designed);
        RecordingStage stage(c.primary.Width(), c.primary.Height());
        CreateShowSprites(m_live, document, stage, c.preview, c.primary);
        ASSERT_EQ(m_live.GetCount(), 1u) << c.what;
        EXPECT_EQ(m_live.Sprites()[0]->GetWidth(), c.expectedWidth) << c.what;
        // The converted block's own height (the phase height is refreshed only by drawing).
        EXPECT_EQ(m_live.Sprites()[0]->CDibKTO::GetHeight(), c.expectedHeight) << c.what;
        EXPECT_EQ(stage.fullRepaints, 1) << c.what;
    }

    // Without the switch the zoom stays at 100 percent on any monitor.
    CScreenSaverDoc document;
    document.m_spriteList.Add(Designed());
    RecordingStage stage(1280, 960);
    CreateShowSprites(m_live, document, stage, false, {0, 0, 1280, 960});
    EXPECT_EQ(m_live.Sprites()[0]->GetWidth(), 8);
}

TEST_F(ShowSprites, ARandomVelocityWithoutRangeDrawsNoNumber) {
    auto still = Designed();
    still->m_randomVelocity = 1;
    still->m_vx = 7.0;
    auto random = Designed();
    random->m_randomStart = 1;
    m_document.m_spriteList.Add(still);
    m_document.m_spriteList.Add(random);
    RecordingStage stage(640, 480);
    // Seed 1 gives 41, 18467, 6334, 26500: the first copy's wait, the second copy's wait, then
    // the second sprite's x and y. Ranges of 0 draw nothing in between.
    SeedRandom(1);
    CreateShowSprites(m_live, m_document, stage, false, {0, 0, 640, 480});
    ASSERT_EQ(m_live.GetCount(), 2u);
    auto* first = dynamic_cast<CAnimSprite*>(m_live.Sprites()[0].get());
    auto* second = dynamic_cast<CAnimSprite*>(m_live.Sprites()[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_vx, 7.0);
    EXPECT_EQ(first->m_vy, 0.0);
    EXPECT_EQ(second->m_x, 6334 % 640);
    EXPECT_EQ(second->m_y, 26500 % 480);
}

TEST_F(ShowSprites, TheBounceHeightUsesThePictureBeforeTheZoom) {
    // Zoomed to 200 percent the block is 16 x 12, but the bounce height is measured with the
    // decoded picture's phase height 6: 480 - (240 + 6) = 234, not 480 - (240 + 12) = 228.
    auto zoomed = Designed();
    zoomed->m_zoomX = 200;
    zoomed->m_zoomY = 200;
    m_document.m_spriteList.Add(zoomed);
    RecordingStage stage(640, 480);
    CreateShowSprites(m_live, m_document, stage, false, {0, 0, 640, 480});
    ASSERT_EQ(m_live.GetCount(), 1u);
    auto* live = dynamic_cast<CAnimSprite*>(m_live.Sprites()[0].get());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->CDibKTO::GetHeight(), 12);
    EXPECT_EQ(live->m_bounceHeight, 234);
}

TEST_F(ShowSprites, TheBusyPointerCoversTheRebuildUntilJustBeforeThePresentation) {
    // Two old live sprites are replaced by the document's one: the pointer turns busy while the
    // old ones are still there and turns back after the new one is composed, before it shows.
    m_live.Add(Designed());
    m_live.Add(Designed());
    m_document.m_spriteList.Add(Designed());
    RecordingStage stage(640, 480);
    stage.watched = &m_live;
    CreateShowSprites(m_live, m_document, stage, true, {0, 0, 640, 480});
    EXPECT_EQ(stage.events,
              (std::vector<std::string>{"BeginBusyCursor with 2 sprites", "ComposeAll",
                                        "EndBusyCursor with 1 sprites", "PresentAll"}));
}

TEST_F(ShowSprites, LiveSpritesArePlacedInViewPixelsWithRandomStartAndVelocity) {
    auto fixed = Designed();
    auto random = Designed();
    random->m_randomStart = 1;
    random->m_randomVelocity = 1;
    random->m_velocityRangeX = 10;
    random->m_velocityRangeY = 5;
    random->m_vx = 100.0;
    m_document.m_spriteList.Add(fixed);
    m_document.m_spriteList.Add(random);
    RecordingStage stage(1280, 960);
    // Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724. The first sprite's copy draws its
    // hidden wait (41); the second draws its wait (18467), then x (6334 mod 640 = 574), y
    // (26500 mod 480 = 100), vx (19169 mod 20 = 9, less 10) and vy (15724 mod 10 = 4, less 5).
    SeedRandom(1);
    CreateShowSprites(m_live, m_document, stage, false, {0, 0, 1280, 960});
    ASSERT_EQ(m_live.GetCount(), 2u);
    auto* first = dynamic_cast<CAnimSprite*>(m_live.Sprites()[0].get());
    auto* second = dynamic_cast<CAnimSprite*>(m_live.Sprites()[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_x, 640) << "320 x 1280 / 640";
    EXPECT_EQ(first->m_y, 480);
    EXPECT_EQ(first->m_pDocument, &m_document);
    EXPECT_EQ(first->m_pOwner != nullptr, true);
    EXPECT_EQ(second->m_x, 1148) << "574 x 1280 / 640";
    EXPECT_EQ(second->m_y, 200) << "100 x 960 / 480";
    EXPECT_EQ(second->m_vx, 99.0);
    EXPECT_EQ(second->m_vy, -1.0);
    // The bounce height uses the unzoomed phase height: 960 - (480 + 6).
    EXPECT_EQ(first->m_bounceHeight, 474);
    EXPECT_EQ(second->m_bounceHeight, 960 - 206);
}

TEST_F(ShowSprites, PreparedPicturesTakeTheSpritesOwnDepth) {
    for (const int depth : {8, 16, 32}) {
        CAnimSprite sprite(depth);
        sprite.m_picture.SetDib(DibCreate(3, 2, 24));
        sprite.m_zoomX = 200;
        sprite.m_transparentIndex = 7;
        sprite.PrepareImage(1.0, 1.0, 1);
        EXPECT_EQ(sprite.GetWidth(), 6) << depth;
        EXPECT_EQ(sprite.CDibKTO::GetHeight(), 2) << depth;
        EXPECT_EQ(DibBitCount(sprite.GetDib()), depth) << depth;
        EXPECT_EQ(sprite.m_transparentIndex, 255) << depth;
    }
}

// A square 32-bit sprite of one colour with its top-left corner at (x, y).
std::shared_ptr<CAnimSprite> Square(int x, int y, std::uint32_t colour, int size = 2) {
    auto sprite = std::make_shared<CAnimSprite>(32);
    EXPECT_TRUE(sprite->Create(size, size));
    sprite->m_frameHeight = size;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            SetPixel32(*sprite, px, py, colour);
        }
    }
    sprite->m_x = x;
    sprite->m_y = y;
    sprite->m_transparent = 0;
    return sprite;
}

constexpr std::uint32_t kRed = 0x00FF0000;
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kBlue = 0x000000FF;

TEST_F(ShowSprites, TheHeadOfTheListIsDrawnLastOnTop) {
    CDibKTO frame(32);
    ASSERT_TRUE(frame.Create(4, 4));
    auto a = Square(1, 1, kRed);
    auto b = Square(0, 0, kBlue);
    m_live.Add(a);
    m_live.Add(b);
    ComposeSprites(m_live, frame, {0, 0, 4, 4});
    EXPECT_EQ(frame.GetPixel(0, 0), kBlue);
    EXPECT_EQ(frame.GetPixel(1, 1), kRed) << "A, at the head, covers B";
    EXPECT_EQ(frame.GetPixel(2, 2), kRed);
    EXPECT_EQ(frame.GetPixel(3, 3), 0u);

    // The clip limits the drawing.
    CDibKTO clipped(32);
    ASSERT_TRUE(clipped.Create(4, 4));
    ComposeSprites(m_live, clipped, {2, 0, 4, 4});
    EXPECT_EQ(clipped.GetPixel(1, 1), 0u);
    EXPECT_EQ(clipped.GetPixel(2, 2), kRed);
}

TEST_F(ShowSprites, APhasedSpriteDrawsItsCurrentPhaseAndKeepsKeyedPixelsOut) {
    CDibKTO frame(32);
    ASSERT_TRUE(frame.Create(4, 4));
    auto sprite = std::make_shared<CAnimSprite>(32);
    ASSERT_TRUE(sprite->Create(2, 4)); // two phases of 2 x 2
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            SetPixel32(*sprite, x, y, y < 2 ? kRed : kGreen);
        }
    }
    SetPixel32(*sprite, 1, 3, kSpriteKey32);
    sprite->m_phaseCount = 2;
    sprite->m_frameHeight = 4; // refreshed from the pixels by the drawing
    sprite->m_phase = 1;
    sprite->m_x = 1;
    sprite->m_y = 1;
    m_live.Add(sprite);
    ComposeSprites(m_live, frame, {0, 0, 4, 4});
    EXPECT_EQ(sprite->m_frameHeight, 2);
    EXPECT_EQ(frame.GetPixel(1, 1), kGreen);
    EXPECT_EQ(frame.GetPixel(2, 2), 0u) << "the key marker is transparent";
    EXPECT_EQ(frame.GetPixel(1, 3), 0u) << "only one phase high";
}

TEST_F(ShowSprites, AStepRepaintsWhatMovedAndThenRunsTheCollisionPass) {
    RecordingStage stage(640, 480);
    m_live.m_pView = &stage;
    auto box = Square(0, 0, kRed);
    auto a = Square(10, 10, kRed, 10);
    auto b = Square(19, 10, kBlue, 10);
    for (auto* sprite : {box.get(), a.get(), b.get()}) {
        sprite->m_hiddenDelay = 0;
        sprite->m_phaseRate = 0;
        sprite->m_motion = MOTION_LINEAR;
        sprite->m_collisionGroup = 1;
    }
    box->m_vx = 400.0;
    a->m_vx = 20.0; // one pixel a tick toward b
    b->m_vx = -20.0;
    m_live.Add(box);
    m_live.Add(a);
    m_live.Add(b);
    int newsSteps = 0;
    EXPECT_TRUE(StepSprites(m_live, stage, [&](CSprite& head) {
        EXPECT_EQ(&head, box.get());
        ++newsSteps;
        return false;
    }));
    EXPECT_EQ(newsSteps, 1);
    EXPECT_EQ(box->m_x, 0) << "the news box is stepped by the news, not moved";
    EXPECT_EQ(a->m_x, 11);
    EXPECT_EQ(b->m_x, 18);
    EXPECT_EQ(stage.dirty,
              (std::vector<Rect>{
                  {10, 10, 20, 20}, {11, 10, 21, 20}, {19, 10, 29, 20}, {18, 10, 28, 20}}));
    EXPECT_EQ(stage.repaints, 1);
    // Centres 16 and 23 after the move, radii 5 + 5, still approaching: the velocities are
    // exchanged for the next tick.
    EXPECT_EQ(a->m_vx, -20.0);
    EXPECT_EQ(b->m_vx, 20.0);

    // A tick in which nothing changes repaints nothing and collides nothing.
    for (auto* sprite : {box.get(), a.get(), b.get()}) {
        sprite->m_vx = 0.0;
    }
    EXPECT_FALSE(StepSprites(m_live, stage));
    EXPECT_EQ(stage.repaints, 1);
}

} // namespace
} // namespace showsaver
