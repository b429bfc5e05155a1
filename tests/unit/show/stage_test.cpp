#include "core/imaging/display_palette.h"
#include "core/package/show_document.h"
#include "core/show/stage.h"
#include "stage_doubles.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

using testing::FakeShowWindow;
using testing::RecordingPresenter;
using testing::Rgb32;
using testing::ScreenHost;

// A stage of 100 × 100 pixels over a solid background, its first presentation forgotten.
class StageTest : public ::testing::Test {
protected:
    explicit StageTest(int bitsPerPixel = 32, bool preview = false)
        : m_screen(bitsPerPixel), m_stage(m_presenter, m_window, Environment(preview)) {
        m_presenter.client = {0, 0, 100, 100};
        m_document.m_backgroundType = kBackgroundSolid;
        m_document.m_solidColour = MakeColorRef(10, 20, 30);
        m_stage.AttachDocument(&m_document);
        m_stage.BuildBackground(100, 100);
        m_presenter.transfers.clear();
        m_presenter.scaled.clear();
        m_presenter.realized.clear();
    }

    static ShowEnvironment Environment(bool preview) {
        ShowEnvironment environment;
        environment.previewMode = preview;
        environment.primaryRect = {0, 0, 100, 100};
        environment.showRect = environment.primaryRect;
        environment.monitors = {environment.primaryRect};
        return environment;
    }

    ScreenHost m_screen;
    RecordingPresenter m_presenter;
    FakeShowWindow m_window;
    CScreenSaverDoc m_document;
    ShowStage m_stage;
};

TEST_F(StageTest, TwoOverlappingRectanglesAndOneApartArePresentedInTwoTransfers) {
    m_stage.AddDirtyRect({10, 10, 20, 20});
    m_stage.AddDirtyRect({15, 15, 30, 30});
    m_stage.AddDirtyRect({60, 60, 70, 70});
    m_stage.RepaintDirtyRects();

    // The list keeps its newest rectangle first; each is widened by 3 pixels on every side.
    const std::vector<Rect> expected = {{57, 57, 73, 73}, {7, 7, 33, 33}};
    EXPECT_EQ(m_presenter.Destinations(), expected);
    EXPECT_TRUE(m_stage.DirtyRects().empty());
}

TEST_F(StageTest, MergingRestartsUntilNoTwoRectanglesOverlap) {
    // Added in this order none touches the list's front, so the list is P, Q, R. P meets R
    // only; the grown P then covers Q, which the first pass had already passed over.
    m_stage.AddDirtyRect({5, 5, 40, 15}); // R
    m_stage.AddDirtyRect({30, 0, 35, 4}); // Q
    m_stage.AddDirtyRect({0, 0, 10, 10}); // P
    ASSERT_EQ(m_stage.DirtyRects().size(), 3u);
    m_stage.RepaintDirtyRects();

    const std::vector<Rect> expected = {{0, 0, 43, 18}};
    EXPECT_EQ(m_presenter.Destinations(), expected);
}

TEST_F(StageTest, FullScreenCopiesAreWidenedByThreeAndCutToClipBoxAndFrame) {
    struct Case {
        Rect area;
        std::optional<Rect> clipBox;
        Rect expected;
    };
    const Case cases[] = {
        // Inside the frame: 3 pixels more on every side.
        {{40, 50, 60, 70}, std::nullopt, {37, 47, 63, 73}},
        // At the top-left corner the widening stops at the frame's edge.
        {{0, 0, 10, 10}, std::nullopt, {0, 0, 13, 13}},
        // At the bottom-right corner likewise.
        {{95, 95, 100, 100}, std::nullopt, {92, 92, 100, 100}},
        // A paint context's clip box cuts it further.
        {{45, 45, 60, 60}, Rect{0, 0, 50, 50}, {42, 42, 50, 50}},
    };
    for (const Case& c : cases) {
        m_presenter.transfers.clear();
        m_presenter.clipBox = c.clipBox;
        m_stage.PresentRect(platform::DeviceContext::None, c.area);
        ASSERT_EQ(m_presenter.transfers.size(), 1u);
        const platform::FrameTransfer& t = m_presenter.transfers[0].transfer;
        EXPECT_EQ(t.destination, c.expected);
        EXPECT_EQ(t.sourceX, c.expected.left);
        // Rows are counted from the bottom of the 100-row frame.
        EXPECT_EQ(t.sourceRow, 100 - c.expected.bottom);
    }
}

