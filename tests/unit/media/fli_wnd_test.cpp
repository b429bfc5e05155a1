#include "authoring/flic_writer.h"
#include "core/media/fli_wnd.h"
#include "core/package/package_header.h"
#include "core/saver/saver_app.h"
#include "hosts/headless/headless_clip.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_screen.h"
#include "media_doubles.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using authoring::FlicPixels;

using testing::NullShowWindow;

// Frame k of a 2 × 1 animation is the picture {k, k}.
[[nodiscard]] std::vector<FlicPixels> CountingFrames(int count) {
    std::vector<FlicPixels> frames;
    for (int k = 0; k < count; ++k) {
        frames.push_back(FlicPixels(2, static_cast<std::uint8_t>(k)));
    }
    return frames;
}

class FliWndTest : public ::testing::Test {
protected:
    FliWndTest() {
        TheApp().previewMode = false;
        ThePackageHeader().noSplash = 1;
        ResetEngineChecks();
    }
    ~FliWndTest() override { ThePackageHeader().noSplash = 0; }

    std::string WriteFile(const std::string& name, const Bytes& bytes) {
        const std::string path = m_folder.Slash() + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A clip made by the factory for the file and created as the show controller does.
    std::unique_ptr<CMediaWnd> Open(const std::string& path, int loop) {
        std::unique_ptr<CMediaWnd> clip = CreateMediaWindow(m_engines, path);
        if (clip == nullptr) {
            return nullptr;
        }
        clip->m_customPlacement = 0;
        clip->m_loop = loop;
        clip->m_embedded = 1;
        if (!clip->Create(&m_showWindow, path, true)) {
            return nullptr;
        }
        return clip;
    }

    [[nodiscard]] headless::HeadlessClipWindow& Window() { return *m_engines.ClipWindows().back(); }
    // The index of the frame's first pixel as the window last drew it.
    [[nodiscard]] int Shown() {
        const HDIB& frame = Window().Frame();
        const auto format = DibCheckFormat(frame.View());
        return format ? frame.Data()[format->bitsOffset] : -1;
    }

    headless::HeadlessHost m_host;
    testing::TempFolder m_folder;
    headless::SilentMediaEngines m_engines;
    NullShowWindow m_showWindow;
};

TEST_F(FliWndTest, TenFrameFlcThatDoesNotLoopFinishesOnTheTenthAdvanceWithTheRingFrame) {
    const std::string path = WriteFile(
        "ten.flc", authoring::MakeFlicAnimation(2, 1, true, {{0, 0, 0}}, CountingFrames(10)));
    std::unique_ptr<CMediaWnd> clip = Open(path, 0);
    ASSERT_NE(clip, nullptr);
    auto& fli = dynamic_cast<CFliWnd&>(*clip);
    EXPECT_EQ(fli.m_counter, -1);
    EXPECT_EQ(fli.m_pDoc->m_frameCount, 10);

    // One advance every second 40 ms period: nine advances (720 ms) show frames 1 to 9.
    for (int advance = 1; advance <= 9; ++advance) {
        Window().AdvanceTime(80);
        EXPECT_EQ(Shown(), advance) << "advance " << advance;
        EXPECT_EQ(fli.m_finished, 0) << "advance " << advance;
    }
    // The tenth (800 ms) shows the ring frame, which brings back frame 0, and ends the clip.
    Window().AdvanceTime(80);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(fli.m_counter, 9);
    EXPECT_EQ(fli.m_finished, 1);
    EXPECT_EQ(fli.m_wantPlaying, 0);

    // The timer goes on, but nothing advances any more.
    const int drawn = Window().FramesDrawn();
    Window().AdvanceTime(400);
    EXPECT_EQ(Window().FramesDrawn(), drawn);
    EXPECT_EQ(fli.m_counter, 9);
}

TEST_F(FliWndTest, LoopingFliRunsThroughTheRingFrameAndStartsOverAtFrameOne) {
    const std::string path = WriteFile(
        "three.FLI", authoring::MakeFlicAnimation(2, 1, false, {{0, 0, 0}}, CountingFrames(3)));
    std::unique_ptr<CMediaWnd> clip = Open(path, 1);
    ASSERT_NE(clip, nullptr);
    auto& fli = dynamic_cast<CFliWnd&>(*clip);

    std::vector<int> shown;
    for (int advance = 0; advance < 8; ++advance) {
        fli.Advance();
        shown.push_back(Shown());
    }
    // Frames 1, 2, the ring frame (frame 0's picture), then 1 again: frame 0's own record is
    // never decoded again.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(fli.m_finished, 0);
}

TEST_F(FliWndTest, TimerKeepsAtMostOneFrameMessageQueued) {
    const std::string path = WriteFile(
        "two.flc", authoring::MakeFlicAnimation(2, 1, true, {{0, 0, 0}}, CountingFrames(2)));
    std::unique_ptr<CMediaWnd> clip = Open(path, 1);
    ASSERT_NE(clip, nullptr);
    auto& fli = dynamic_cast<CFliWnd&>(*clip);

    // Three timer periods before the window handles anything: one message only.
    fli.OnFrameTimer();
    fli.OnFrameTimer();
    fli.OnFrameTimer();
    EXPECT_EQ(fli.m_timerPending.load(), 1);
    fli.OnFrameMessage();
    EXPECT_EQ(fli.m_timerPending.load(), 0);
    EXPECT_EQ(fli.m_elapsed, 20);
    EXPECT_EQ(fli.m_counter, -1);
    fli.OnFrameTimer();
    fli.OnFrameMessage();
    // The second message reaches the 40 ms interval: one frame on, the accumulator emptied.
    EXPECT_EQ(fli.m_elapsed, 0);
    EXPECT_EQ(fli.m_counter, 0);

    // Paused, messages keep coming and nothing accumulates.
    fli.m_wantPlaying = 0;
    fli.OnFrameTimer();
    fli.OnFrameMessage();
    EXPECT_EQ(fli.m_elapsed, 0);
    EXPECT_EQ(fli.m_timerPending.load(), 0);
}

TEST_F(FliWndTest, FileThatIsNoAnimationIsRefusedAndNoWindowIsMade) {
    Bytes notAnimation(200, 0);
    notAnimation[4] = 0x11;
    notAnimation[5] = 0xAF;
    // Magic FLI, but width and height 0.
    const std::string empty = WriteFile("empty.fli", notAnimation);
    const std::string text = WriteFile("text.flc", Bytes(300, 'x'));
    for (const std::string& path : {empty, text, m_folder.Slash() + "missing.flc"}) {
        std::unique_ptr<CMediaWnd> clip = CreateMediaWindow(m_engines, path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_FALSE(clip->Create(&m_showWindow, path, true)) << path;
        EXPECT_EQ(clip->m_openFailed, 1) << path;
        EXPECT_FALSE(clip->HasWindow()) << path;
    }
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(FliWndTest, WindowPlacesItselfByTheAnimationSizeAndKillsItsTimerWhenDestroyed) {
    const std::string path = WriteFile(
        "wide.flc", authoring::MakeFlicAnimation(64, 32, true, {{0, 0, 0}}, CountingFrames(2)));
    std::unique_ptr<CMediaWnd> clip = CreateMediaWindow(m_engines, path);
    ASSERT_NE(clip, nullptr);
    clip->m_customPlacement = 1;
    clip->m_percentX = 100;
    clip->m_percentY = 100;
    clip->m_centerX = 320;
    clip->m_centerY = 240;
    clip->m_showWidth = 640;
    clip->m_showHeight = 480;
    ASSERT_TRUE(clip->Create(&m_showWindow, path, true));
    // Natural 64 × 32 at 100 % around the centre of a 640 × 480 show.
    EXPECT_EQ(Window().WindowRect(), (Rect{288, 224, 352, 256}));
    EXPECT_TRUE(Window().Visible());
    EXPECT_EQ(clip->m_naturalWidth, 64);

    clip->DestroyWindow();
    EXPECT_EQ(clip->m_destroyed, 1);
    auto& fli = dynamic_cast<CFliWnd&>(*clip);
    EXPECT_EQ(fli.m_timerId, 0);
    EXPECT_EQ(fli.m_pDoc, nullptr);
    EXPECT_FALSE(fli.m_hFrame);
}

} // namespace
} // namespace showsaver
