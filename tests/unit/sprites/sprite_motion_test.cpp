#include "core/base/random.h"
#include "core/imaging/sprite_prepare.h"
#include "core/sprites/sprite.h"
#include "core/sprites/sprite_list.h"
#include "hosts/headless/headless_host.h"
#include "sprite_test_support.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::RecordingStage;
using testing::SetPixel32;

// A 32-bit live sprite of width x height per phase with its top-left corner at (x, y), which
// moves on its own (no hidden wait) and whose phases stay out of the way unless a test sets
// them.
std::shared_ptr<CAnimSprite> MakeSprite(int width, int height, int x, int y, int phases = 1) {
    auto sprite = std::make_shared<CAnimSprite>(32);
    EXPECT_TRUE(sprite->Create(width, height * phases));
    sprite->m_frameHeight = height;
    sprite->m_phaseCount = phases;
    sprite->m_x = x;
    sprite->m_y = y;
    sprite->m_hiddenDelay = 0;
    sprite->m_phaseRate = 0;
    return sprite;
}

EmbeddedBlock SoundBlock(std::uint8_t tag) {
    return {4, Bytes{'R', 'I', 'F', tag}};
}

class SpriteMotion : public ::testing::Test {
protected:
    headless::HeadlessHost m_host;
    RecordingStage m_stage{640, 480};
};

// m_x after each of ticks moves.
std::vector<int> XAfterTicks(CAnimSprite& sprite, const ISpriteStage& stage, std::size_t ticks) {
    std::vector<int> xs;
    for (std::size_t tick = 0; tick < ticks; ++tick) {
        (void)sprite.Move(stage, true);
        xs.push_back(sprite.m_x);
    }
    return xs;
}

struct AxisCase {
    const char* what;
    double vx;
    std::vector<int> expectedX; // m_x after each tick, from 100
};

TEST_F(SpriteMotion, LinearStepsAccumulateTwentiethsAndTruncateTowardZero) {
    const AxisCase cases[] = {
        // 10 px/s: half a pixel per tick, so one pixel every second tick.
        {"vx 10", 10.0, {100, 101, 101, 102}},
        // The same to the left: the accumulator goes negative and steps at -20.
        {"vx -10", -10.0, {100, 99, 99, 98}},
        // The per-tick increment truncates to 0: the sprite never moves.
        {"vx 0.5", 0.5, {100, 100, 100, 100}},
        // -30/20 steps -1 with remainder -10 (not -2 with +10): the dividend keeps its sign.
        {"vx -30", -30.0, {99, 97, 96, 94}},
        // 45: steps of 2, 2, 2 and then 3 as the remainders 5, 10, 15 add up.
        {"vx 45", 45.0, {102, 104, 106, 109}},
    };
    for (const AxisCase& c : cases) {
        auto sprite = MakeSprite(10, 10, 100, 100);
        sprite->m_motion = MOTION_LINEAR;
        sprite->m_edgeMode = EDGE_BOUNCE;
        sprite->m_vx = c.vx;
        EXPECT_EQ(XAfterTicks(*sprite, m_stage, c.expectedX.size()), c.expectedX) << c.what;
        EXPECT_EQ(sprite->m_y, 100) << c.what;
    }
}

TEST_F(SpriteMotion, TheVerticalAxisStepsLikeTheHorizontalOne) {
    auto sprite = MakeSprite(10, 10, 100, 100);
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_vy = -10.0;
    EXPECT_FALSE(sprite->Move(m_stage, true)) << "no step, no phase change: nothing to repaint";
    EXPECT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_y, 99);
    EXPECT_EQ(sprite->m_accY, 0);
}

TEST_F(SpriteMotion, MovingReportsTheOldAndTheNewRectangle) {
    CSpriteList list;
    list.m_pView = &m_stage;
    auto sprite = MakeSprite(10, 8, 100, 50);
    sprite->m_hotspotX = 50; // the hot spot is the middle: the left edge is 5 pixels before it
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_vx = 40.0; // two pixels a tick
    list.Add(sprite);
    ASSERT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_x, 102);
    EXPECT_EQ(m_stage.dirty, (std::vector<Rect>{{95, 50, 105, 58}, {97, 50, 107, 58}}));
}

