/*
 * Tests how ShowStage builds its background frame for solid colours, gradients, stretched, centred
 * or tiled pictures and captured desktops, on 32-bit and 8-bit screens and over one or two
 * monitors. The fixture makes FakeCaptureDevice the host's graphics device, so screen captures
 * come from its rectangle table. It also clears the built-in background picture before and after
 * each test. Each test sets fields on the document, hands over a picture through UsePicture when
 * it needs one, then calls Build. Build makes a new stage, attaches the document, builds the
 * background and returns the frame, whose rows are compared as pixel values.
 */
#include "core/imaging/dib_kto.h"
#include "core/package/show_document.h"
#include "core/show/builtin_background.h"
#include "core/show/stage.h"
#include "stage_doubles.h"
#include "support/dib_builders.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace showsaver {
namespace {

using testing::FakeShowWindow;
using testing::FillDib;
using testing::Opaque;
using testing::PaintDib;
using testing::RecordingPresenter;
using testing::Rgb32;
using testing::ScreenHost;

// A device whose screen captures come from a table of rectangles; missing ones fail.
class FakeCaptureDevice final : public testing::NullGraphicsDevice {
public:
    // Keyed by left, top, right, bottom. A lookup matches only an identical rectangle, so a
    // capture that differs in any coordinate fails.
    std::map<std::tuple<int, int, int, int>, RgbaColor> screen;
    // Every rectangle asked for, in call order. Failed captures are included because the request
    // is recorded before the lookup.
    std::vector<Rect> captured;

    // A hit gives a 24-bit picture of the rectangle's size in one colour. A miss gives an empty
    // HDIB, which the stage treats as a failed capture.
    HDIB CaptureScreenDib(const Rect& rect) override {
        captured.push_back(rect);
        const auto found = screen.find({rect.left, rect.top, rect.right, rect.bottom});
        if (found == screen.end()) {
            return {};
        }
        return FillDib(rect.Width(), rect.Height(), 24, found->second);
    }
};

// Builds backgrounds of small shows on a screen of the chosen depth.
class BackgroundTest : public ::testing::Test {
protected:
    // m_screen is declared first, so the screen depth is set before any other member exists.
    // Pointing the host at m_device sends every capture to this test's table. Forgetting the
    // built-in picture keeps a tile loaded by one test, such as the fallback test, from turning up
    // in a test that expects none.
    explicit BackgroundTest(int bitsPerPixel = 32) : m_screen(bitsPerPixel) {
        platform::Host().graphics = &m_device;
        ForgetBuiltinBackgroundPicture();
    }
    // Clears the picture again so nothing this test loaded carries on into the next test.
    ~BackgroundTest() override { ForgetBuiltinBackgroundPicture(); }

    // The frame after building the background for a show of width × height.
    CDibKTO* Build(int width, int height, ShowEnvironment environment = {}) {
        // Without monitors the show becomes one monitor at the origin of exactly width × height.
        // An environment that names monitors is used as given, even when it is smaller than the
        // show (see the desktop test's 2 × 1 monitor under a 4 × 3 show).
        if (environment.monitors.empty()) {
            environment.primaryRect = {0, 0, width, height};
            environment.showRect = environment.primaryRect;
            environment.monitors = {environment.primaryRect};
        }
        // Every call makes a new stage, so a second Build in one test starts from a new stage but
        // keeps the same document and presenter.
        m_stage = std::make_unique<ShowStage>(m_presenter, m_window, std::move(environment));
        // The document is attached before BuildBackground, which reads the background settings
        // from it.
        m_stage->AttachDocument(&m_document);
        m_stage->BuildBackground(width, height);
        return m_stage->Frame();
    }

    // The fit values used below are 0 stretch, 1 centre and 2 tile; 3 counts as unknown. This also
    // sets the background type to picture, so any other type must be set after this call.
    void UsePicture(HDIB picture, int fit) {
        auto dib = std::make_unique<CDIB>();
        dib->SetDib(std::move(picture));
        m_document.SetBackgroundPicture(std::move(dib));
        m_document.m_backgroundType = kBackgroundPicture;
        m_document.m_pictureFit = fit;
    }

