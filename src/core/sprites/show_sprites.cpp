#include "core/sprites/show_sprites.h"

#include "core/base/random.h"
#include "core/package/show_document.h"

#include <algorithm>
#include <climits>

namespace showsaver {
namespace {

// The design space every document position is given in.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

// A design coordinate in view pixels, computed wide: stored positions may be any int32.
int ToView(int design, int viewSize, int designSize) {
    return static_cast<int>(static_cast<std::int64_t>(design) * viewSize / designSize);
}

// A random offset in -range ... range - 1 (0 for a range of 0). Ranges too large for the
// generator's argument are narrowed to what it can take.
int RandomOffset(int range) {
    const auto span = std::clamp<std::int64_t>(2 * static_cast<std::int64_t>(range), 0, INT_MAX);
    return Random(static_cast<int>(span)) - range;
}

} // namespace

void CreateShowSprites(CSpriteList& live, const CScreenSaverDoc& document, ISpriteStage& stage,
                       bool previewMode, const Rect& primaryRect) {
    // The busy pointer covers the whole rebuild, up to the presentation.
    stage.BeginBusyCursor();
    live.DeleteAll();

    // The zoom follows the primary monitor, not the whole show rectangle.
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (!previewMode &&
        !(primaryRect.Width() == kDesignWidth && primaryRect.Height() == kDesignHeight)) {
        scaleX = primaryRect.Width() * 0.0015625; // 1 / 640
        scaleY = primaryRect.Height() * (1.0 / kDesignHeight);
    }

    const int viewWidth = stage.ShowWidth();
    const int viewHeight = stage.ShowHeight();
    for (const auto& entry : document.m_spriteList.Sprites()) {
        const auto* designed = dynamic_cast<const CAnimSprite*>(entry.get());
        if (designed == nullptr) {
            continue; // documents hold only moving sprites
        }
        std::shared_ptr<CAnimSprite> sprite = CAnimSprite::MakeLiveCopy(*designed);
        sprite->m_pDocument = &document;
        sprite->PrepareImage(scaleX, scaleY, sprite->m_phaseCount);
        sprite->m_collisionDone = 0;
        live.Add(sprite);

        int designX = sprite->m_x;
        int designY = sprite->m_y;
        if (sprite->m_randomStart != 0) {
            // x is drawn first.
            designX = Random(kDesignWidth);
            designY = Random(kDesignHeight);
        }
        sprite->SetPosition(ToView(designX, viewWidth, kDesignWidth),
                            ToView(designY, viewHeight, kDesignHeight));

        if (sprite->m_randomVelocity != 0) {
            sprite->m_vx += RandomOffset(sprite->m_velocityRangeX);
            sprite->m_vy += RandomOffset(sprite->m_velocityRangeY);
        }
        // The phase height is still the decoded picture's here (drawing refreshes it from the
        // zoomed pixels), so the bounce height is measured with the unzoomed phase.
        sprite->m_bounceHeight = viewHeight - sprite->GetRect().bottom;
    }

    stage.ComposeAll();
    stage.EndBusyCursor();
    stage.PresentAll();
}

void ComposeSprites(const CSpriteList& live, CDibKTO& frame, const Rect& clip) {
    // The tail is at the back, the head on top.
    const auto& sprites = live.Sprites();
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
        (*it)->DrawSprite(frame, clip);
    }
}

void ForgetDrawnSprites(const CSpriteList& live) {
    for (const auto& sprite : live.Sprites()) {
        sprite->ForgetDrawn();
    }
}

bool StepSprites(CSpriteList& live, ISpriteStage& stage, const NewsBoxStepper& newsStep) {
    // A step may reorder the list through its listener; the tick walks the order it began with.
    const std::vector<std::shared_ptr<CSprite>> sprites = live.Sprites();
    bool changed = false;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (i == 0 && newsStep) {
            changed |= newsStep(*sprites[i]);
        } else if (auto* sprite = dynamic_cast<CAnimSprite*>(sprites[i].get())) {
            changed |= sprite->Move(stage, true);
        }
    }
    if (changed) {
        stage.RepaintDirtyRects();
        live.CollideSprites();
    }
    return changed;
}

} // namespace showsaver
