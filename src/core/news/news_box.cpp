#include "core/news/news_box.h"

#include "core/base/text.h"
#include "core/imaging/bmp_file.h"
#include "core/imaging/png_file.h"
#include "core/imaging/sprite_prepare.h"
#include "core/saver/saver_app.h"
#include "core/sprites/sprite.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <algorithm>
#include <array>

namespace showsaver {

namespace {

constexpr std::uint8_t kRssBoxPng[] = {
#include "core/news/rss_box_picture.inc"
};

// The shared fonts the box uses (numbered from 1, as the font table numbers them).
constexpr int kFeedTitleFont = 2;
constexpr int kItemTitleFont = 3;
constexpr int kDateFont = 5;

constexpr ColorRef kTextColour = MakeColorRef(0, 0, 16);
constexpr ColorRef kHaloColour = MakeColorRef(180, 175, 248);
constexpr ColorRef kDateColour = MakeColorRef(180, 0, 0);
constexpr ColorRef kDescriptionColour = MakeColorRef(0, 0, 32);

// Room the width rule leaves around the feed title and the title line.
constexpr int kFeedTitleMargin = 75;
constexpr int kTitleLineMargin = 64;
// The description's margins: its width is the box's less 36, its height the box's less 104.
constexpr int kDescriptionSideMargins = 36;
constexpr int kDescriptionFrame = 104;
// A description taller than this at the first width is laid out at the widest box instead.
constexpr int kTallDescription = 366;

// The halo: the feed title drawn at eight offsets around (1, 1) before the title itself.
constexpr std::array<Point, 8> kHaloOffsets = {
    Point{0, 0}, Point{1, 0}, Point{2, 0}, Point{2, 1},
    Point{2, 2}, Point{1, 2}, Point{0, 2}, Point{0, 1},
};

// The box's timings in ticks of the show timer.
constexpr int kSlideTicks = 20;
constexpr int kFastSlideTicks = 5;
constexpr int kFadeStart = 500;
constexpr int kHoldEnd = 499;
constexpr int kPausedCounter = 498;
constexpr int kNormalFadeEnd = 532;
// The fades reach opacity 0 at these ticks, in steps of 3 and 20.
constexpr int kNormalFadeZero = 531;
constexpr int kNormalFadeStep = 3;
constexpr int kFastFadeStep = 20;
constexpr int kFastFadeEnd = 504;
constexpr int kNormalNextItem = 550;
constexpr int kFastNextItem = 505;
// After a fast slide the box goes on as a normal box in its hold phase from this tick.
constexpr int kFastHoldCounter = 20;
// The box's bottom edge ends this far above the view's bottom.
constexpr int kBottomGap = 20;
constexpr int kFinishedBox = 2;

// Where the box stands, in the 640 × 480 design space: its right edge at x 626, its top at 170.
constexpr int kBoxRight = 626;
constexpr int kBoxTop = 170;
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

constexpr std::string_view kPasteFileName = "ktopaste.bmp";
constexpr std::string_view kBoxPicturePrefix = "@@RSS@@.";

HDIB& KeptSkin() {
    static HDIB skin;
    return skin;
}

platform::TextFont UiFont(int number) {
    const UiFontSpec& spec = kUiFonts[number - 1];
    return {std::string(spec.face), FontHeightForPoints(spec.points, TheApp().screenDpiY),
            spec.weight, spec.antialiased};
}

int Width(platform::ITextRenderer& text, int font, std::string_view line) {
    return text.MeasureLine(UiFont(font), line).width;
}

// A rectangle as the tiling takes it: its top-left corner and its size.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct SkinTile {
    Region source;
    Region destination;
};

// The nine regions of the skin and where they go in a box of w × h, in the order they are laid:
// corners and the bottom-left part once, the edges and the centre repeated. The right-hand
// column reaches one pixel past the skin and is clipped to its 15 columns.
std::array<SkinTile, 9> SkinTiles(int w, int h) {
    return {{
        {{0, 0, 32, 40}, {0, 0, 32, 40}},                // top left corner
        {{32, 0, 160, 40}, {32, 0, w - 47, 40}},         // top edge
        {{315, 0, 16, 40}, {w - 15, 0, 16, 40}},         // top right corner
        {{0, 40, 32, 8}, {0, 40, 32, h - 76}},           // left edge
        {{32, 40, 160, 8}, {32, 40, w - 47, h - 76}},    // centre
        {{315, 40, 16, 8}, {w - 15, 40, 16, h - 76}},    // right edge
        {{0, 48, 290, 36}, {0, h - 36, 290, 36}},        // bottom left part
        {{290, 48, 16, 36}, {290, h - 36, w - 305, 36}}, // bottom edge
        {{315, 48, 16, 36}, {w - 15, h - 36, 16, 36}},   // bottom right corner
    }};
}

bool LayTile(const HDIB& skin, const SkinTile& tile, HDIB& frame) {
    const Region& from = tile.source;
    const Region& to = tile.destination;
    // A destination of no width or height copies nothing (DibTileRegion32 would read 0 as "the
    // region's own size"); the box's limits never make one.
    if (to.width <= 0 || to.height <= 0) {
        return true;
    }
    return DibTileRegion32(skin, from.x, from.y, from.width, from.height, frame, to.x, to.y,
                           to.width, to.height);
}

} // namespace

