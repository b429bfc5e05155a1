#pragma once

#include "hosts/win32/engines/control_host.h"
#include "hosts/win32/engines/engine_wnd.h"
#include "platform/sound.h"

#include <dshow.h>
#include <memory>
#include <string>

namespace showsaver::win32 {

// One file in a DirectShow filter graph: the system's own media framework, for clips and music
// whose vendor engine is missing.
class DirectShowGraph {
public:
    // Builds the graph that plays the file; false when DirectShow can't render it.
    [[nodiscard]] bool Render(const std::string& path);
    // The picture's natural size; false for sound only.
    [[nodiscard]] bool VideoSize(long& width, long& height);
    // Puts the video into owner as a child window; its mouse and keys go to owner.
    void AttachVideo(HWND owner);
    void PlaceVideo(const RECT& rect);
    void ShowVideo(bool visible);
    // Takes the video out of its owner again (before the owner goes).
    void DetachVideo();
    // Runs the graph; false when it refuses.
    bool Run();
    void Pause();
    void Stop();
    void Mute();
    [[nodiscard]] double Duration();
    [[nodiscard]] double Position();
    void SetPosition(double seconds);
    // Takes the graph's pending events; true when the end of the file was among them.
    [[nodiscard]] bool TakeCompletion();
    // Sends message to window whenever the graph has events waiting.
    void NotifyWindow(HWND window, UINT message);

private:
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IMediaControl> m_control;
    ComPtr<IMediaEventEx> m_events;
    ComPtr<IMediaPosition> m_position;
    ComPtr<IVideoWindow> m_video;
    ComPtr<IBasicVideo> m_basicVideo;
    ComPtr<IBasicAudio> m_audio;
    bool m_videoAttached = false;
};

// A video clip through DirectShow: the video window is a child of the clip window with the
// clip's natural size placed, the graph's end event ends a clip that plays once or rewinds a
// looping one, and the mute silences the graph's sound.
class CDirectShowWnd final : public CEngineWnd {
public:
    CDirectShowWnd(std::unique_ptr<Win32ClipWindow> window, std::unique_ptr<DirectShowGraph> graph);
    ~CDirectShowWnd() override;

    [[nodiscard]] bool OpenFile() override { return m_graph != nullptr; }
    // The window exists only for a file the graph has rendered.
    [[nodiscard]] bool OpenEmpty() override { return false; }
    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void Relayout() override;
    void OnPaint() override;

private:
    std::unique_ptr<DirectShowGraph> m_graph;
    bool m_hasVideo = false;
    int m_isPlaying = 0;
};

// Music that is not module music through DirectShow: played once, or rewound at its end when
// endless; the end of music played once is reported to the music window's events.
class DirectShowMusicEngine final : public platform::IMusicEngine {
public:
    explicit DirectShowMusicEngine(platform::IMusicEvents* events);
    ~DirectShowMusicEngine() override;
    DirectShowMusicEngine(const DirectShowMusicEngine&) = delete;
    DirectShowMusicEngine& operator=(const DirectShowMusicEngine&) = delete;

    void SetEndless(bool endless) override { m_endless = endless; }
    [[nodiscard]] bool Open(const std::string& path) override;
    [[nodiscard]] double DurationSeconds() override { return m_graph.Duration(); }
    [[nodiscard]] double PositionSeconds() override { return m_graph.Position(); }
    void SetPositionSeconds(double seconds) override { m_graph.SetPosition(seconds); }
    void Start() override;
    void Pause() override { m_graph.Pause(); }
    void Stop() override;
    [[nodiscard]] std::string Title() override { return std::string(); }
    [[nodiscard]] std::string Info() override { return std::string(); }

    // The graph's events arrived at the engine's message window.
    void OnGraphEvents();

private:
    platform::IMusicEvents* m_pEvents;
    DirectShowGraph m_graph;
    HWND m_window = nullptr;
    bool m_endless = false;
};

} // namespace showsaver::win32
