#pragma once

#include "platform/sound.h"

#include <cstdint>
#include <memory>
#include <string>

using GstElement = struct _GstElement;
using GstBus = struct _GstBus;

namespace showsaver::linux_host {

class SdlSound;
class SdlWaveOutput;

// Whether GStreamer starts and has its playbin; asked once per process.
[[nodiscard]] bool GstPlaybinAvailable();
// Whether GStreamer has an element of that name (a demuxer or decoder a kind of file needs).
[[nodiscard]] bool GstHasElement(const char* name);

// One file or address played by a GStreamer playbin. The picture goes into an X window of the
// caller's (the video overlay), the sound into the player's own sound stream (or nowhere
// without a sound device). The bus is read only when the caller asks (TakeEvents, on the show's
// thread): nothing here waits for the pipeline.
class GstPlayback {
public:
    // What the bus said since the last call.
    struct Events {
        // The first picture (or the sound's start) is ready: the natural size is known.
        bool prerolled = false;
        bool ended = false;
        // The file can't be played (no plugin for it, unreadable, a broken stream).
        bool failed = false;
    };

    // sound receives the audio; null (or a host without a device) drops it in time.
    explicit GstPlayback(SdlSound* sound) : m_sound(sound) {}
    ~GstPlayback();
    GstPlayback(const GstPlayback&) = delete;
    GstPlayback& operator=(const GstPlayback&) = delete;

    // Builds the playbin for a local file or a network address; with video false the picture
    // is thrown away. False when GStreamer is missing or the name can't be made an address.
    [[nodiscard]] bool Open(const std::string& path, bool video);
    // The X window the picture is drawn into, stretched to its size. Before Preroll.
    void SetVideoWindow(std::uint64_t window);
    // Redraws the last picture at the window's present size.
    void ExposeVideo();
    void SetMuted(bool muted);
    // Starts loading the file without playing it.
    void Preroll();
    void Play();
    void Pause();
    // Back to the beginning; the caller plays again.
    void Rewind();
    // Stops and lets go of the file.
    void Stop();
    [[nodiscard]] Events TakeEvents();
    // The picture's size once prerolled (pixel aspect applied); false for sound only.
    [[nodiscard]] bool VideoSize(int& width, int& height) const;
    [[nodiscard]] double DurationSeconds() const;
    [[nodiscard]] double PositionSeconds() const;
    void SetPositionSeconds(double seconds);

private:
    void ReleaseSound();

    SdlSound* m_sound;
    GstElement* m_playbin = nullptr;
    GstElement* m_videoSink = nullptr;
    GstBus* m_bus = nullptr;
    std::shared_ptr<SdlWaveOutput> m_output;
};

// Music that is not module music through a playbin without picture: played once (its end
// reported to the music window's events) or endlessly (rewound at its end). Its messages are
// read once per show tick through the sound's polling.
class GstMusicEngine final : public platform::IMusicEngine {
public:
    GstMusicEngine(platform::IMusicEvents& events, SdlSound& sound);
    ~GstMusicEngine() override;
    GstMusicEngine(const GstMusicEngine&) = delete;
    GstMusicEngine& operator=(const GstMusicEngine&) = delete;

    void SetEndless(bool endless) override { m_endless = endless; }
    [[nodiscard]] bool Open(const std::string& path) override;
    [[nodiscard]] double DurationSeconds() override { return m_playback.DurationSeconds(); }
    [[nodiscard]] double PositionSeconds() override { return m_playback.PositionSeconds(); }
    void SetPositionSeconds(double seconds) override { m_playback.SetPositionSeconds(seconds); }
    void Start() override;
    void Pause() override { m_playback.Pause(); }
    void Stop() override;
    [[nodiscard]] std::string Title() override { return std::string(); }
    [[nodiscard]] std::string Info() override { return std::string(); }

    // Reads the bus: the end, a failure.
    void Poll();

private:
    platform::IMusicEvents* m_pEvents;
    SdlSound& m_sound;
    GstPlayback m_playback;
    bool m_endless = false;
    bool m_told = false;
};

} // namespace showsaver::linux_host
