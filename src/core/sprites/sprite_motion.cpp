// The per-tick motion of a live sprite, its phase animation and the collision response.

#include "core/base/random.h"
#include "core/sprites/sprite.h"
#include "core/sprites/sprite_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace showsaver {
namespace {

constexpr int kTickMilliseconds = 50;
// Phase durations are stored for the base rate 15; one phase lasts 3000 / rate milliseconds
// when there are none.
constexpr int kBaseRate = 15;
constexpr int kDefaultPhasePeriod = 3000;
// Accumulators count twentieths of a pixel: the velocities are per second, at 20 ticks a second.
constexpr int kSubSteps = 20;
constexpr int kFullCircle = 360;
// The bounce's angle-to-radians factor is this rounded value, not 2π, and a tiny offset keeps
// the wave away from zero except at a real floor contact.
constexpr double kBounceTwoPi = 6.2832;
constexpr double kWaveOffset = 0.0001;
// Collisions look this far ahead (seconds of motion) to tell approaching from separating.
constexpr double kLookAhead = 0.1;
// The mass of a sprite that does not react: large enough that the other's is negligible.
constexpr double kImmovableMass = 1e10;
constexpr double kSpeedLimit = 500.0;

// A velocity truncated toward zero to a whole number; stored velocities beyond the int range
// (a designed one plus a random offset) saturate instead of overflowing.
int TruncateSpeed(double value) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

struct Vector2 {
    double x = 0.0;
    double y = 0.0;
};

double Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

double SquaredDistance(Vector2 a, Vector2 b) {
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}

} // namespace

bool CAnimSprite::Move(const ISpriteStage& view, bool withSounds) {
    const int viewWidth = view.ShowWidth();
    const int viewHeight = view.ShowHeight();
    const int width = GetWidth();
    const int height = GetHeight();
    const int offX = m_x - GetLeft();
    const int offY = m_y - GetTop();
    int newLeft = GetLeft();
    int newTop = GetTop();
    bool moved = false;

    if (m_edgeMode == EDGE_WRAP_PAUSE && m_hiddenDelay != 0) {
        // Each tick ends the wait with a chance of 1 in 500.
        if (Random(kHiddenDelayRange) == m_hiddenDelay) {
            m_hiddenDelay = 0;
        }
        if (m_hiddenDelay != 0) {
            return false;
        }
    }

    switch (m_motion) {
    case MOTION_LINEAR:
        moved |=
            StepAxis(m_vx, m_accX, GetLeft(), width, viewWidth, SOUND_HEDGE, withSounds, newLeft);
        moved |=
            StepAxis(m_vy, m_accY, GetTop(), height, viewHeight, SOUND_VEDGE, withSounds, newTop);
        break;
    case MOTION_BOUNCE:
        moved |=
            StepAxis(m_vx, m_accX, GetLeft(), width, viewWidth, SOUND_HEDGE, withSounds, newLeft);
        moved |= StepBounce(viewHeight, height, withSounds, newTop);
        break;
    default:
        break;
    }

    moved |= StepPhase();

    if (!moved) {
        return false;
    }
    // Reported even when the position stayed, so that a new phase is drawn. A sprite that stays
    // where it is, as the frame already shows it, needs no repaint.
    const int x = newLeft + offX;
    const int y = newTop + offY;
    if (x == m_x && y == m_y && IsDrawnAsIs()) {
        return true;
    }
    SetPosition(x, y);
    return true;
}