    // Two monitors side by side, a × h and b × h, with the show spread over both.
    static ShowEnvironment TwoMonitors(int a, int b, int h) {
        ShowEnvironment environment;
        environment.multiMonitorEnabled = true;
        environment.primaryRect = {0, 0, a, h};
        environment.showRect = {0, 0, a + b, h};
        environment.monitors = {{0, 0, a, h}, {a, 0, a + b, h}};
        return environment;
    }

    // Every pixel of a row of the frame, left to right.
    static std::vector<std::uint32_t> Row(CDibKTO& frame, int y) {
        std::vector<std::uint32_t> out;
        for (int x = 0; x < frame.GetWidth(); ++x) {
            out.push_back(frame.GetPixel(x, y));
        }
        return out;
    }

    ScreenHost m_screen;
    FakeCaptureDevice m_device;
    RecordingPresenter m_presenter;
    FakeShowWindow m_window;
    CScreenSaverDoc m_document;
    std::unique_ptr<ShowStage> m_stage;
};

// Rgb32 values with red in bits 16 to 23. kBlack equals Rgb32(0, 0, 0).
const std::uint32_t kRed = Rgb32(255, 0, 0);
const std::uint32_t kBlue = Rgb32(0, 0, 255);
const std::uint32_t kBlack = 0;

TEST_F(BackgroundTest, SolidColourFillsTheFrameAndPresentsIt) {
    m_document.m_backgroundType = kBackgroundSolid;
    m_document.m_solidColour = MakeColorRef(10, 20, 30);
    CDibKTO* frame = Build(3, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetHeight(), 2);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(3, Rgb32(10, 20, 30))));
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>(3, Rgb32(10, 20, 30))));
    EXPECT_EQ(m_stage->ShowWidth(), 3);
    // Kind 1 presents the whole new stage at once.
    EXPECT_EQ(m_presenter.transfers.size(), 1u);
}

// Only the first and last pixels along the gradient are checked, so the colours in between are not
// fixed by this test. The second Build changes just the direction and reuses the same colours.
TEST_F(BackgroundTest, GradientsRunFromTheFirstColourAtTopOrLeft) {
    m_document.m_backgroundType = kBackgroundGradient;
    m_document.m_gradientColour1 = MakeColorRef(255, 0, 0);
    m_document.m_gradientColour2 = MakeColorRef(0, 0, 255);
    m_document.m_gradientHorizontal = 0;
    CDibKTO* vertical = Build(2, 4);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->GetPixel(0, 0), kRed);
    EXPECT_EQ(vertical->GetPixel(1, 3), kBlue);

    m_document.m_gradientHorizontal = 1;
    CDibKTO* horizontal = Build(4, 2);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->GetPixel(0, 1), kRed);
    EXPECT_EQ(horizontal->GetPixel(3, 0), kBlue);
}

// Fit 0 with a 1 × 1 picture: every pixel of the 3 × 2 show takes its one colour.
TEST_F(BackgroundTest, StretchedPictureFillsTheShow) {
    UsePicture(FillDib(1, 1, 24, Opaque(0, 200, 0)), 0);
    CDibKTO* frame = Build(3, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(3, Rgb32(0, 200, 0))));
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>(3, Rgb32(0, 200, 0))));
}

TEST_F(BackgroundTest, CentredPictureSitsOnBlackWithTheExtraRowAbove) {
    UsePicture(FillDib(1, 1, 24, Opaque(255, 0, 0)), 1);
    CDibKTO* frame = Build(3, 2);
    ASSERT_NE(frame, nullptr);
    // Column (3 - 1) div 2 = 1; (2 - 1) div 2 = 0 rows are left below it.
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>{kBlack, kBlack, kBlack}));
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>{kBlack, kRed, kBlack}));
}

TEST_F(BackgroundTest, TiledPictureRepeatsFromTheBottomLeftCorner) {
    // Top row red, bottom row blue; the partial tile lies at the top.
    UsePicture(
        PaintDib(1, 2, 24,
                 [](int, int row) { return row == 0 ? Opaque(0, 0, 255) : Opaque(255, 0, 0); }),
        2);
    // A 2 × 3 show takes one whole 1 × 2 tile in its bottom two rows (y 2 blue, y 1 red). Only the
    // tile's bottom, blue row fits in y 0.
    CDibKTO* frame = Build(2, 3);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 2), (std::vector<std::uint32_t>{kBlue, kBlue}));
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>{kRed, kRed}));
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>{kBlue, kBlue}));
}

