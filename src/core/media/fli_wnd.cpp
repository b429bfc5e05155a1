/*
 * Plays an FLI/FLC animation in a clip window. OpenFile loads the document's header and frame 0,
 * takes the working bitmap from it through DibCopy and opens a second read stream at the loop
 * start. The frame timer queues at most one frame message at a time. While playing, each message
 * adds to an accumulator, and when it reaches the interval Advance decodes the next record into
 * the working bitmap and repaints. Advance rewinds to the loop start after the last frame, or
 * stops there when the clip is not looping.
 */
#include "core/media/fli_wnd.h"

#include "platform/services.h"

namespace showsaver {

CFliWnd::CFliWnd(std::unique_ptr<platform::IClipWindow> window) : CMediaWnd(std::move(window)) {
    m_loop = 0;
    // Playing starts at once, so the first frame messages already advance.
    m_wantPlaying = 1;
}

CFliWnd::~CFliWnd() {
    DestroyWindow();
}

bool CFliWnd::OpenFile() {
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr || files->Kind(m_strPath) != platform::PathKind::File) {
        return false;
    }
    auto document = std::make_unique<CFliDoc>();
    if (!document->OnOpenDocument(m_strPath)) {
        return false;
    }
    // A file that is no animation, or one of no size, would leave a window that paints nothing,
    // never finishes and can't be placed; such a clip is refused instead.
    if (!document->m_hFrame || document->m_width == 0 || document->m_height == 0) {
        return false;
    }
    m_pDoc = std::move(document);
    std::unique_ptr<platform::IReadableFile> stream = files->OpenRead(m_strPath);
    if (stream == nullptr) {
        // Without a stream the clip still opens and shows frame 0, and Advance returns early from
        // then on.
        m_fileError = 1;
    } else {
        m_file = std::make_unique<FliFile>(std::move(stream));
        // Frame 0 is already decoded, so the stream starts at the record after it.
        m_file->Seek(m_pDoc->m_loopStart);
    }
    m_hFrame = DibCopy(m_pDoc->m_hFrame);
    return true;
}

void CFliWnd::CloseFile() {
    m_pDoc.reset();
    m_hFrame.Reset();
}

void CFliWnd::AfterCreate() {
    if (Window().StartFrameTimer(kTimerPeriodMs)) {
        m_timerId = 1;
    }
    if (m_pDoc != nullptr) {
        Place(m_pDoc->m_width, m_pDoc->m_height);
    }
}

void CFliWnd::BeforeDestroy() {
    if (m_timerId != 0) {
        Window().KillFrameTimer();
        m_timerId = 0;
    }
}

void CFliWnd::OnFrameTimer() {
    int expected = 0;
    // The exchange succeeds only when no message is pending, so ticks that arrive before
    // OnFrameMessage's fetch_sub are dropped rather than queued.
    if (!m_timerPending.compare_exchange_strong(expected, 1)) {
        return;
    }
    if (HasWindow()) {
        Window().PostFrameMessage();
    }
}

void CFliWnd::OnFrameMessage() {
    if (m_wantPlaying != 0) {
        m_elapsed += kElapsedPerMessage;
        // With 20 added per message and an interval of 40, every second message advances, which is
        // once per 80 ms on the 40 ms timer.
        if (m_elapsed >= m_frameInterval) {
            m_elapsed = 0;
            Advance();
        }
    }
    m_timerPending.fetch_sub(1);
}

void CFliWnd::Advance() {
    if (m_fileError != 0 || m_pDoc == nullptr || m_file == nullptr) {
        return;
    }
    ++m_counter;
    bool paletteChanged = false;
    // Counter 0 is the record after frame 0. With 3 frames, counters 0, 1 and 2 show frames 1, 2
    // and the last, and counter 3 wraps here.
    if (m_counter == m_pDoc->m_frameCount) {
        // The record after the ring frame, when a file has one, then back to frame 1.
        (void)m_pDoc->DecodeNextFrame(*m_file, m_hFrame, paletteChanged);
        m_counter = 0;
        m_file->Seek(m_pDoc->m_loopStart);
    }
    (void)m_pDoc->DecodeNextFrame(*m_file, m_hFrame, paletteChanged);
    if (HasWindow()) {
        Window().InvalidateAndUpdate();
    }
    // With 3 frames and no loop, the third Advance reaches counter 2 and ends the clip on the last
    // frame.
    if (m_loop == 0 && m_counter == m_pDoc->m_frameCount - 1) {
        m_wantPlaying = 0;
        m_finished = 1;
    }
}

void CFliWnd::OnPaint() {
    if (!m_hFrame) {
        return;
    }
    Window().DrawFrame(m_hFrame, m_firstDraw != 0);
    m_firstDraw = 0;
}

} // namespace showsaver