TEST_F(StageTest, FullScreenTransferCarriesTheFrameHeaderAndRowsInRgbColours) {
    m_stage.PresentRect(platform::DeviceContext::None, Rect{0, 0, 1, 1});
    ASSERT_EQ(m_presenter.transfers.size(), 1u);
    const platform::FrameTransfer& t = m_presenter.transfers[0].transfer;
    EXPECT_EQ(t.colors, platform::DibColors::Rgb);
    EXPECT_EQ(m_presenter.transfers[0].info.size(), 40u);
    ASSERT_EQ(t.bits.size(), 100u * 100u * 4u);
    // The first row in memory is the bottom row: the solid colour as blue, green, red, 0.
    EXPECT_EQ(t.bits[0], 30);
    EXPECT_EQ(t.bits[1], 20);
    EXPECT_EQ(t.bits[2], 10);
    EXPECT_EQ(t.bits[3], 0);
    // The window's own context was used and given back.
    EXPECT_EQ(m_presenter.contextsAcquired, m_presenter.contextsReleased);
}

TEST_F(StageTest, PresentingWithoutRectangleCopiesTheClientArea) {
    m_presenter.client = {0, 0, 80, 60};
    m_stage.PresentRect();
    const std::vector<Rect> expected = {{0, 0, 80, 60}};
    EXPECT_EQ(m_presenter.Destinations(), expected);
}

TEST_F(StageTest, RefreshKindsAddRepaintComposeOrPresentEverything) {
    // Kind 3 only records the rectangle.
    m_stage.RefreshStage(StageRefresh::AddDirtyRect, Rect{1, 1, 5, 5});
    EXPECT_TRUE(m_presenter.transfers.empty());
    ASSERT_EQ(m_stage.DirtyRects().size(), 1u);
    // Kind 4 repaints the list.
    m_stage.RefreshStage(StageRefresh::RepaintDirtyRects);
    EXPECT_EQ(m_presenter.Destinations(), (std::vector<Rect>{{0, 0, 8, 8}}));
    // Kind 2 composes and presents what a surface covers (a 4 × 2 image at the origin).
    m_presenter.transfers.clear();
    CDibKTO surface;
    ASSERT_TRUE(surface.Create(4, 2));
    m_stage.RefreshStage(StageRefresh::ComposeSurface, &surface);
    EXPECT_EQ(m_presenter.Destinations(), (std::vector<Rect>{{0, 0, 7, 5}}));
    // Any other kind presents the whole stage.
    m_presenter.transfers.clear();
    m_stage.RefreshStage(StageRefresh::Everything);
    EXPECT_EQ(m_presenter.Destinations(), (std::vector<Rect>{{0, 0, 100, 100}}));
}

TEST_F(StageTest, ComposingCopiesTheBackgroundOnlyWithinTheArea) {
    CDibKTO* frame = m_stage.Frame();
    ASSERT_NE(frame, nullptr);
    // Spoil the frame, then recompose a part of it.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            *reinterpret_cast<std::uint32_t*>(frame->PixelAddress(x, y)) = 0x00FFFFFF;
        }
    }
    m_stage.ComposeRect(Rect{10, 10, 12, 11});
    EXPECT_EQ(frame->GetPixel(10, 10), Rgb32(10, 20, 30));
    EXPECT_EQ(frame->GetPixel(11, 10), Rgb32(10, 20, 30));
    EXPECT_EQ(frame->GetPixel(12, 10), 0x00FFFFFFu);
    EXPECT_EQ(frame->GetPixel(10, 11), 0x00FFFFFFu);
}