ByteView BuiltinRssBoxPng() {
    return {kRssBoxPng, sizeof kRssBoxPng};
}

const HDIB& NewsBoxSkin() {
    HDIB& skin = KeptSkin();
    if (!skin) {
        HDIB decoded = LoadPngResource(kRssBoxResourceName);
        // The frame is laid out in 32 bits; a skin without alpha becomes opaque 32 bits.
        if (decoded && DibBitCount(decoded) != 32) {
            decoded = DibToRgba32(decoded);
        }
        skin = std::move(decoded);
    }
    return skin;
}

void ForgetNewsBoxSkin() {
    KeptSkin().Reset();
}

NewsBoxMeasures MeasureNewsBox(const CRssItem& item) {
    NewsBoxMeasures box;
    platform::ITextRenderer* text = platform::Host().text;
    if (text == nullptr) {
        return box;
    }
    const int feedTitleWidth = Width(*text, kFeedTitleFont, item.m_strFeedTitle);
    const int titleWidth = Width(*text, kItemTitleFont, item.m_strTitle);
    box.dateWidth = item.m_strDate.empty() ? 0 : Width(*text, kDateFont, item.m_strDate);

    auto limitWidth = [](int w) { return std::clamp(w, kNewsBoxMinWidth, kNewsBoxMaxWidth); };
    box.width = limitWidth(
        std::max(feedTitleWidth + kFeedTitleMargin, titleWidth + box.dateWidth + kTitleLineMargin));
    int descriptionHeight = text->MeasureWrapped(UiFont(kDateFont), item.m_strDescription,
                                                 box.width - kDescriptionSideMargins)
                                .height;
    if (descriptionHeight > kTallDescription && box.width != kNewsBoxMaxWidth) {
        box.width = limitWidth(kNewsBoxMaxWidth);
        descriptionHeight = text->MeasureWrapped(UiFont(kDateFont), item.m_strDescription,
                                                 box.width - kDescriptionSideMargins)
                                .height;
    }
    box.height =
        std::clamp(descriptionHeight + kDescriptionFrame, kNewsBoxMinHeight, kNewsBoxMaxHeight);
    return box;
}