bool CAnimSprite::StepAxis(double& velocity, std::int32_t& accumulator, int start, int size,
                           int limit, int sound, bool withSounds, int& newStart) {
    if (velocity == 0.0) {
        return false;
    }
    // Integer division and remainder truncate toward zero and keep the dividend's sign, so a
    // leftward sprite accumulates negative twentieths exactly as a rightward one positive.
    accumulator += TruncateSpeed(velocity);
    const int steps = accumulator / kSubSteps;
    if (steps == 0) {
        return false;
    }
    newStart = start + steps;
    accumulator %= kSubSteps;

    if (m_edgeMode == EDGE_BOUNCE) {
        // Not clamped: the sprite comes back from slightly beyond the edge on the next ticks.
        if ((newStart <= 0 && velocity < 0) || (newStart > limit - size && velocity > 0)) {
            if (withSounds) {
                PlaySpriteSound(sound);
            }
            velocity = -velocity;
        }
        return true;
    }
    // Wrapping waits until the sprite has left the view completely.
    bool wrapped = false;
    if (velocity > 0 && newStart > limit) {
        newStart = -size;
        wrapped = true;
    }
    if (velocity < 0 && newStart < -size) {
        newStart = limit;
        wrapped = true;
    }
    if (wrapped && m_edgeMode == EDGE_WRAP_PAUSE) {
        // A wait of 0 would mean "moving"; the sprite must wait at least one tick.
        m_hiddenDelay = Random(kHiddenDelayRange);
        if (m_hiddenDelay == 0) {
            m_hiddenDelay = 1;
        }
    }
    return true;
}

bool CAnimSprite::StepBounce(int viewHeight, int height, bool withSounds, int& newTop) {
    // A bouncing sprite designed without a vertical speed hops at one degree per second.
    if (m_vy == 0.0) {
        m_vy = 1.0;
    }
    m_accY += TruncateSpeed(m_vy);
    const int steps = m_accY / kSubSteps;
    if (steps == 0) {
        return false;
    }
    m_accY %= kSubSteps;
    m_bounceAngle = (m_bounceAngle + steps) % kFullCircle;

    const double wave =
        std::sin(m_bounceAngle * kBounceTwoPi * (1.0 / kFullCircle)) * m_bounceHeight + kWaveOffset;
    if (m_lastWave == 0.0) {
        m_lastWave = wave;
    }
    // A change of sign (or a zero) is a floor contact.
    if (!(wave * m_lastWave > 0.0) && withSounds) {
        PlaySpriteSound(SOUND_VEDGE);
    }
    m_lastWave = wave;
    newTop = static_cast<int>((viewHeight - height) - std::fabs(wave));
    return true;
}

bool CAnimSprite::StepPhase() {
    m_phaseTicks += 1;
    // A rate of 0 would divide by zero: such a sprite's phases stand still and it asks for no
    // repaint of its own.
    if (m_phaseRate == 0) {
        return false;
    }
    int limit = 0;
    if (!m_phaseDurations.empty() && GetPhaseCount() > 1) {
        const auto last = static_cast<int>(m_phaseDurations.size()) - 1;
        const int index = std::clamp(GetPhase(), 0, last);
        limit = m_phaseDurations[static_cast<std::size_t>(index)] * kBaseRate / m_phaseRate;
    } else {
        limit = kDefaultPhasePeriod / m_phaseRate;
    }
    if (static_cast<std::int64_t>(m_phaseTicks) * kTickMilliseconds < limit) {
        return false;
    }
    m_phaseTicks = 0;
    if (GetPhaseCount() > 1) {
        (void)SetPhase((GetPhase() + 1) % GetPhaseCount());
    }
    return true;
}

