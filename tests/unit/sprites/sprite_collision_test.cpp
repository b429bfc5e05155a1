#include "core/sprites/sprite.h"
#include "core/sprites/sprite_list.h"
#include "hosts/headless/headless_host.h"

#include <cmath>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

// A 32-bit sprite of width x height whose centre is at (cx, cy), moving at (vx, vy), in group 1.
std::shared_ptr<CAnimSprite> Ball(int width, int height, int cx, int cy, double vx, double vy) {
    auto sprite = std::make_shared<CAnimSprite>(32);
    EXPECT_TRUE(sprite->Create(width, height));
    sprite->m_frameHeight = height;
    sprite->m_x = cx - width / 2;
    sprite->m_y = cy - height / 2;
    sprite->m_vx = vx;
    sprite->m_vy = vy;
    sprite->m_collisionGroup = 1;
    return sprite;
}

class SpriteCollision : public ::testing::Test {
protected:
    headless::HeadlessHost m_host;
};

TEST_F(SpriteCollision, EqualSpritesMovingHeadOnExchangeTheirVelocities) {
    // Centres 15 apart, radii 10 + 10: they overlap and approach.
    auto a = Ball(20, 20, 100, 100, 100.0, 0.0);
    auto b = Ball(20, 20, 115, 100, -100.0, 0.0);
    a->Collide(*b, true);
    EXPECT_DOUBLE_EQ(a->m_vx, -100.0);
    EXPECT_DOUBLE_EQ(a->m_vy, 0.0);
    EXPECT_DOUBLE_EQ(b->m_vx, 100.0);
    EXPECT_DOUBLE_EQ(b->m_vy, 0.0);
    EXPECT_EQ(a->m_x, 90) << "positions are not touched";
}

TEST_F(SpriteCollision, TangentialMotionIsKept) {
    // A moves right and down, B waits to its right: the normal is the x axis, so A's x speed
    // goes to B and its y speed stays.
    auto a = Ball(20, 20, 100, 100, 100.0, 30.0);
    auto b = Ball(20, 20, 115, 100, 0.0, 0.0);
    a->Collide(*b, false);
    // The back-off (overlap 5 over closing speed 100: t = 0.05) moves A's centre to
    // (95, 98.5), so the contact normal is (20, 1.5) / c with c^2 = 402.25. A's normal part is
    // 2045 / c and its tangential part (1.5 x 100 - 20 x 30) / c = -450 / c; equal masses swap
    // the normal parts (B's is 0). So A keeps only its tangential part:
    // (-450 x 1.5, 450 x 20) / c^2, and B takes the normal part: 2045 x (20, 1.5) / c^2.
    EXPECT_NEAR(a->m_vx, -675.0 / 402.25, 1e-9);
    EXPECT_NEAR(a->m_vy, 9000.0 / 402.25, 1e-9);
    EXPECT_NEAR(b->m_vx, 40900.0 / 402.25, 1e-9);
    EXPECT_NEAR(b->m_vy, 3067.5 / 402.25, 1e-9);
    EXPECT_NEAR(a->m_vx + b->m_vx, 100.0, 1e-9) << "momentum along x is kept (equal masses)";
    EXPECT_NEAR(a->m_vy + b->m_vy, 30.0, 1e-9) << "and along y";
}

TEST_F(SpriteCollision, ABackOffOfMoreThanATickIsNotTaken) {
    // A creeps right at 2 while falling at 10; B waits 10 to its right. Overlap 10 over closing
    // speed 2 gives t = 5, more than one: t becomes 0 and the normal stays the x axis, so A's
    // normal part (2) goes to B and A keeps its tangential fall. (Backing off by 5, or by 1,
    // would tilt the normal and mix the parts.)
    auto a = Ball(20, 20, 100, 100, 2.0, 10.0);
    auto b = Ball(20, 20, 110, 100, 0.0, 0.0);
    a->Collide(*b, false);
    EXPECT_DOUBLE_EQ(a->m_vx, 0.0);
    EXPECT_DOUBLE_EQ(a->m_vy, 10.0);
    EXPECT_DOUBLE_EQ(b->m_vx, 2.0);
    EXPECT_DOUBLE_EQ(b->m_vy, 0.0);
}

