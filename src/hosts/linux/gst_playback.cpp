#include "hosts/linux/gst_playback.h"

#include "core/media/file_kind.h"
#include "core/package/string_table.h"
#include "hosts/linux/sdl_sound.h"
#include "platform/services.h"

#include <cctype>
#include <filesystem>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>
#include <span>
#include <string_view>

namespace showsaver::linux_host {

namespace {

// The playbin's flags (GstPlayFlags): the picture, the sound, the volume applied in software
// (so the mute works without a mixer). Subtitles are left out.
constexpr guint kPlayVideo = 1U << 0U;
constexpr guint kPlayAudio = 1U << 1U;
constexpr guint kPlaySoftVolume = 1U << 4U;

constexpr double kNanosecondsPerSecond = 1e9;

// The sound stream's format: what the player's own stream mixes.
constexpr const char* kStreamCaps =
    "audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2";

[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t at = 0; at < prefix.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(text[at])) != prefix[at]) {
            return false;
        }
    }
    return true;
}

// The address GStreamer opens for a clip name: a network address gets the scheme its short
// form stands for; a local file its file address. Empty when it can't be made one.
[[nodiscard]] std::string UriOf(const std::string& path) {
    if (IsNetworkAddress(path)) {
        if (StartsWithNoCase(path, "www.")) {
            return "http://" + path;
        }
        if (StartsWithNoCase(path, "ftp.")) {
            return "ftp://" + path;
        }
        return path;
    }
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (uri == nullptr) {
        g_clear_error(&error);
        return std::string();
    }
    std::string result(uri);
    g_free(uri);
    return result;
}

GstFlowReturn TakeSample(GstAppSink* sink, gpointer output) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr) {
        return GST_FLOW_EOS;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The device's stream takes it at its own pace: a full queue holds the pipeline back,
        // as a sound card's buffer would. A closed or reset queue drops the samples.
        const std::span<const std::int16_t> samples(reinterpret_cast<const std::int16_t*>(map.data),
                                                    map.size / sizeof(std::int16_t));
        (void)static_cast<SdlWaveOutput*>(output)->Write(samples);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

[[nodiscard]] bool FactoryExists(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr) {
        return false;
    }
    gst_object_unref(factory);
    return true;
}

// A time the pipeline answers (its duration, its position) in seconds; 0 while it doesn't know.
[[nodiscard]] double QuerySeconds(GstElement* playbin,
                                  gboolean (*query)(GstElement*, GstFormat, gint64*)) {
    gint64 nanoseconds = 0;
    if (playbin == nullptr || query(playbin, GST_FORMAT_TIME, &nanoseconds) == FALSE ||
        nanoseconds < 0) {
        return 0.0;
    }
    return static_cast<double>(nanoseconds) / kNanosecondsPerSecond;
}

} // namespace

bool GstPlaybinAvailable() {
    static const bool available = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error) == FALSE) {
            g_clear_error(&error);
            return false;
        }
        return FactoryExists("playbin");
    }();
    return available;
}

bool GstHasElement(const char* name) {
    return GstPlaybinAvailable() && FactoryExists(name);
}

GstPlayback::~GstPlayback() {
    Stop();
    if (m_bus != nullptr) {
        gst_object_unref(m_bus);
    }
    if (m_playbin != nullptr) {
        gst_object_unref(m_playbin);
    }
}

bool GstPlayback::Open(const std::string& path, bool video) {
    if (m_playbin != nullptr || !GstPlaybinAvailable()) {
        return false;
    }
    const std::string uri = UriOf(path);
    if (uri.empty()) {
        return false;
    }
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (m_playbin == nullptr) {
        return false;
    }
    gst_object_ref_sink(m_playbin);
    guint flags = kPlayAudio | kPlaySoftVolume;
    if (video) {
        // The plain X image sink: it needs no GL or Xv, and scales to the window it is given.
        // It must not take the window's input, which belongs to the show window under it.
        m_videoSink = gst_element_factory_make("ximagesink", nullptr);
        if (m_videoSink == nullptr) {
            return false;
        }
        g_object_set(m_videoSink, "handle-events", FALSE, "force-aspect-ratio", FALSE, nullptr);
        g_object_set(m_playbin, "video-sink", m_videoSink, nullptr);
        flags |= kPlayVideo;
    }
    GstElement* audioSink = nullptr;
    m_output = m_sound != nullptr ? m_sound->AddStream() : nullptr;
    if (m_output != nullptr) {
        audioSink = gst_element_factory_make("appsink", nullptr);
    }
    if (audioSink != nullptr) {
        GstCaps* caps = gst_caps_from_string(kStreamCaps);
        // Paced by the stream it feeds rather than by the clock.
        g_object_set(audioSink, "caps", caps, "sync", FALSE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &TakeSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(audioSink), &callbacks, m_output.get(), nullptr);
    } else {
        // No sound device: the sound is thrown away in time, so the clip keeps its length.
        ReleaseSound();
        audioSink = gst_element_factory_make("fakesink", nullptr);
        if (audioSink != nullptr) {
            g_object_set(audioSink, "sync", TRUE, nullptr);
        }
    }
    if (audioSink != nullptr) {
        g_object_set(m_playbin, "audio-sink", audioSink, nullptr);
    }
    g_object_set(m_playbin, "flags", flags, "uri", uri.c_str(), nullptr);
    m_bus = gst_element_get_bus(m_playbin);
    return true;
}