struct WrapCase {
    const char* what;
    int startX;
    double vx;
    std::vector<int> expectedX;
};

TEST_F(SpriteMotion, WrappingWaitsUntilTheSpriteHasLeftTheView) {
    const WrapCase cases[] = {
        // 20 px a tick to the right in a 640 view: at 640 it is just out of sight, and only past
        // it does it come back at -width.
        {"rightward", 620, 400.0, {640, -10, 10}},
        // To the left the sprite must pass -width (-10) before it reappears at W.
        {"leftward", 10, -400.0, {-10, 640, 620}},
    };
    for (const WrapCase& c : cases) {
        auto sprite = MakeSprite(10, 10, c.startX, 100);
        sprite->m_motion = MOTION_LINEAR;
        sprite->m_edgeMode = EDGE_WRAP;
        sprite->m_vx = c.vx;
        EXPECT_EQ(XAfterTicks(*sprite, m_stage, c.expectedX.size()), c.expectedX) << c.what;
    }
}

TEST_F(SpriteMotion, AWrapWithPauseHidesTheSpriteUntilTheDrawMatchesItsDelay) {
    auto sprite = MakeSprite(10, 10, 660, 100);
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_edgeMode = EDGE_WRAP_PAUSE;
    sprite->m_vx = 400.0;
    // The generator's first values for seed 1 are 41, 18467, 6334.
    SeedRandom(1);
    ASSERT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_x, -10);
    EXPECT_EQ(sprite->m_hiddenDelay, 41) << "random(500) after the wrap";

    // 18467 mod 500 = 467 is not 41: the sprite waits, and not even its phases run.
    sprite->m_phaseRate = 15;
    const int phaseTicks = sprite->m_phaseTicks;
    EXPECT_FALSE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_x, -10);
    EXPECT_EQ(sprite->m_phaseTicks, phaseTicks);

    // A draw equal to the delay ends the wait and the sprite moves in the same tick.
    SeedRandom(1);
    EXPECT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_hiddenDelay, 0);
    EXPECT_EQ(sprite->m_x, 10);
}

TEST_F(SpriteMotion, AWrapWithPauseWhoseDrawIsZeroStillWaits) {
    auto sprite = MakeSprite(10, 10, 660, 100);
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_edgeMode = EDGE_WRAP_PAUSE;
    sprite->m_vx = 400.0;
    // Seed 754: the state becomes 754 x 214013 + 2531011 = 163896813, whose bits 16 to 30 give
    // 2500, and 2500 mod 500 = 0. A delay of 0 would mean "moving", so it becomes 1.
    SeedRandom(754);
    ASSERT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_x, -10);
    EXPECT_EQ(sprite->m_hiddenDelay, 1);
}

TEST_F(SpriteMotion, AWaitOtherThanWrapWithPauseNeverHoldsTheSpriteBack) {
    auto sprite = MakeSprite(10, 10, 100, 100);
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_edgeMode = EDGE_WRAP;
    sprite->m_hiddenDelay = 123;
    sprite->m_vx = 20.0;
    EXPECT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_x, 101);
}

struct BounceCase {
    const char* what;
    int startX;
    double vx;
    int expectedX;
    double expectedVx;
    bool sound;
};