HDIB RenderNewsBox(const CRssItem& item) {
    const HDIB& skin = NewsBoxSkin();
    platform::ITextRenderer* text = platform::Host().text;
    if (!skin || text == nullptr) {
        return {};
    }
    const NewsBoxMeasures box = MeasureNewsBox(item);
    const int w = box.width;
    const int h = box.height;

    // The text layer starts black; the texts are drawn over it with a transparent background,
    // so every pixel that stays zero lets the frame through. It is made in 32 bits at once,
    // which is what the system's bitmap would be turned into.
    HDIB layer = DibCreate(w, h, 32);
    HDIB frame = DibCreate(w, h, 32);
    if (!layer || !frame) {
        return {};
    }
    const platform::TextFont feedTitleFont = UiFont(kFeedTitleFont);
    const Rect feedTitleRect{31, 3, w - 16, 30};
    for (const Point offset : kHaloOffsets) {
        const Rect at{feedTitleRect.left + offset.x, feedTitleRect.top + offset.y,
                      feedTitleRect.right + offset.x, feedTitleRect.bottom + offset.y};
        static_cast<void>(text->DrawText(layer, feedTitleFont, item.m_strFeedTitle, at, kHaloColour,
                                         platform::TextLayout::SingleLine));
    }
    static_cast<void>(text->DrawText(layer, feedTitleFont, item.m_strFeedTitle,
                                     Rect{feedTitleRect.left + 1, feedTitleRect.top + 1,
                                          feedTitleRect.right + 1, feedTitleRect.bottom + 1},
                                     kTextColour, platform::TextLayout::SingleLine));
    static_cast<void>(text->DrawText(layer, UiFont(kItemTitleFont), item.m_strTitle,
                                     Rect{18, 44, w - box.dateWidth - 36, 60}, kTextColour,
                                     platform::TextLayout::SingleLine));
    if (!item.m_strDate.empty()) {
        static_cast<void>(text->DrawText(layer, UiFont(kDateFont), item.m_strDate,
                                         Rect{w - box.dateWidth - 18, 44, w - 14, 60}, kDateColour,
                                         platform::TextLayout::SingleLine));
    }
    static_cast<void>(text->DrawText(layer, UiFont(kDateFont), item.m_strDescription,
                                     Rect{18, 62, w - 18, h - 40}, kDescriptionColour,
                                     platform::TextLayout::WordWrap));

    for (const SkinTile& tile : SkinTiles(w, h)) {
        if (!LayTile(skin, tile, frame)) {
            return {};
        }
    }
    if (!DibOverlay32(layer, frame)) {
        return {};
    }
    return frame;
}

NewsBoxState& TheNewsBox() {
    static NewsBoxState state;
    return state;
}

void ShowNewsItem(INewsStage& view, const CRssChannel& channel, int index) {
    NewsBoxState& news = TheNewsBox();
    news.box.reset();
    news.missingBoxState = 0;

    const CRssItem* item = channel.GetAt(index);
    if (item == nullptr) {
        return;
    }
    HDIB picture = RenderNewsBox(*item);
    if (!picture) {
        return;
    }
    auto sprite = std::make_shared<CAnimSprite>();

    // The box travels as a BMP file, the way every sprite picture is loaded.
    std::string path = ScratchFolder();
    const char separator = platform::Host().files->Separator();
    if (!path.empty() && path.back() != separator) {
        path += separator;
    }
    path += kPasteFileName;
    DeleteFileIfPresent(path);
    if (WriteBmpFile(picture, path) != kBmpWritten) {
        return;
    }
    sprite->m_embedPicture = 1;
    if (sprite->SetPictureFile(path)) {
        sprite->m_transparent = 1;
        if (sprite->LoadPicture()) {
            sprite->OnImageLoaded();
            const RgbColor key = DibGetPixelColor(sprite->m_picture.GetDib(), 0, 0);
            sprite->m_keyRed = key.red;
            sprite->m_keyGreen = key.green;
            sprite->m_keyBlue = key.blue;
            sprite->m_hotspotY = 0;
            sprite->m_x = kBoxRight;
            sprite->m_y = kBoxTop;
            sprite->m_hotspotX = 100;
            sprite->m_strPicturePath = std::string(kBoxPicturePrefix) + LowerExtensionOf(path);
            sprite->m_pDocument = view.BoxDocument();
            // The box never scales with the screen (m_scaleWithScreen is 0), so the show's scale
            // factors leave it at its pixel size.
            sprite->PrepareImage(1.0, 1.0, sprite->m_phaseCount);
            sprite->m_collisionDone = 0;
            sprite->m_opacity = 100;
            view.AddHeadSprite(sprite);
            const int viewWidth = view.SpriteStage().ShowWidth();
            const int viewHeight = view.SpriteStage().ShowHeight();
            sprite->SetPosition(kBoxRight * viewWidth / kDesignWidth,
                                kBoxTop * viewHeight / kDesignHeight);
            sprite->m_bounceHeight = viewHeight - sprite->GetRect().bottom;
            news.box = sprite;
        }
    }
    DeleteFileIfPresent(path);
    view.RecomposeAll();
}

void StartNews(INewsStage& view, const CRssChannel& channel) {
    NewsBoxState& news = TheNewsBox();
    news.g_newsTarget = -1;
    news.g_newsIndex = 0;
    news.g_newsFast = 0;
    news.g_newsPaused = 0;
    ShowNewsItem(view, channel, 0);
}