TEST_F(SpriteCollision, TheRadiiComeFromTheWidthsAlone) {
    struct Case {
        const char* what;
        int width;
        int height;
        int dx;
        int dy;
        bool collide;
    };
    const Case cases[] = {
        // Centres sqrt(15^2 + 40^2) = 42.7 apart; the rectangles overlap. Tall and narrow: radii
        // 10 + 10, too far apart (the heights would give 50 + 50).
        {"tall", 20, 100, 15, 40, false},
        // Wide and flat: radii 50 + 50, close enough (the heights would give 10 + 10).
        {"wide", 100, 20, 40, 15, true},
    };
    for (const Case& c : cases) {
        auto a = Ball(c.width, c.height, 100, 100, 100.0, 0.0);
        auto b = Ball(c.width, c.height, 100 + c.dx, 100 + c.dy, 0.0, 0.0);
        a->Collide(*b, false);
        EXPECT_EQ(a->m_vx != 100.0, c.collide) << c.what;
        EXPECT_EQ(b->m_vx != 0.0, c.collide) << c.what;
    }
}

TEST_F(SpriteCollision, AnImmovableObstacleKeepsItsVelocityAndReflectsTheOther) {
    auto a = Ball(20, 20, 100, 100, 100.0, 0.0);
    auto wall = Ball(20, 20, 115, 100, 0.0, 0.0);
    wall->m_reactsToCollision = 0;
    a->Collide(*wall, true);
    // Mass 400 against 1e10: uA' = (400 x 100 - 1e10 x 100) / (1e10 + 400) = -99.999992.
    EXPECT_NEAR(a->m_vx, -100.0, 1e-4);
    EXPECT_EQ(wall->m_vx, 0.0);

    // Neither reacting: nothing happens at all.
    auto b = Ball(20, 20, 100, 100, 100.0, 0.0);
    b->m_reactsToCollision = 0;
    b->Collide(*wall, true);
    EXPECT_EQ(b->m_vx, 100.0);
}

TEST_F(SpriteCollision, ResultingSpeedsAreClampedTo500) {
    // A small sprite (10 x 10, mass 100) at -100 is caught up by a big one (30 x 30, mass 900)
    // at -400 from its right: P = -10000 - 360000; uA' = (P + 900 x -300) / 1000 = -640,
    // clamped to -500; uB' = (P - 100 x -300) / 1000 = -340.
    auto a = Ball(10, 10, 100, 100, -100.0, 0.0);
    auto b = Ball(30, 30, 115, 100, -400.0, 0.0);
    a->Collide(*b, true);
    EXPECT_EQ(a->m_vx, -500.0);
    EXPECT_DOUBLE_EQ(b->m_vx, -340.0);
}

TEST_F(SpriteCollision, SeparatingOrDistantSpritesAreLeftAlone) {
    // Overlapping but moving apart: the look-ahead sees the distance grow.
    auto a = Ball(20, 20, 100, 100, -100.0, 0.0);
    auto b = Ball(20, 20, 115, 100, 100.0, 0.0);
    a->Collide(*b, true);
    EXPECT_EQ(a->m_vx, -100.0);
    // Rectangles overlapping diagonally, but the centres (18, 18 apart: 25.5) are beyond the
    // radii from the widths (10 + 10).
    auto c = Ball(20, 20, 100, 100, 100.0, 100.0);
    auto d = Ball(20, 20, 118, 118, 0.0, 0.0);
    c->Collide(*d, true);
    EXPECT_EQ(c->m_vx, 100.0);
    EXPECT_TRUE(m_host.playedSounds.empty());
}