TEST_F(SpriteMotion, EdgeBounceReversesOnlyTowardTheEdgeReached) {
    const BounceCase cases[] = {
        // Reaches the left edge moving left: reversed, and not clamped back into the view.
        {"left edge, moving left", 10, -400.0, -10, 400.0, true},
        // Exactly 0 counts as reaching the left edge.
        {"left edge exactly", 1, -20.0, 0, 20.0, true},
        // Left of the edge but moving right: it is on its way back, nothing is reversed.
        {"left of the edge, moving right", -30, 400.0, -10, 400.0, false},
        // Passes W - width (630) moving right.
        {"right edge, moving right", 620, 400.0, 640, -400.0, true},
        // Exactly W - width is still inside.
        {"right edge exactly", 629, 20.0, 630, 20.0, false},
        // Beyond the right edge moving left: on its way back.
        {"beyond the right edge, moving left", 660, -400.0, 640, -400.0, false},
    };
    for (const BounceCase& c : cases) {
        m_host.playedSounds.clear();
        auto sprite = MakeSprite(10, 10, c.startX, 100);
        sprite->m_motion = MOTION_LINEAR;
        sprite->m_edgeMode = EDGE_BOUNCE;
        sprite->m_hedgeSound = SoundBlock('H');
        sprite->m_vedgeSound = SoundBlock('V');
        sprite->m_vx = c.vx;
        ASSERT_TRUE(sprite->Move(m_stage, true)) << c.what;
        EXPECT_EQ(sprite->m_x, c.expectedX) << c.what;
        EXPECT_EQ(sprite->m_vx, c.expectedVx) << c.what;
        EXPECT_EQ(m_host.playedSounds,
                  c.sound ? std::vector<Bytes>{SoundBlock('H').data} : std::vector<Bytes>{})
            << c.what;
    }
}

TEST_F(SpriteMotion, TheTopAndBottomEdgesPlayTheVerticalEdgesOwnSound) {
    struct Case {
        const char* what;
        int startY;
        double vy;
        int expectedY;
    };
    const Case cases[] = {
        // Reaches the top moving up: 10 - 20 = -10.
        {"top edge", 10, -400.0, -10},
        // Passes H - height (470) moving down.
        {"bottom edge", 460, 400.0, 480},
    };
    for (const Case& c : cases) {
        m_host.playedSounds.clear();
        auto sprite = MakeSprite(10, 10, 100, c.startY);
        sprite->m_motion = MOTION_LINEAR;
        sprite->m_edgeMode = EDGE_BOUNCE;
        sprite->m_hedgeSound = SoundBlock('H');
        sprite->m_vedgeSound = SoundBlock('V');
        sprite->m_vy = c.vy;
        ASSERT_TRUE(sprite->Move(m_stage, true)) << c.what;
        EXPECT_EQ(sprite->m_y, c.expectedY) << c.what;
        EXPECT_EQ(sprite->m_vy, -c.vy) << c.what;
        EXPECT_EQ(m_host.playedSounds, std::vector<Bytes>{SoundBlock('V').data}) << c.what;
    }
}

TEST_F(SpriteMotion, EdgeSoundsPlayOnlyWhenAsked) {
    auto sprite = MakeSprite(10, 10, 10, 100);
    sprite->m_motion = MOTION_LINEAR;
    sprite->m_edgeMode = EDGE_BOUNCE;
    sprite->m_hedgeSound = SoundBlock('H');
    sprite->m_vx = -400.0;
    ASSERT_TRUE(sprite->Move(m_stage, false));
    EXPECT_EQ(sprite->m_vx, 400.0);
    EXPECT_TRUE(m_host.playedSounds.empty());
}

TEST_F(SpriteMotion, ABouncingSpriteWithoutVerticalSpeedHopsAtOneDegreePerSecond) {
    auto sprite = MakeSprite(10, 20, 100, 300);
    sprite->m_motion = MOTION_BOUNCE;
    sprite->m_bounceHeight = 100;
    for (int tick = 1; tick <= 19; ++tick) {
        EXPECT_FALSE(sprite->Move(m_stage, true)) << "tick " << tick;
    }
    EXPECT_EQ(sprite->m_vy, 1.0) << "the speed of 0 is replaced and kept";
    EXPECT_EQ(sprite->m_bounceAngle, 90);
    EXPECT_EQ(sprite->m_y, 300);

    // Tick 20 reaches 91 degrees: sin(91 x 6.2832 / 360) = 0.999848, so the wave is 99.9849
    // and the top is 480 - 20 - 99.9849 = 360.015, truncated to 360.
    EXPECT_TRUE(sprite->Move(m_stage, true));
    EXPECT_EQ(sprite->m_bounceAngle, 91);
    EXPECT_EQ(sprite->m_y, 360);
}