TEST_F(BackgroundTest, BackgroundsThatDoNotExistLeaveTheStageEmpty) {
    struct Case {
        int type;
        int fit;
        bool picture;
    };
    // Each case must give no frame, no background and no presentation at all.
    const Case cases[] = {
        {kBackgroundPicture, 0, false}, // a picture background without a picture
        {kBackgroundPicture, 3, true},  // an unknown picture fit
        {7, 0, true},                   // an unknown background type
    };
    for (const Case& c : cases) {
        // Clears the picture left by the previous case, so the first case really has no picture.
        m_document.SetBackgroundPicture(nullptr);
        if (c.picture) {
            UsePicture(FillDib(1, 1, 24, Opaque(1, 2, 3)), c.fit);
        }
        // Set after UsePicture, which would otherwise force the picture type; this is how case 7
        // gets its unknown type.
        m_document.m_backgroundType = c.type;
        // Leaves only this case's transfers to be checked.
        m_presenter.transfers.clear();
        EXPECT_EQ(Build(3, 2), nullptr);
        EXPECT_EQ(m_stage->Background(), nullptr);
        EXPECT_TRUE(m_presenter.transfers.empty());
    }
}

TEST_F(BackgroundTest, CapturedDesktopAtHalfBrightnessIsCentredOnBlack) {
    m_document.m_backgroundType = kBackgroundDesktop;
    m_document.m_captureDarkening = 2;
    ShowEnvironment environment;
    environment.primaryRect = {0, 0, 2, 1};
    environment.showRect = {0, 0, 2, 1};
    environment.monitors = {environment.primaryRect};
    // The capture of the 2 × 1 primary monitor succeeds with white. Darkening 2 scales it to 50
    // percent.
    m_device.screen[{0, 0, 2, 1}] = Opaque(255, 255, 255);
    CDibKTO* frame = Build(4, 3, environment);
    ASSERT_NE(frame, nullptr);
    // 255 × 50 div 100 = 127 in every channel; column 1, one row below and one above.
    const std::uint32_t grey = Rgb32(127, 127, 127);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(4, kBlack)));
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>{kBlack, grey, grey, kBlack}));
    EXPECT_EQ(Row(*frame, 2), (std::vector<std::uint32_t>(4, kBlack)));
    // One message pump for the one monitor captured; the two-monitor test below sees two.
    EXPECT_EQ(m_window.pumps, 1);
}

TEST_F(BackgroundTest, CapturedDesktopBrightnessFollowsTheDarkening) {
    // Each pair is a darkening and the level white should keep. 255 × 75 div 100 = 191 and 255 ×
    // 25 div 100 = 63. Darkening 0, and 9, which lies outside 1 to 3, both leave 255.
    const std::pair<int, int> cases[] = {{1, 191}, {3, 63}, {0, 255}, {9, 255}};
    for (const auto& [darkening, level] : cases) {
        m_document.m_backgroundType = kBackgroundDesktop;
        m_document.m_captureDarkening = darkening;
        m_device.screen[{0, 0, 1, 1}] = Opaque(255, 255, 255);
        // With no environment given, Build asks for a capture of {0, 0, 1, 1}, the entry set just
        // above.
        CDibKTO* frame = Build(1, 1);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetPixel(0, 0), Rgb32(level, level, level)) << darkening;
    }
}

// Only the left monitor has a table entry, so the right capture fails. Its three columns stay
// black, while the left two show the red capture.
TEST_F(BackgroundTest, CapturedDesktopOverTwoMonitorsLeavesAnUncapturedOneBlack) {
    m_document.m_backgroundType = kBackgroundDesktop;
    m_document.m_captureDarkening = 0;
    m_device.screen[{0, 0, 2, 1}] = Opaque(255, 0, 0);
    CDibKTO* frame = Build(5, 1, TwoMonitors(2, 3, 1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>{kRed, kRed, kBlack, kBlack, kBlack}));
    EXPECT_EQ(m_device.captured, (std::vector<Rect>{{0, 0, 2, 1}, {2, 0, 5, 1}}));
    EXPECT_EQ(m_window.pumps, 2);
}