TEST_F(StageTest, ReleasingTheStageLeavesNothingToPresent) {
    m_stage.ReleaseStage();
    EXPECT_EQ(m_stage.Frame(), nullptr);
    m_stage.PresentRect();
    m_stage.ComposeRect();
    EXPECT_TRUE(m_presenter.transfers.empty());
    EXPECT_FALSE(m_stage.RealizeStagePalette());
}

class PreviewStageTest : public StageTest {
protected:
    PreviewStageTest() : StageTest(32, true) {}
};

TEST_F(PreviewStageTest, PreviewShrinksTheWholeFrameToTheClientAreaIn24Bits) {
    m_presenter.client = {0, 0, 25, 20};
    // Even a small rectangle presents the whole frame in preview.
    m_stage.PresentRect(platform::DeviceContext::None, Rect{0, 0, 1, 1});
    EXPECT_TRUE(m_presenter.transfers.empty());
    ASSERT_EQ(m_presenter.scaled.size(), 1u);
    const RecordingPresenter::Scaled& s = m_presenter.scaled[0];
    EXPECT_EQ(s.width, 25);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(s.bitCount, 24);
    EXPECT_FALSE(s.withPalette);
    EXPECT_EQ(DibGetPixelColor(s.picture, 12, 10), (RgbColor{10, 20, 30}));
}

// An 8-bit screen: white is a display-palette colour (index 0xFE), so no dithering blurs it.
class PaletteStageTest : public StageTest {
protected:
    explicit PaletteStageTest(int bitsPerPixel = 8, bool preview = false)
        : StageTest(bitsPerPixel, preview) {}
    void SetUp() override {
        m_document.m_solidColour = MakeColorRef(255, 255, 255);
        m_stage.BuildBackground(100, 100);
        m_presenter.transfers.clear();
        m_presenter.realized.clear();
        m_presenter.scaled.clear();
    }
};

TEST_F(PaletteStageTest, EightBitFrameGetsIdentityColoursAndTheBackgroundPalette) {
    CDibKTO* frame = m_stage.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDepth(), 8);
    EXPECT_EQ(frame->GetPixel(50, 50), 0xFEu);

    const Palette& palette = m_stage.StagePalette();
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0xFE], (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(palette[0x40], DisplayPaletteEntry(0x40));

    const Bytes& identity = m_stage.IdentityColours();
    ASSERT_EQ(identity.size(), 552u);
    // The background's header: size 40, width and height 100, 8 bits.
    EXPECT_EQ(LoadLE32(identity.data()), 40u);
    EXPECT_EQ(LoadLE32(identity.data() + 4), 100u);
    EXPECT_EQ(LoadLE16(identity.data() + 14), 8u);
    for (int index = 0; index < 256; ++index) {
        ASSERT_EQ(LoadLE16(identity.data() + 40 + 2 * index), index);
    }
}

TEST_F(PaletteStageTest, EightBitScreenRealisesThePaletteAndTransfersPaletteIndexes) {
    m_stage.PresentRect(platform::DeviceContext::None, Rect{10, 10, 20, 20});
    ASSERT_EQ(m_presenter.realized.size(), 1u);
    EXPECT_EQ(m_presenter.realized[0], m_stage.StagePalette());
    ASSERT_EQ(m_presenter.transfers.size(), 1u);
    const RecordingPresenter::Transfer& t = m_presenter.transfers[0];
    EXPECT_EQ(t.transfer.colors, platform::DibColors::PaletteIndexes);
    EXPECT_EQ(t.info, m_stage.IdentityColours());
    // Stride 100 at 8 bits, rows after the header and the 256-entry table.
    EXPECT_EQ(t.transfer.bits.size(), 100u * 100u);
    EXPECT_EQ(t.transfer.bits[0], 0xFE);
}

