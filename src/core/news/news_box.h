#pragma once

#include "core/base/bytes.h"
#include "core/imaging/dib.h"
#include "core/news/news_stage.h"
#include "core/news/rss_channel.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace showsaver {

class CSprite;
class ISpriteStage;

// The program's own "PNG" picture "RSS_BOX": the skin the news box's frame is cut from, 330 × 84
// pixels with alpha.
inline constexpr std::string_view kRssBoxResourceType = "PNG";
inline constexpr std::string_view kRssBoxResourceName = "RSS_BOX";
inline constexpr int kRssBoxSkinWidth = 330;
inline constexpr int kRssBoxSkinHeight = 84;

// The skin's PNG bytes as compiled into the program; hosts offer them as the module's resource.
[[nodiscard]] ByteView BuiltinRssBoxPng();
// The module's skin decoded as a 32-bit picture, kept for the process once it decoded; null
// when the module has no such resource or it doesn't decode.
[[nodiscard]] const HDIB& NewsBoxSkin();
// Forgets the kept skin (tests that change the module's resources).
void ForgetNewsBoxSkin();

// The box's limits in pixels.
inline constexpr int kNewsBoxMinWidth = 350;
inline constexpr int kNewsBoxMaxWidth = 630;
inline constexpr int kNewsBoxMinHeight = 150;
inline constexpr int kNewsBoxMaxHeight = 470;

// The measures a news item's box is laid out by.
struct NewsBoxMeasures {
    int width = 0;
    int height = 0;
    // The date's width on its line; 0 without a date.
    int dateWidth = 0;
};

// Measures the box for an item in the shared fonts: the width from the feed title and the
// title line, limited to 350 … 630 (630 when the description is too tall at the first width),
// the height from the description, limited to 150 … 470.
[[nodiscard]] NewsBoxMeasures MeasureNewsBox(const CRssItem& item);

// The item's box as a 32-bit picture: the frame cut from the skin with the texts over it. Null
// when the skin or a picture can't be made.
[[nodiscard]] HDIB RenderNewsBox(const CRssItem& item);

// The process-wide state of the news rotation, named as the saver's news variables.
struct NewsBoxState {
    // The item shown; −1 while no news are shown.
    std::int32_t g_newsIndex = -1;
    // The item the keyboard asked for; −1 when none.
    std::int32_t g_newsTarget = -1;
    // Ticks since the current box started.
    std::int32_t g_newsCounter = 0;
    // A quick transition after a keyboard jump.
    std::int32_t g_newsFast = 0;
    std::int32_t g_newsPaused = 0;
    // Set while the box fades out; keyboard jumps are refused then.
    std::int32_t g_newsBusy = 0;
    // The box sprite of the item shown. An ordinary sprite at the head of the list is never
    // taken for the box: only this very sprite is stepped and replaced as the box.
    std::weak_ptr<CSprite> box;
    // The finished state of a box that could not be made (what m_boxState is for a real one):
    // the rotation keeps its time without a sprite, so the next item follows after the usual
    // pause.
    std::int32_t missingBoxState = 0;
};

NewsBoxState& TheNewsBox();

// Makes the box sprite for the item at index and puts it at the head of the view's sprite list;
// nothing when there is no such item or its box can't be made.
void ShowNewsItem(INewsStage& view, const CRssChannel& channel, int index);

// Takes the news over once the download reported them: the first item's box is shown.
void StartNews(INewsStage& view, const CRssChannel& channel);

// The per-tick step of the box sprite with the counter c (which it may set back); true when the
// box changed. H is the view's height.
bool NewsBoxStep(CSprite& sprite, ISpriteStage& view, std::int32_t& counter);

// The show step's part for the sprite at the head of the list: the news box's step while an item
// is shown and the head is its box, else the sprite's ordinary move. Also keeps the rotation's
// counter (a keyboard request starts the fade at once; one tick is counted after the step).
bool StepNewsHead(CSprite& head, ISpriteStage& view);

// The end-of-box handling after the sprites moved: once the box finished and the pause after it
// passed, the next (or the requested) item's box replaces it.
void AdvanceNews(INewsStage& view, const CRssChannel& channel);

} // namespace showsaver