void GstPlayback::SetVideoWindow(std::uint64_t window) {
    if (m_videoSink != nullptr) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_videoSink),
                                            static_cast<guintptr>(window));
    }
}

void GstPlayback::ExposeVideo() {
    if (m_videoSink != nullptr) {
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_videoSink));
    }
}

void GstPlayback::SetMuted(bool muted) {
    if (m_playbin != nullptr) {
        g_object_set(m_playbin, "mute", muted ? TRUE : FALSE, nullptr);
    }
}

void GstPlayback::Preroll() {
    if (m_playbin != nullptr) {
        (void)gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    }
}

void GstPlayback::Play() {
    if (m_playbin != nullptr) {
        (void)gst_element_set_state(m_playbin, GST_STATE_PLAYING);
    }
}

void GstPlayback::Pause() {
    if (m_playbin != nullptr) {
        (void)gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    }
}

void GstPlayback::Rewind() {
    if (m_playbin == nullptr) {
        return;
    }
    if (m_output != nullptr) {
        // Lets a writer held by a full queue go, so that the seek's flush gets through.
        m_output->Reset();
    }
    if (gst_element_seek_simple(
            m_playbin, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0) == FALSE) {
        // A file without an index can't seek: opening it again starts it over.
        (void)gst_element_set_state(m_playbin, GST_STATE_READY);
    }
}

void GstPlayback::Stop() {
    // The sound queue lets go first: a writer waiting for room would hold the pipeline's
    // shutdown.
    ReleaseSound();
    if (m_playbin != nullptr) {
        (void)gst_element_set_state(m_playbin, GST_STATE_NULL);
    }
}

void GstPlayback::ReleaseSound() {
    if (m_output != nullptr) {
        if (m_sound != nullptr) {
            m_sound->RemoveStream(m_output);
        } else {
            m_output->Close();
        }
        m_output.reset();
    }
}

GstPlayback::Events GstPlayback::TakeEvents() {
    Events events;
    if (m_bus == nullptr) {
        return events;
    }
    while (GstMessage* message = gst_bus_pop(m_bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            events.prerolled = true;
            break;
        case GST_MESSAGE_EOS:
            events.ended = true;
            break;
        case GST_MESSAGE_ERROR:
            events.failed = true;
            break;
        default:
            break;
        }
        gst_message_unref(message);
    }
    return events;
}

bool GstPlayback::VideoSize(int& width, int& height) const {
    if (m_playbin == nullptr || m_videoSink == nullptr) {
        return false;
    }
    GstPad* pad = nullptr;
    g_signal_emit_by_name(m_playbin, "get-video-pad", 0, &pad);
    if (pad == nullptr) {
        return false;
    }
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (caps == nullptr) {
        return false;
    }
    GstVideoInfo info;
    gst_video_info_init(&info);
    const bool known =
        gst_video_info_from_caps(&info, caps) != FALSE && info.width > 0 && info.height > 0;
    gst_caps_unref(caps);
    if (!known) {
        return false;
    }
    // Pixels that are not square are shown at the width they stand for.
    width = info.par_d > 0
                ? static_cast<int>(static_cast<std::int64_t>(info.width) * info.par_n / info.par_d)
                : info.width;
    height = info.height;
    return width > 0;
}

double GstPlayback::DurationSeconds() const {
    return QuerySeconds(m_playbin, gst_element_query_duration);
}

double GstPlayback::PositionSeconds() const {
    return QuerySeconds(m_playbin, gst_element_query_position);
}

void GstPlayback::SetPositionSeconds(double seconds) {
    if (m_playbin == nullptr) {
        return;
    }
    if (seconds <= 0.0) {
        Rewind();
        return;
    }
    (void)gst_element_seek_simple(
        m_playbin, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
        static_cast<gint64>(seconds * kNanosecondsPerSecond));
}

// --- music ---------------------------------------------------------------------------------

GstMusicEngine::GstMusicEngine(platform::IMusicEvents& events, SdlSound& sound)
    : m_pEvents(&events), m_sound(sound), m_playback(&sound) {
    m_sound.AddTickPoll(this, [this] { Poll(); });
}

GstMusicEngine::~GstMusicEngine() {
    m_sound.RemoveTickPoll(this);
    m_playback.Stop();
}

bool GstMusicEngine::Open(const std::string& path) {
    if (!IsNetworkAddress(path)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            return false;
        }
    }
    if (!m_playback.Open(path, false)) {
        return false;
    }
    m_playback.Preroll();
    return true;
}

void GstMusicEngine::Start() {
    m_playback.Play();
}

void GstMusicEngine::Stop() {
    m_playback.Pause();
}

void GstMusicEngine::Poll() {
    const GstPlayback::Events events = m_playback.TakeEvents();
    if (events.failed) {
        // No plugin renders the file (or it is broken): the user hears of the missing engine
        // once, and the show goes on silently.
        m_playback.Stop();
        if (!m_told) {
            m_told = true;
            if (platform::IShell* shell = platform::Host().shell) {
                shell->MessageBox(LoadLocalizedString(kStringNoMediaPlayer),
                                  platform::MessageIcon::Error);
            }
        }
        return;
    }
    if (!events.ended) {
        return;
    }
    if (m_endless) {
        m_playback.Rewind();
        m_playback.Play();
    } else if (m_pEvents != nullptr && m_sound.HasMusicWindow()) {
        m_pEvents->OnMusicStopped();
    }
}

} // namespace showsaver::linux_host