TEST_F(SpriteMotion, ABouncingSpriteSoundsAtEachFloorContact) {
    auto sprite = MakeSprite(10, 20, 100, 360);
    sprite->m_motion = MOTION_BOUNCE;
    sprite->m_bounceHeight = 100;
    sprite->m_vedgeSound = SoundBlock('V');
    sprite->m_vy = 1800.0; // 90 degrees a tick
    // Angles 180, 270, 0, 90, 180. The wave at 180 is just below zero (6.2832 is a little more
    // than 2 pi): sin = -0.0000073, wave = -0.00063. The first wave only primes m_lastWave, so
    // the contacts are the sign changes at 0 (tick 3) and at 180 (tick 5).
    const std::vector<int> expectedTops = {459, 360, 459, 359, 459};
    const std::vector<std::size_t> expectedSounds = {0, 0, 1, 1, 2};
    for (std::size_t tick = 0; tick < expectedTops.size(); ++tick) {
        ASSERT_TRUE(sprite->Move(m_stage, true));
        EXPECT_EQ(sprite->m_y, expectedTops[tick]) << "tick " << tick + 1;
        EXPECT_EQ(m_host.playedSounds.size(), expectedSounds[tick]) << "tick " << tick + 1;
    }
}

TEST_F(SpriteMotion, ABouncingSpriteTouchesTheFloorSilentlyWithoutSounds) {
    // The same hops as above, moved without sounds: the floor contacts at ticks 3 and 5 stay
    // silent.
    auto sprite = MakeSprite(10, 20, 100, 360);
    sprite->m_motion = MOTION_BOUNCE;
    sprite->m_bounceHeight = 100;
    sprite->m_vedgeSound = SoundBlock('V');
    sprite->m_vy = 1800.0;
    for (int tick = 1; tick <= 5; ++tick) {
        ASSERT_TRUE(sprite->Move(m_stage, false));
    }
    EXPECT_EQ(sprite->m_y, 459) << "the sprite did hop";
    EXPECT_TRUE(m_host.playedSounds.empty());
}

// The ticks (1-based) at which the phase changed, over the given number of ticks.
std::vector<int> PhaseChanges(CAnimSprite& sprite, const ISpriteStage& stage, int ticks) {
    std::vector<int> changes;
    for (int tick = 1; tick <= ticks; ++tick) {
        const int before = sprite.m_phase;
        (void)sprite.Move(stage, true);
        if (sprite.m_phase != before) {
            changes.push_back(tick);
        }
    }
    return changes;
}

TEST_F(SpriteMotion, PhaseDurationsAreScaledByTheRate) {
    struct Case {
        const char* what;
        int rate;
        std::vector<int> changes;
    };
    const Case cases[] = {
        // Rate 15: phase 0 lasts 100 ms (2 ticks), phases 1 and 2 400 ms (8 ticks); the last
        // duration serves every later phase.
        {"rate 15", 15, {2, 10, 18, 20}},
        // Rate 30 halves them: 50 ms (1 tick) and 200 ms (4 ticks).
        {"rate 30", 30, {1, 5, 9, 10, 14, 18, 19}},
    };
    for (const Case& c : cases) {
        auto sprite = MakeSprite(4, 4, 100, 100, 3);
        sprite->m_phaseDurations = {100, 400};
        sprite->m_phaseRate = c.rate;
        EXPECT_EQ(PhaseChanges(*sprite, m_stage, 20), c.changes) << c.what;
    }
}

TEST_F(SpriteMotion, WithoutDurationsAPhaseLasts3000OverTheRate) {
    auto sprite = MakeSprite(4, 4, 100, 100, 2);
    sprite->m_phaseDurations = {100, 400}; // 2 phases: the durations apply
    sprite->m_phaseRate = 15;
    EXPECT_EQ(PhaseChanges(*sprite, m_stage, 10), (std::vector<int>{2, 10}));

    auto plain = MakeSprite(4, 4, 100, 100, 2);
    plain->m_phaseRate = 15; // 200 ms: every 4 ticks
    EXPECT_EQ(PhaseChanges(*plain, m_stage, 12), (std::vector<int>{4, 8, 12}));
}

