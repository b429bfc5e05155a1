#include "authoring/package_writer.h"
#include "core/news/news_box.h"
#include "core/saver/saver_app.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/dib_builders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

// Text with made-up metrics a test can work out by hand: every character is 10 pixels wide and
// a line is 13 high; a wrapped text holds width / 10 characters per line. Every drawing is
// recorded, and marks the rectangle's top-left pixel with the colour.
class BlockText final : public platform::ITextRenderer {
public:
    static constexpr int kCharWidth = 10;
    static constexpr int kLineHeight = 13;

    struct Drawing {
        std::string text;
        int fontHeight = 0;
        Rect rect;
        ColorRef color = 0;
        platform::TextLayout layout = platform::TextLayout::SingleLine;
    };
    std::vector<Drawing> drawings;

    [[nodiscard]] platform::TextExtent MeasureLine(const platform::TextFont&,
                                                   std::string_view text) override {
        return {static_cast<int>(text.size()) * kCharWidth, kLineHeight};
    }
    [[nodiscard]] platform::TextExtent MeasureWrapped(const platform::TextFont&,
                                                      std::string_view text, int width) override {
        const int perLine = std::max(1, width / kCharWidth);
        const int lines = std::max(1, (static_cast<int>(text.size()) + perLine - 1) / perLine);
        return {std::min(width, static_cast<int>(text.size()) * kCharWidth), lines * kLineHeight};
    }
    [[nodiscard]] bool DrawText(HDIB& surface, const platform::TextFont& font,
                                std::string_view text, const Rect& rect, ColorRef color,
                                platform::TextLayout layout) override {
        drawings.push_back({std::string(text), font.height, rect, color, layout});
        const int height = DibHeight(surface);
        if (rect.left >= 0 && rect.top >= 0 && rect.left < DibWidth(surface) && rect.top < height) {
            std::uint8_t* pixel = DibBits(surface) +
                                  static_cast<std::size_t>(height - 1 - rect.top) *
                                      static_cast<std::size_t>(DibWidth(surface)) * 4 +
                                  static_cast<std::size_t>(rect.left) * 4;
            pixel[0] = static_cast<std::uint8_t>(color >> 16);
            pixel[1] = static_cast<std::uint8_t>(color >> 8);
            pixel[2] = static_cast<std::uint8_t>(color);
        }
        return true;
    }
};

class NewsBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheApp().screenDpiY = 96;
        platform::Host().text = &text;
        const ByteView skin = BuiltinRssBoxPng();
        host.resources[{std::string(kRssBoxResourceType), std::string(kRssBoxResourceName)}] =
            Bytes(skin.begin(), skin.end());
        ForgetNewsBoxSkin();
    }
    void TearDown() override {
        ForgetNewsBoxSkin();
        TheApp() = SaverApp{};
    }

    static CRssItem Item(std::string feedTitle, std::string title, std::string date,
                         std::string description) {
        CRssItem item;
        item.m_strFeedTitle = std::move(feedTitle);
        item.m_strTitle = std::move(title);
        item.m_strDate = std::move(date);
        item.m_strDescription = std::move(description);
        return item;
    }

    headless::HeadlessHost host;
    BlockText text;
};

