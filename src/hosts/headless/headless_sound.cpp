// The headless host's music devices: a music window whose timer the test fires, a scripted
// control-based engine, and the linked module-music library playing into a recorder.

#include "core/media/music.h"
#include "hosts/headless/headless_host.h"
#include "modlib.h"

#include <cstdio>

namespace showsaver::headless {

namespace {

// A control-based engine that plays nothing: it answers from the host's script and records
// every call in the host's music calls.
class ScriptedMusicEngine final : public platform::IMusicEngine {
public:
    explicit ScriptedMusicEngine(HeadlessHost& host) : m_host(host) {}
    ~ScriptedMusicEngine() override { m_host.musicCalls.emplace_back("Engine Destroyed"); }
    ScriptedMusicEngine(const ScriptedMusicEngine&) = delete;
    ScriptedMusicEngine& operator=(const ScriptedMusicEngine&) = delete;

    void SetEndless(bool endless) override {
        m_host.musicCalls.push_back(std::string("Engine Endless ") + (endless ? "1" : "0"));
    }
    [[nodiscard]] bool Open(const std::string& path) override {
        m_host.musicCalls.push_back("Engine Open " + path);
        return !m_host.musicOpenFails;
    }
    [[nodiscard]] double DurationSeconds() override { return m_host.musicDurationSeconds; }
    [[nodiscard]] double PositionSeconds() override { return m_host.musicPositionSeconds; }
    void SetPositionSeconds(double seconds) override {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", seconds);
        m_host.musicCalls.push_back(std::string("Engine Position ") + text);
        m_host.musicPositionSeconds = seconds;
    }
    void Start() override { m_host.musicCalls.emplace_back("Engine Start"); }
    void Pause() override { m_host.musicCalls.emplace_back("Engine Pause"); }
    void Stop() override { m_host.musicCalls.emplace_back("Engine Stop"); }
    [[nodiscard]] std::string Title() override { return m_host.musicTitle; }
    [[nodiscard]] std::string Info() override { return m_host.musicInfo; }

private:
    HeadlessHost& m_host;
};

// The linked library, telling the recorder when each playback begins and ends so tests can
// wait for them.
class RecordedMusicLibrary final : public platform::IMusicLibrary {
public:
    RecordedMusicLibrary(std::unique_ptr<platform::IMusicLibrary> library,
                         RecordingWaveOutput& output)
        : m_library(std::move(library)), m_output(output) {}

    [[nodiscard]] int IsInMMPlay() override { return m_library->IsInMMPlay(); }
    [[nodiscard]] unsigned char GetMmpBpm() override { return m_library->GetMmpBpm(); }
    int DoMMPlay(_MODARGS* args) override {
        m_output.PlaybackBegan();
        const int result = m_library->DoMMPlay(args);
        m_output.PlaybackEnded();
        return result;
    }
    [[nodiscard]] platform::IWaveControl* MMPGetModHWavOut() override {
        return m_library->MMPGetModHWavOut();
    }
    [[nodiscard]] std::unique_ptr<platform::IPlaybackMutex> CreatePlaybackMutex() override {
        return m_library->CreatePlaybackMutex();
    }

private:
    std::unique_ptr<platform::IMusicLibrary> m_library;
    RecordingWaveOutput& m_output;
};

} // namespace

bool HeadlessHost::CreateMusicWindow(platform::IMusicEvents& events) {
    musicCalls.emplace_back("CreateMusicWindow");
    if (!musicWindowAvailable) {
        return false;
    }
    m_pMusicEvents = &events;
    return true;
}

bool HeadlessHost::StartMusicTimer(std::uint32_t periodMs) {
    musicCalls.push_back("StartMusicTimer " + std::to_string(periodMs));
    m_musicTimer = m_pMusicEvents != nullptr;
    m_musicTimerPeriodMs = periodMs;
    m_musicTimerElapsedMs = 0;
    return m_musicTimer;
}

void HeadlessHost::KillMusicTimer() {
    musicCalls.emplace_back("KillMusicTimer");
    m_musicTimer = false;
}

void HeadlessHost::DestroyMusicWindow() {
    musicCalls.emplace_back("DestroyMusicWindow");
    m_pMusicEvents = nullptr;
    m_musicTimer = false;
}

bool HeadlessHost::FireMusicTimer() {
    if (m_pMusicEvents == nullptr || !m_musicTimer) {
        return false;
    }
    m_pMusicEvents->OnMusicTimer();
    return true;
}

void HeadlessHost::AdvanceMusicTime(std::uint32_t milliseconds) {
    if (!m_musicTimer || m_musicTimerPeriodMs == 0) {
        return;
    }
    m_musicTimerElapsedMs += milliseconds;
    while (m_musicTimer && m_musicTimerElapsedMs >= m_musicTimerPeriodMs) {
        m_musicTimerElapsedMs -= m_musicTimerPeriodMs;
        (void)FireMusicTimer();
    }
}

bool HeadlessHost::FireMusicStopped() {
    if (m_pMusicEvents == nullptr) {
        return false;
    }
    m_pMusicEvents->OnMusicStopped();
    return true;
}

std::unique_ptr<platform::IMusicEngine> HeadlessHost::CreateMusicEngine() {
    musicCalls.emplace_back("CreateMusicEngine");
    if (!musicEngineAvailable) {
        return nullptr;
    }
    return std::make_unique<ScriptedMusicEngine>(*this);
}

std::unique_ptr<platform::IMusicLibrary> HeadlessHost::LoadMusicLibrary(const std::string& path) {
    musicCalls.push_back("LoadMusicLibrary " + path);
    if (!musicLibraryAvailable) {
        return nullptr;
    }
    if (musicLibraryFactory) {
        return musicLibraryFactory();
    }
    // The library is linked in, so the package's own library file is not needed here.
    modlib::SetWaveOutput(&waveOutput);
    return std::make_unique<RecordedMusicLibrary>(modlib::CreateLinkedMusicLibrary(), waveOutput);
}

bool HeadlessHost::ProbeWaveOutput() {
    musicCalls.emplace_back("ProbeWaveOutput");
    return waveDeviceAvailable;
}

void HeadlessHost::SetThreadPriority(std::thread::native_handle_type /*thread*/,
                                     platform::ThreadPriority priority) {
    musicCalls.emplace_back(priority == platform::ThreadPriority::Highest
                                ? "ThreadPriority Highest"
                                : "ThreadPriority AboveNormal");
}

void HeadlessHost::ForgetMusic() {
    // Music still playing through this host's devices is stopped before they go.
    ResetMusicState();
    modlib::SetWaveOutput(nullptr);
}

} // namespace showsaver::headless