namespace {

// The box's timing for one tick, with or without its sprite: sets the finished state, and moves
// and fades the sprite when there is one. Returns whether the sprite changed.
bool StepBoxTiming(CSprite* sprite, ISpriteStage& view, std::int32_t& counter,
                   std::int32_t& boxState) {
    NewsBoxState& news = TheNewsBox();
    const int c = counter;
    const int viewHeight = view.ShowHeight();
    auto slideTo = [&](int ticks) {
        if (sprite != nullptr) {
            const int height = sprite->GetHeight();
            sprite->SetPosition(sprite->m_x, viewHeight - (height + kBottomGap) * c / ticks);
        }
        return sprite != nullptr;
    };
    auto fadeTo = [&](int opacity) {
        news.g_newsBusy = 1;
        if (sprite == nullptr) {
            return false;
        }
        sprite->m_opacity = std::max(opacity, 0);
        view.MarkDirty(sprite->GetRect());
        return true;
    };
    if (news.g_newsFast == 0) {
        if (c <= kSlideTicks) {
            return slideTo(kSlideTicks);
        }
        if (c <= kHoldEnd) {
            news.g_newsBusy = 0;
            if (news.g_newsPaused != 0 && c == kHoldEnd) {
                counter = kPausedCounter;
            }
            return false;
        }
        if (c <= kNormalFadeEnd) {
            return fadeTo((kNormalFadeZero - c) * kNormalFadeStep);
        }
        boxState = kFinishedBox;
        return false;
    }
    if (c <= kFastSlideTicks) {
        return slideTo(kFastSlideTicks);
    }
    if (c <= kHoldEnd) {
        counter = kFastHoldCounter;
        news.g_newsBusy = 0;
        news.g_newsFast = 0;
        return false;
    }
    if (c <= kFastFadeEnd) {
        return fadeTo((kFastFadeEnd - c) * kFastFadeStep);
    }
    boxState = kFinishedBox;
    return false;
}

// The rotation's count around a box's step: a keyboard request starts the fade at once.
void BeforeBoxStep(NewsBoxState& news) {
    if (news.g_newsTarget != -1 && news.g_newsCounter < kFadeStart) {
        news.g_newsCounter = kFadeStart;
    }
}

} // namespace

bool NewsBoxStep(CSprite& sprite, ISpriteStage& view, std::int32_t& counter) {
    return StepBoxTiming(&sprite, view, counter, sprite.m_boxState);
}

bool StepNewsHead(CSprite& head, ISpriteStage& view) {
    NewsBoxState& news = TheNewsBox();
    if (news.g_newsIndex != -1 && news.box.lock().get() == &head) {
        BeforeBoxStep(news);
        const bool changed = NewsBoxStep(head, view, news.g_newsCounter);
        ++news.g_newsCounter;
        return changed;
    }
    if (auto* sprite = dynamic_cast<CAnimSprite*>(&head)) {
        return sprite->Move(view, true);
    }
    return false;
}

void AdvanceNews(INewsStage& view, const CRssChannel& channel) {
    NewsBoxState& news = TheNewsBox();
    if (news.g_newsIndex == -1) {
        return;
    }
    const std::shared_ptr<CSprite> box = news.box.lock();
    if (box == nullptr) {
        // A box that could not be made keeps the rotation's time all the same, so keys, the
        // pause and the move to the next item behave as with a box, only nothing is seen.
        BeforeBoxStep(news);
        static_cast<void>(
            StepBoxTiming(nullptr, view.SpriteStage(), news.g_newsCounter, news.missingBoxState));
        ++news.g_newsCounter;
    }
    const int boxState = box != nullptr ? box->m_boxState : news.missingBoxState;
    const int nextItem = news.g_newsFast != 0 ? kFastNextItem : kNormalNextItem;
    if (boxState != kFinishedBox || news.g_newsCounter < nextItem) {
        return;
    }
    news.g_newsCounter = 0;
    if (news.g_newsTarget != -1) {
        news.g_newsIndex = news.g_newsTarget;
        news.g_newsTarget = -1;
    } else {
        ++news.g_newsIndex;
        if (news.g_newsIndex >= channel.GetCount()) {
            news.g_newsIndex = 0;
        }
    }
    if (box != nullptr) {
        view.RemoveSprite(*box);
    }
    ShowNewsItem(view, channel, news.g_newsIndex);
}

} // namespace showsaver