TEST_F(BackgroundTest, FailedCaptureFallsBackToTheTiledBuiltInPicture) {
    // The resource is stored under type "JPEG" and name "BACKGROUND". The table has no entry for
    // {0, 0, 100, 60}, so the desktop capture fails and the stage tiles the decoded picture
    // instead.
    m_screen.host.resources[{"JPEG", "BACKGROUND"}] =
        Bytes(BuiltinBackgroundJpeg().begin(), BuiltinBackgroundJpeg().end());
    m_document.m_backgroundType = kBackgroundDesktop;
    CDibKTO* frame = Build(100, 60);
    ASSERT_NE(frame, nullptr);
    const HDIB& tile = BuiltinBackgroundPicture();
    ASSERT_TRUE(tile);
    const int side = DibWidth(tile);
    ASSERT_EQ(side, 48);
    // The bottom-left pixel of the tile repeats every 48 columns along the bottom row.
    const RgbColor corner = DibGetPixelColor(tile, 0, side - 1);
    const std::uint32_t expected = Rgb32(corner.red, corner.green, corner.blue);
    EXPECT_EQ(frame->GetPixel(0, 59), expected);
    EXPECT_EQ(frame->GetPixel(48, 59), expected);
    // Tiles start at columns 0, 48 and 96; the last is cut to 4 columns by the 100-wide show.
    EXPECT_EQ(frame->GetPixel(96, 59), expected);
}

// No resource is registered, so both the capture and the fallback fail. No frame or background is
// built.
TEST_F(BackgroundTest, FailedCaptureWithoutBuiltInPictureLeavesNoBackground) {
    m_document.m_backgroundType = kBackgroundDesktop;
    EXPECT_EQ(Build(4, 4), nullptr);
    EXPECT_EQ(m_stage->Background(), nullptr);
}

TEST_F(BackgroundTest, StretchOverTwoMonitorsScalesThePictureToEachMonitor) {
    // Red | blue. Stretched to the 2-wide monitor the columns stay as they are; the 3-wide
    // monitor starts again with red. One stretch over 5 columns would not put red at x = 2.
    UsePicture(PaintDib(2, 1, 24,
                        [](int x, int) { return x == 0 ? Opaque(255, 0, 0) : Opaque(0, 0, 255); }),
               0);
    CDibKTO* frame = Build(5, 2, TwoMonitors(2, 3, 2));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixel(0, 0), kRed);
    EXPECT_EQ(frame->GetPixel(1, 0), kBlue);
    EXPECT_EQ(frame->GetPixel(2, 0), kRed);
    EXPECT_EQ(frame->GetPixel(4, 1), kBlue);
}

TEST_F(BackgroundTest, CentreOverTwoMonitorsCutsAWidePictureAroundItsMiddleOnEach) {
    // Five columns 10, 20, ... 50 of red; each 3-wide monitor shows the middle three.
    UsePicture(PaintDib(5, 1, 24, [](int x, int) { return Opaque(10 * (x + 1), 0, 0); }), 1);
    // The 5-wide picture on each 3-wide monitor starts at (5 - 3) div 2 = 1, giving columns 2 to 4
    // (20, 30, 40) on each monitor.
    CDibKTO* frame = Build(6, 1, TwoMonitors(3, 3, 1));
    ASSERT_NE(frame, nullptr);
    const std::uint32_t c2 = Rgb32(20, 0, 0);
    const std::uint32_t c3 = Rgb32(30, 0, 0);
    const std::uint32_t c4 = Rgb32(40, 0, 0);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>{c2, c3, c4, c2, c3, c4}));
}