TEST_F(SpriteCollision, CoincidentCentresAndNoClosingSpeedGiveNoNonsense) {
    // Both at rest on the same spot: no normal to push along; they are left as they are.
    auto a = Ball(20, 20, 100, 100, 0.0, 0.0);
    auto b = Ball(20, 20, 100, 100, 0.0, 0.0);
    a->Collide(*b, true);
    EXPECT_EQ(a->m_vx, 0.0);
    EXPECT_EQ(a->m_vy, 0.0);
    EXPECT_EQ(b->m_vx, 0.0);

    // Side by side, moving together: the closing speed is 0, so there is no back-off and the
    // exchange changes nothing.
    auto c = Ball(20, 20, 100, 100, 0.0, 100.0);
    auto d = Ball(20, 20, 110, 100, 0.0, 100.0);
    c->Collide(*d, true);
    EXPECT_FALSE(std::isnan(c->m_vx));
    EXPECT_NEAR(c->m_vx, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(c->m_vy, 100.0);
    EXPECT_NEAR(d->m_vx, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(d->m_vy, 100.0);
}

TEST_F(SpriteCollision, TheHeavierSpriteSoundsOrElseTheOther) {
    struct Case {
        const char* what;
        int widthA;
        bool soundA;
        bool soundB;
        std::vector<Bytes> played;
    };
    const Bytes soundA{'R', 'I', 'F', 'A'};
    const Bytes soundB{'R', 'I', 'F', 'B'};
    const Case cases[] = {
        // A heavier (30 wide against 20) and holding a sound.
        {"A heavier with sound", 30, true, true, {soundA}},
        // A heavier without a sound: B's plays.
        {"A heavier, silent", 30, false, true, {soundB}},
        // Equal masses count as "not heavier": B's sound first.
        {"equal masses", 20, true, true, {soundB}},
        // Equal masses, B silent: A's.
        {"equal, B silent", 20, true, false, {soundA}},
        // Nobody has a sound.
        {"silence", 20, false, false, {}},
    };
    for (const Case& c : cases) {
        m_host.playedSounds.clear();
        auto a = Ball(c.widthA, 20, 100, 100, 100.0, 0.0);
        auto b = Ball(20, 20, 115, 100, -100.0, 0.0);
        if (c.soundA) {
            a->m_collisionSound = {4, soundA};
        }
        if (c.soundB) {
            b->m_collisionSound = {4, soundB};
        }
        a->Collide(*b, true);
        EXPECT_EQ(m_host.playedSounds, c.played) << c.what;
    }
}

TEST_F(SpriteCollision, OnlySpritesOfTheSameNonZeroGroupCollide) {
    struct Case {
        const char* what;
        int groupA;
        int groupB;
        bool collide;
    };
    const Case cases[] = {
        {"same group", 3, 3, true},
        {"different groups", 1, 2, false},
        {"group 0 never collides", 0, 0, false},
        {"one in group 0", 0, 1, false},
    };
    for (const Case& c : cases) {
        CSpriteList list;
        auto a = Ball(20, 20, 100, 100, 100.0, 0.0);
        auto b = Ball(20, 20, 115, 100, -100.0, 0.0);
        a->m_collisionGroup = c.groupA;
        b->m_collisionGroup = c.groupB;
        list.Add(a);
        list.Add(b);
        list.CollideSprites();
        EXPECT_EQ(a->m_vx, c.collide ? -100.0 : 100.0) << c.what;
        EXPECT_EQ(b->m_vx, c.collide ? 100.0 : -100.0) << c.what;
    }
}

TEST_F(SpriteCollision, TheEarlierSpriteOfTheListIsAInThePass) {
    // Equal masses: A is not heavier, so B's sound plays. B is the later sprite of the list.
    CSpriteList list;
    auto earlier = Ball(20, 20, 100, 100, 100.0, 0.0);
    auto later = Ball(20, 20, 115, 100, -100.0, 0.0);
    earlier->m_collisionSound = {4, Bytes{'R', 'I', 'F', 'E'}};
    later->m_collisionSound = {4, Bytes{'R', 'I', 'F', 'L'}};
    list.Add(earlier);
    list.Add(later);
    list.CollideSprites();
    EXPECT_EQ(m_host.playedSounds, std::vector<Bytes>{later->m_collisionSound.data});
}

TEST_F(SpriteCollision, APairThatStillMeetsAfterTheExchangeIsNotHandledAgainInThePass) {
    // Both fast to the right, A catching up: the exchange gives 700 and 900, both clamped to
    // 500, so the pair does not separate. Handled a second time it would sound again.
    CSpriteList list;
    auto a = Ball(20, 20, 100, 100, 900.0, 0.0);
    auto b = Ball(20, 20, 115, 100, 700.0, 0.0);
    b->m_collisionSound = {4, Bytes{'R', 'I', 'F', 'B'}};
    list.Add(a);
    list.Add(b);
    list.CollideSprites();
    EXPECT_EQ(a->m_vx, 500.0);
    EXPECT_EQ(b->m_vx, 500.0);
    EXPECT_EQ(m_host.playedSounds.size(), 1u);
}

TEST_F(SpriteCollision, EachPairIsHandledOncePerPass) {
    // Were the pair handled twice, the second exchange would give the velocities back.
    CSpriteList list;
    auto a = Ball(20, 20, 100, 100, 100.0, 0.0);
    auto b = Ball(20, 20, 115, 100, -100.0, 0.0);
    list.Add(a);
    list.Add(b);
    list.CollideSprites();
    EXPECT_EQ(a->m_vx, -100.0);
    EXPECT_EQ(b->m_vx, 100.0);
    EXPECT_EQ(a->m_collisionDone, 1);
}

} // namespace
} // namespace showsaver