void CAnimSprite::Collide(CAnimSprite& other, bool withSounds) {
    const Rect rectA = GetRect();
    const Rect rectB = other.GetRect();
    if (Intersect(rectA, rectB).IsEmpty()) {
        return;
    }
    const bool reactsA = m_reactsToCollision != 0;
    const bool reactsB = other.m_reactsToCollision != 0;
    if (!reactsA && !reactsB) {
        return;
    }
    const double wA = rectA.Width();
    const double hA = rectA.Height();
    const double wB = rectB.Width();
    const double hB = rectB.Height();
    Vector2 cA{rectA.left + wA * 0.5, rectA.top + hA * 0.5};
    Vector2 cB{rectB.left + wB * 0.5, rectB.top + hB * 0.5};
    const Vector2 vA{m_vx, m_vy};
    const Vector2 vB{other.m_vx, other.m_vy};

    const Vector2 pA{cA.x + kLookAhead * vA.x, cA.y + kLookAhead * vA.y};
    const Vector2 pB{cB.x + kLookAhead * vB.x, cB.y + kLookAhead * vB.y};
    if (SquaredDistance(cA, cB) < SquaredDistance(pA, pB)) {
        return; // already separating
    }

    const double d = std::sqrt(SquaredDistance(cA, cB));
    // Only the widths make the radii; the heights play no part.
    const int radiusA = rectA.Width() / 2;
    const int radiusB = rectB.Width() / 2;
    if (d >= radiusA + radiusB) {
        return;
    }
    // Coincident centres give no direction to push along. The look-ahead lets them through only
    // when neither moves relative to the other, so the pair is left alone, as a separating
    // pair is.
    if (d == 0.0) {
        return;
    }

    const double massA = reactsA ? hA * wA : kImmovableMass;
    const double massB = reactsB ? hB * wB : kImmovableMass;
    const double totalMass = massA + massB;

    // Back off to the moment of contact, on local copies of the centres.
    const Vector2 n{(cB.x - cA.x) / d, (cB.y - cA.y) / d};
    const double overlap = (radiusA + radiusB) - d;
    const double closingSpeed = Dot(n, vA) - Dot(n, vB);
    // Without a closing speed there is no moment of contact to go back to: no back-off, as for
    // a back-off longer than a second.
    double t = closingSpeed != 0.0 ? overlap / closingSpeed : 0.0;
    if (t > 1.0) {
        t = 0.0;
    }
    cA = {cA.x - t * vA.x, cA.y - t * vA.y};
    cB = {cB.x - t * vB.x, cB.y - t * vB.y};

    const double contact = std::sqrt(SquaredDistance(cA, cB));
    // Backing off onto one point leaves no normal either; the pair is left alone.
    if (contact == 0.0) {
        return;
    }
    const Vector2 normal{(cB.x - cA.x) / contact, (cB.y - cA.y) / contact};

    // Normal and tangential parts; the exchange is a one-dimensional elastic collision along
    // the normal, the tangential parts stay.
    const double uA = Dot(normal, vA);
    const double uB = Dot(normal, vB);
    const double tangentA = normal.y * vA.x - normal.x * vA.y;
    const double tangentB = normal.y * vB.x - normal.x * vB.y;
    const double momentum = uA * massA + uB * massB;
    const double newUA = (momentum + massB * (uB - uA)) / totalMass;
    const double newUB = (momentum - massA * (uB - uA)) / totalMass;

    const auto limit = [](double value) { return std::clamp(value, -kSpeedLimit, kSpeedLimit); };
    if (reactsA) {
        m_vx = limit(tangentA * normal.y + newUA * normal.x);
        m_vy = limit(newUA * normal.y - tangentA * normal.x);
    }
    if (reactsB) {
        other.m_vx = limit(tangentB * normal.y + newUB * normal.x);
        other.m_vy = limit(newUB * normal.y - tangentB * normal.x);
    }

    if (withSounds) {
        // The heavier sprite's sound, or the other's when it has none.
        CAnimSprite& first = massA > massB ? *this : other;
        CAnimSprite& second = massA > massB ? other : *this;
        (first.m_collisionSound.IsPresent() ? first : second).PlaySpriteSound(SOUND_COLLISION);
    }
}

void CSpriteList::CollideSprites() {
    std::vector<CAnimSprite*> sprites;
    for (const auto& sprite : m_sprites) {
        if (auto* anim = dynamic_cast<CAnimSprite*>(sprite.get())) {
            anim->m_collisionDone = 0;
            sprites.push_back(anim);
        }
    }
    // Each pair of a group is handled once, with the earlier sprite of the list as A.
    for (CAnimSprite* a : sprites) {
        if (a->m_collisionGroup == 0) {
            continue;
        }
        for (CAnimSprite* b : sprites) {
            if (b->m_collisionGroup != 0 && a->m_collisionDone == 0 && b->m_collisionDone == 0 &&
                a != b && a->m_collisionGroup == b->m_collisionGroup) {
                a->Collide(*b, true);
            }
        }
        a->m_collisionDone = 1;
    }
}

} // namespace showsaver