TEST_F(SpriteMotion, ASinglePhaseSpriteStillAsksForARepaintOncePerPeriod) {
    CSpriteList list;
    list.m_pView = &m_stage;
    auto sprite = MakeSprite(4, 4, 100, 100);
    sprite->m_phaseDurations = {100}; // ignored with one phase
    sprite->m_phaseRate = 30;         // 3000 / 30 = 100 ms: every second tick
    list.Add(sprite);
    std::vector<bool> repaint;
    for (int tick = 0; tick < 4; ++tick) {
        repaint.push_back(sprite->Move(m_stage, true));
    }
    EXPECT_EQ(repaint, (std::vector<bool>{false, true, false, true}));
    const Rect place{100, 100, 104, 104};
    EXPECT_EQ(m_stage.dirty, (std::vector<Rect>{place, place, place, place}))
        << "the unchanged rectangle, reported as a move, twice";
    EXPECT_EQ(sprite->m_phase, 0);
}

// When its period ends, a still single-phase sprite is repainted only while the frame does not
// already hold it whole, drawn as it would be drawn now; the step still reports the change, so
// the collision pass runs as before.
TEST_F(SpriteMotion, AStillSpriteIsRepaintedOnlyWhileTheFrameDoesNotShowItAsItIs) {
    struct Case {
        const char* what;
        int x;
        std::function<void(CAnimSprite&, CDibKTO&)> before;
        bool repainted;
    };
    const auto drawWhole = [](CAnimSprite& sprite, CDibKTO& frame) {
        sprite.DrawSprite(frame, frame.GetRect());
    };
    const Case cases[] = {
        {"never drawn", 100, [](CAnimSprite&, CDibKTO&) {}, true},
        {"drawn whole", 100, drawWhole, false},
        {"drawn whole as far as the frame reaches", 638, drawWhole, false},
        {"drawn in part", 100,
         [](CAnimSprite& sprite, CDibKTO& frame) {
             sprite.DrawSprite(frame, Rect{100, 100, 102, 104});
         },
         true},
        {"drawn whole, then given another opacity", 100,
         [&](CAnimSprite& sprite, CDibKTO& frame) {
             drawWhole(sprite, frame);
             sprite.m_opacity = 50;
         },
         true},
        {"drawn whole, then composed over without the sprites", 100,
         [&](CAnimSprite& sprite, CDibKTO& frame) {
             drawWhole(sprite, frame);
             sprite.ForgetDrawn();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSpriteList list;
        list.m_pView = &m_stage;
        auto sprite = MakeSprite(4, 4, c.x, 100);
        sprite->m_phaseRate = 30; // 3000 / 30 = 100 ms: every second tick
        list.Add(sprite);
        CDibKTO frame(32);
        ASSERT_TRUE(frame.Create(640, 480));
        c.before(*sprite, frame);
        m_stage.dirty.clear();
        EXPECT_FALSE(sprite->Move(m_stage, true));
        EXPECT_TRUE(sprite->Move(m_stage, true));
        const Rect place{c.x, 100, c.x + 4, 104};
        const std::vector<Rect> expected =
            c.repainted ? std::vector<Rect>{place, place} : std::vector<Rect>{};
        EXPECT_EQ(m_stage.dirty, expected);
        EXPECT_EQ(sprite->m_x, c.x);
    }
}

TEST_F(SpriteMotion, APhaseRateOfZeroHoldsThePhaseInsteadOfDividingByZero) {
    auto sprite = MakeSprite(4, 4, 100, 100, 3);
    sprite->m_phaseRate = 0;
    EXPECT_TRUE(PhaseChanges(*sprite, m_stage, 10).empty());
    sprite->m_phaseDurations = {100, 400};
    EXPECT_TRUE(PhaseChanges(*sprite, m_stage, 10).empty());
}

TEST_F(SpriteMotion, SetPhaseRefusesPhasesOutsideTheStripAndTheCurrentOne) {
    CSpriteList list;
    list.m_pView = &m_stage;
    auto sprite = MakeSprite(4, 4, 10, 20, 3);
    list.Add(sprite);
    EXPECT_FALSE(sprite->SetPhase(0)) << "already shown";
    EXPECT_FALSE(sprite->SetPhase(3));
    EXPECT_FALSE(sprite->SetPhase(-1));
    EXPECT_TRUE(m_stage.dirty.empty());
    EXPECT_TRUE(sprite->SetPhase(2));
    EXPECT_EQ(sprite->m_phase, 2);
    EXPECT_EQ(m_stage.dirty, (std::vector<Rect>{{10, 20, 14, 24}}));
}

TEST_F(SpriteMotion, PlacementFollowsTheHotSpotAndThePhaseHeight) {
    auto sprite = MakeSprite(10, 7, 100, 50, 3);
    sprite->m_hotspotX = 55; // 10 x 55 / 100 = 5.5, truncated to 5
    sprite->m_hotspotY = 50; // 7 x 50 / 100 = 3.5, truncated to 3
    EXPECT_EQ(sprite->GetLeft(), 95);
    EXPECT_EQ(sprite->GetTop(), 47);
    EXPECT_EQ(sprite->GetHeight(), 7);
    EXPECT_EQ(sprite->GetRect(), (Rect{95, 47, 105, 54}));

    CSpriteList list;
    list.m_pView = &m_stage;
    list.Add(sprite);
    sprite->SetPosition(200, 100);
    EXPECT_EQ(m_stage.dirty, (std::vector<Rect>{{95, 47, 105, 54}, {195, 97, 205, 104}}));
}

TEST_F(SpriteMotion, SetZReordersOnlyOnAChange) {
    CSpriteList list;
    auto a = MakeSprite(4, 4, 0, 0);
    auto b = MakeSprite(4, 4, 0, 0);
    list.Add(a);
    list.Add(b);
    a->SetZ(50); // the default: no change
    EXPECT_EQ(list.Sprites().front(), a);
    a->SetZ(60);
    EXPECT_EQ(a->GetZ(), 60);
    EXPECT_EQ(list.Sprites().back(), a) << "a changed depth sends the sprite to the tail";
}

TEST_F(SpriteMotion, SetPhaseCountSplitsTheDecodedPicture) {
    CAnimSprite sprite(32);
    sprite.m_picture.SetDib(DibCreate(4, 9, 24));
    sprite.OnImageLoaded();
    EXPECT_EQ(sprite.m_frameHeight, 9);
    EXPECT_EQ(sprite.m_phaseCount, 1);
    EXPECT_FALSE(sprite.SetPhaseCount(0));
    EXPECT_FALSE(sprite.SetPhaseCount(10)) << "a phase would have no row";
    EXPECT_TRUE(sprite.SetPhaseCount(4));
    EXPECT_EQ(sprite.m_frameHeight, 2);
    EXPECT_EQ(sprite.m_phaseCount, 4);
}

TEST_F(SpriteMotion, HitTestFindsOnlyOpaquePixels) {
    auto sprite = MakeSprite(2, 2, 0, 0, 2);
    // Phase 1 (rows 2 and 3 from the top) has a transparent pixel at (1, 0) of the phase.
    SetPixel32(*sprite, 1, 2, kSpriteKey32);
    sprite->m_phase = 1;
    EXPECT_TRUE(sprite->HitTest(0, 0));
    EXPECT_FALSE(sprite->HitTest(1, 0));
    EXPECT_FALSE(sprite->HitTest(2, 0)) << "outside the picture";
    sprite->m_phase = 0;
    EXPECT_TRUE(sprite->HitTest(1, 0));

    // With a mask: above 128 is a hit, or anything when a matte is on. The mask's rows run
    // bottom-up: the top row of the 2 x 4 block is its last.
    sprite->m_pAlphaMask = {255, 255, 255, 255, 255, 255, 0, 200};
    EXPECT_FALSE(sprite->HitTest(0, 0));
    EXPECT_TRUE(sprite->HitTest(1, 0));
    sprite->m_matte = 1;
    EXPECT_TRUE(sprite->HitTest(0, 0));
}

} // namespace
} // namespace showsaver