TEST_F(PaletteStageTest, RealisingThePaletteInvalidatesTheWindowOnlyWhenEntriesChanged) {
    m_presenter.paletteChanges = 0;
    EXPECT_FALSE(m_stage.RealizeStagePalette());
    EXPECT_EQ(m_presenter.invalidations, 0);
    m_presenter.paletteChanges = 12;
    EXPECT_TRUE(m_stage.RealizeStagePalette());
    EXPECT_EQ(m_presenter.invalidations, 1);
    EXPECT_EQ(m_presenter.contextsAcquired, m_presenter.contextsReleased);
}

// A palette device that lays the realised palette out in its system palette: its identity
// palette is a fixed table unlike the background's colours.
class IdentityDevice final : public testing::NullGraphicsDevice {
public:
    Palette system = [] {
        Palette entries(256);
        for (int i = 0; i < 256; ++i) {
            entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 1, 2, 0};
        }
        return entries;
    }();
    std::vector<Palette> asked;

    bool MakeIdentityPalette(Palette& palette) override {
        asked.push_back(palette);
        palette = system;
        return true;
    }
};

class IdentityPaletteStageTest : public PaletteStageTest {
protected:
    void SetUp() override {
        platform::Host().graphics = &m_device;
        PaletteStageTest::SetUp();
    }
    IdentityDevice m_device;
};

TEST_F(IdentityPaletteStageTest, EightBitFrameIsPresentedThroughTheDevicesIdentityPalette) {
    // The device was handed the palette of the background's colours, the display palette.
    ASSERT_EQ(m_device.asked.size(), 1u);
    ASSERT_EQ(m_device.asked[0].size(), 256u);
    EXPECT_EQ(m_device.asked[0][0xFE], (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(m_device.asked[0][0x40], DisplayPaletteEntry(0x40));
    // Its answer is the palette realised before every transfer of palette indexes.
    EXPECT_EQ(m_stage.StagePalette(), m_device.system);
    m_stage.PresentRect(platform::DeviceContext::None, Rect{10, 10, 20, 20});
    ASSERT_EQ(m_presenter.realized.size(), 1u);
    EXPECT_EQ(m_presenter.realized[0], m_device.system);
    ASSERT_EQ(m_presenter.transfers.size(), 1u);
    EXPECT_EQ(m_presenter.transfers[0].transfer.colors, platform::DibColors::PaletteIndexes);
}

// A 4-bit screen still gets 8-bit frames, but transfers use the frame's own colour table.
class FourBitStageTest : public PaletteStageTest {
protected:
    FourBitStageTest() : PaletteStageTest(4) {}
};

TEST_F(FourBitStageTest, TransferUsesTheFrameColourTableInRgbColours) {
    m_stage.PresentRect(platform::DeviceContext::None, Rect{10, 10, 20, 20});
    ASSERT_EQ(m_presenter.transfers.size(), 1u);
    const RecordingPresenter::Transfer& t = m_presenter.transfers[0];
    EXPECT_EQ(t.transfer.colors, platform::DibColors::Rgb);
    ASSERT_EQ(t.info.size(), 1064u);
    // Entry 0xFE of the table: blue, green, red, 0 of white.
    EXPECT_EQ(t.info[40 + 4 * 0xFE], 255);
    EXPECT_EQ(t.info[40 + 4 * 0xFE + 3], 0);
}

class PalettePreviewStageTest : public PaletteStageTest {
protected:
    PalettePreviewStageTest() : PaletteStageTest(8, true) {}
};

TEST_F(PalettePreviewStageTest, PreviewOnEightBitScreenReducesToTheDisplayPaletteWithPalette) {
    m_presenter.client = {0, 0, 30, 20};
    m_stage.PresentRect();
    ASSERT_EQ(m_presenter.scaled.size(), 1u);
    const RecordingPresenter::Scaled& s = m_presenter.scaled[0];
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(s.bitCount, 8);
    EXPECT_TRUE(s.withPalette);
    EXPECT_EQ(*DibBits(s.picture), 0xFE);
}

} // namespace
} // namespace showsaver