TEST_F(NewsBoxTest, TheBoxIsSizedByItsTextsWithinItsLimits) {
    struct Case {
        const char* name;
        std::size_t feedTitle, title, date, description;
        int width, height;
    };
    // Widths: max(feed title + 75, title + date + 64) within 350 … 630; the description is
    // wrapped in width − 36 at 10 px a character and 13 px a line; height = its height + 104
    // within 150 … 470.
    const Case cases[] = {
        // Short texts give the smallest box.
        {"short", 4, 2, 0, 10, 350, 150},
        // A feed title of 480 px: 555, still inside the limits.
        {"feed title 555", 48, 2, 0, 10, 555, 150},
        // A feed title of 560 px (wider than 555) needs more than 630: the widest box.
        {"wide feed title", 56, 2, 0, 10, 630, 150},
        // Title 300 + date 100 + 64.
        {"title and date", 2, 30, 10, 10, 464, 150},
        // 31 characters a line at 314 px: 868 characters are 28 lines (364 px), not yet too tall.
        {"28 lines", 2, 2, 0, 868, 350, 468},
        // 899 characters are 29 lines (377 px > 366): laid out again at 594 px, 59 a line, 16
        // lines (208 px).
        {"tall description", 2, 2, 0, 899, 630, 312},
        // Far too long even at 630: 85 lines, the box stops at 470.
        {"clipped description", 2, 2, 0, 5000, 630, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NewsBoxMeasures box =
            MeasureNewsBox(Item(std::string(c.feedTitle, 'F'), std::string(c.title, 'T'),
                                std::string(c.date, 'D'), std::string(c.description, 'x')));
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        EXPECT_EQ(box.dateWidth, static_cast<int>(c.date) * 10);
    }
}

TEST_F(NewsBoxTest, TheTextsAreDrawnInTheirFontsColoursAndRectangles) {
    // 350 × 150 box with a 100 px date.
    const HDIB box = RenderNewsBox(Item("Feed", "Title", "12 Dec 2026", "Body"));
    ASSERT_TRUE(box);
    EXPECT_EQ(DibWidth(box), 350);
    EXPECT_EQ(DibHeight(box), 150);
    ASSERT_EQ(text.drawings.size(), 12u);
    // At 96 dpi: 12 pt → −16, 8 pt → −10.
    const Point halo[8] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int i = 0; i < 8; ++i) {
        const auto& d = text.drawings[static_cast<std::size_t>(i)];
        EXPECT_EQ(d.text, "Feed");
        EXPECT_EQ(d.fontHeight, -16);
        EXPECT_EQ(d.rect, (Rect{31 + halo[i].x, 3 + halo[i].y, 334 + halo[i].x, 30 + halo[i].y}));
        EXPECT_EQ(d.color, MakeColorRef(180, 175, 248));
    }
    EXPECT_EQ(text.drawings[8].rect, (Rect{32, 4, 335, 31}));
    EXPECT_EQ(text.drawings[8].color, MakeColorRef(0, 0, 16));
    // The title ends where the date begins, less 18.
    EXPECT_EQ(text.drawings[9].text, "Title");
    EXPECT_EQ(text.drawings[9].fontHeight, -10);
    EXPECT_EQ(text.drawings[9].rect, (Rect{18, 44, 350 - 110 - 36, 60}));
    EXPECT_EQ(text.drawings[10].text, "12 Dec 2026");
    EXPECT_EQ(text.drawings[10].rect, (Rect{350 - 110 - 18, 44, 336, 60}));
    EXPECT_EQ(text.drawings[10].color, MakeColorRef(180, 0, 0));
    EXPECT_EQ(text.drawings[11].text, "Body");
    EXPECT_EQ(text.drawings[11].rect, (Rect{18, 62, 332, 110}));
    EXPECT_EQ(text.drawings[11].color, MakeColorRef(0, 0, 32));
    EXPECT_EQ(text.drawings[11].layout, platform::TextLayout::WordWrap);
}

TEST_F(NewsBoxTest, AnItemWithoutADateGivesTheTitleTheWidthUpToThe36PixelMargin) {
    const HDIB box = RenderNewsBox(Item("Feed", "Title", "", "Body"));
    ASSERT_TRUE(box);
    ASSERT_EQ(text.drawings.size(), 11u);
    EXPECT_EQ(text.drawings[9].text, "Title");
    EXPECT_EQ(text.drawings[9].rect, (Rect{18, 44, 350 - 36, 60}));
    EXPECT_EQ(text.drawings[10].text, "Body");
}

TEST_F(NewsBoxTest, TheFrameIsCutFromTheSkinAndTextPixelsAreOpaque) {
    const HDIB box = RenderNewsBox(Item("Feed", "Title", "", "Body"));
    ASSERT_TRUE(box);
    const HDIB& skin = NewsBoxSkin();
    ASSERT_EQ(DibWidth(skin), kRssBoxSkinWidth);
    ASSERT_EQ(DibHeight(skin), kRssBoxSkinHeight);
    auto pixel = [](const HDIB& dib, int x, int y) {
        return testing::Pixel32(dib, x, DibHeight(dib) - 1 - y);
    };
    struct Probe {
        const char* name;
        int boxX, boxY, skinX, skinY;
    };
    // A 350 × 150 box: right column from skin x 315, bottom rows from skin y 48.
    const Probe probes[] = {
        {"top left corner", 0, 0, 0, 0},
        {"top edge, second repeat", 32 + 160 + 5, 10, 32 + 5, 10},
        {"top right corner", 349, 0, 329, 0},
        {"left edge, repeated down", 1, 40 + 8 * 5 + 3, 1, 43},
        {"centre", 200, 100, 32 + (200 - 32) % 160, 40 + (100 - 40) % 8},
        {"right edge", 349, 90, 329, 40 + (90 - 40) % 8},
        {"bottom left part", 20, 150 - 36 + 20, 20, 48 + 20},
        {"bottom edge", 300, 149, 290 + (300 - 290) % 16, 83},
        {"bottom right corner", 349, 149, 329, 83},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(pixel(box, p.boxX, p.boxY), pixel(skin, p.skinX, p.skinY));
    }
    // The description's mark at (18, 62): its colour with alpha 255.
    EXPECT_EQ(pixel(box, 18, 62), 0xFF000020u);
}

TEST_F(NewsBoxTest, WithoutTheSkinNoBoxIsMade) {
    host.resources.clear();
    ForgetNewsBoxSkin();
    EXPECT_FALSE(RenderNewsBox(Item("Feed", "Title", "", "Body")));
}

} // namespace
} // namespace showsaver
