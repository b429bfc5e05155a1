#pragma once

#include "core/media/fli_doc.h"
#include "core/media/media_wnd.h"

#include <atomic>
#include <memory>

namespace showsaver {

// An FLI/FLC animation in a clip window. It needs no outside engine: frame 0 comes from the
// document, the following frames are decoded from the file on the window's own 40 ms timer, one
// frame every second period, and the host stretches the 8-bit frame over the window.
class CFliWnd final : public CMediaWnd {
public:
    // The frame timer's period and the accumulator that advances one frame every second period.
    static constexpr int kTimerPeriodMs = 40;
    static constexpr int kElapsedPerMessage = 20;

    explicit CFliWnd(std::unique_ptr<platform::IClipWindow> window);
    ~CFliWnd() override;

    [[nodiscard]] bool OpenFile() override;
    [[nodiscard]] bool OpenEmpty() override { return false; }
    void CloseFile() override;
    // The animation runs on its own timer.
    void Tick() override {}
    void AfterCreate() override;
    void BeforeDestroy() override;

    // The timer callback: at most one frame message is queued at any time.
    void OnFrameTimer() override;
    void OnFrameMessage() override;
    void OnPaint() override;

    // One frame on: the counter, the ring frame, the rewind to the loop start and the end of a
    // clip that plays once.
    void Advance();

    std::unique_ptr<CFliDoc> m_pDoc;
    // The working copy of the document's bitmap that every frame is decoded into.
    HDIB m_hFrame;
    int m_fileError = 0;
    int m_counter = -1;
    std::unique_ptr<FliFile> m_file;
    int m_firstDraw = 1;
    std::atomic<int> m_timerPending{0};
    int m_elapsed = 0;
    int m_frameInterval = 40;
    int m_timerId = 0;
};

} // namespace showsaver