TEST_F(BackgroundTest, CentreOverTwoMonitorsPlacesASmallPictureInTheMiddleOfEach) {
    UsePicture(FillDib(1, 1, 24, Opaque(255, 0, 0)), 1);
    // Each 3 × 3 monitor centres the 1 × 1 picture at column (3 - 1) div 2 = 1 and row 1. That
    // puts red at x 1 and x 4 of the middle row.
    CDibKTO* frame = Build(6, 3, TwoMonitors(3, 3, 3));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 1),
              (std::vector<std::uint32_t>{kBlack, kRed, kBlack, kBlack, kRed, kBlack}));
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(6, kBlack)));
}

TEST_F(BackgroundTest, CentreOverTwoMonitorsPutsTheOddSpareRowAboveAsOnOneMonitor) {
    // One spare row on each 3 x 2 monitor: (2 - 1) div 2 = 0 rows are left below the picture,
    // as the single-monitor centring leaves them.
    UsePicture(FillDib(1, 1, 24, Opaque(255, 0, 0)), 1);
    CDibKTO* frame = Build(6, 2, TwoMonitors(3, 3, 2));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(6, kBlack)));
    EXPECT_EQ(Row(*frame, 1),
              (std::vector<std::uint32_t>{kBlack, kRed, kBlack, kBlack, kRed, kBlack}));
}

// On an 8-bit screen the backgrounds are display-palette indexes. White (0xFE) and black (0)
// are palette colours, so the dithering leaves them exact.
class EightBitBackgroundTest : public BackgroundTest {
protected:
    // Passes depth 8 to the base, so ScreenHost sets the 8-bit screen before the stage is built.
    EightBitBackgroundTest() : BackgroundTest(8) {}
};

constexpr std::uint32_t kWhite8 = 0xFE;

TEST_F(EightBitBackgroundTest, SolidWhiteIsOneDisplayIndex) {
    m_document.m_backgroundType = kBackgroundSolid;
    m_document.m_solidColour = MakeColorRef(255, 255, 255);
    CDibKTO* frame = Build(3, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDepth(), 8);
    EXPECT_EQ(Row(*frame, 0), (std::vector<std::uint32_t>(3, kWhite8)));
    // An 8-bit frame comes with a stage palette of 256 entries.
    EXPECT_EQ(m_stage->StagePalette().size(), 256u);
}

TEST_F(EightBitBackgroundTest, PicturesAreReducedStretchedCentredAndTiled) {
    // Column 0 is white; every other column is black.
    const auto whiteBlack = [](int x, int) {
        return x == 0 ? Opaque(255, 255, 255) : Opaque(0, 0, 0);
    };
    struct Case {
        int width;
        int height;
        int fit;
        int showWidth;
        std::vector<std::uint32_t> bottomRow;
    };
    const Case cases[] = {
        // Stretch to the picture's own size: only the colours are reduced.
        {2, 1, 0, 2, {kWhite8, 0}},
        // Centre: column (4 - 2) div 2 = 1.
        {2, 1, 1, 4, {0, kWhite8, 0, 0}},
        // Tile: white, black, white.
        {2, 1, 2, 3, {kWhite8, 0, kWhite8}},
    };
    // UsePicture replaces the previous case's picture each time. With a one-row show, Row 0 is
    // also the bottom row.
    for (const Case& c : cases) {
        UsePicture(PaintDib(c.width, c.height, 24, whiteBlack), c.fit);
        CDibKTO* frame = Build(c.showWidth, 1);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Row(*frame, 0), c.bottomRow) << "fit " << c.fit;
    }
}

TEST_F(EightBitBackgroundTest, StretchingAnOddSizedPictureSamplesIt) {
    // A 1 × 1 white picture stretched to 3 × 2; only the lower row is checked.
    UsePicture(FillDib(1, 1, 24, Opaque(255, 255, 255)), 0);
    CDibKTO* frame = Build(3, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Row(*frame, 1), (std::vector<std::uint32_t>(3, kWhite8)));
}

TEST_F(EightBitBackgroundTest, CapturedDesktopUsesTheEightBitCentring) {
    m_document.m_backgroundType = kBackgroundDesktop;
    // The one-pixel white capture must come out as the white index, not as a 32-bit value.
    m_device.screen[{0, 0, 1, 1}] = Opaque(255, 255, 255);
    CDibKTO* frame = Build(1, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixel(0, 0), kWhite8);
}

} // namespace
} // namespace showsaver
