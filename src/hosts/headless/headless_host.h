#pragma once

#include "core/base/code_page.h"
#include "hosts/headless/recording_wave_output.h"
#include "hosts/pango/pango_text_renderer.h"
#include "hosts/posix/curl_internet.h"
#include "hosts/posix/iconv_text_converter.h"
#include "hosts/posix/posix_file_system.h"
#include "hosts/posix/posix_memory.h"
#include "hosts/posix/posix_sockets.h"
#include "platform/services.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace showsaver::headless {

// Preferences kept in memory, keyed by hive, key (case-insensitive as in the registry) and name.
class MemoryPreferenceStore final : public platform::IPreferenceStore {
public:
    [[nodiscard]] std::optional<std::string> ReadString(platform::Hive hive, std::string_view key,
                                                        std::string_view name) override;
    [[nodiscard]] std::optional<std::uint32_t> ReadDword(platform::Hive hive, std::string_view key,
                                                         std::string_view name) override;
    [[nodiscard]] bool WriteString(platform::Hive hive, std::string_view key, std::string_view name,
                                   std::string_view value) override;
    [[nodiscard]] bool WriteDword(platform::Hive hive, std::string_view key, std::string_view name,
                                  std::uint32_t value) override;
    void Clear() { m_values.clear(); }

private:
    struct Value {
        bool isDword = false;
        std::string text;
        std::uint32_t number = 0;
    };
    using Key = std::tuple<platform::Hive, std::string, std::string>;
    static Key MakeKey(platform::Hive hive, std::string_view key, std::string_view name);
    std::map<Key, Value> m_values;
};

// A mixer whose mute switch lives in memory; it records every call the core makes.
class RecordingMixer final : public platform::IMasterMixer {
public:
    // What the caller sets: whether the machine has a mixer with a mute control, and the
    // switch's state before the saver starts.
    bool present = true;
    bool muted = false;
    // What the core did, one entry per call: "Open", "Read", "Write 0", "Write 1", "Close".
    std::vector<std::string> calls;
    bool isOpen = false;

    [[nodiscard]] bool Open() override;
    [[nodiscard]] std::optional<bool> ReadMute() override;
    [[nodiscard]] bool WriteMute(bool mute) override;
    void Close() override;
};

// A message box shown by the core, as the headless host recorded it.
struct RecordedMessage {
    std::string text;
    platform::MessageIcon icon = platform::MessageIcon::Information;
};

// The deterministic host: real files and sockets (POSIX), everything else in memory and set by the
// caller. Constructing one installs it as the process's services; destroying it puts back what was
// there before.
class HeadlessHost final : public platform::IModule,
                           public platform::IShell,
                           public platform::ILocale,
                           public platform::IFolders,
                           public platform::IClock,
                           public platform::IDisplay,
                           public platform::IMonitors,
                           public platform::ISound {
public:
    HeadlessHost();
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // What the caller sets.
    std::string modulePath;
    std::uint64_t packageOffset = 0;
    std::map<std::pair<std::string, std::string>, Bytes> resources; // (type, name) -> bytes
    std::uint16_t languageId = 0x0409;                              // English (US)
    CodePage codePage = CodePage::Western;
    std::vector<platform::ScratchCandidate> scratchCandidates;
    std::string fallbackScratchFolder;
    std::uint64_t nowSeconds = 0;
    // Planes × bits per pixel of the pretended screen. The core caches what it read first;
    // tests that change it call ResetScreenColorDepthCache (core/imaging/dib.h).
    int screenBitsPerPixel = 32;
    // The monitors the pretended desktop enumerates, and its desktop window rectangle.
    std::vector<Rect> monitors{Rect{0, 0, 640, 480}};
    Rect desktopRect{0, 0, 640, 480};

    // What the core did.
    std::vector<RecordedMessage> messages;
    std::vector<std::uint32_t> sleeps;
    // Every memory sound played, in order (the host itself stays silent).
    std::vector<Bytes> playedSounds;
    // Every address handed to the system's opener, in order, and whether the opener starts.
    std::vector<std::string> openedAddresses;
    bool openerStarts = true;

    // The music devices the pretended machine has (all of them unless a test says otherwise).
    bool musicWindowAvailable = true;
    bool musicEngineAvailable = true;
    bool waveDeviceAvailable = true;
    bool musicLibraryAvailable = true;
    // The scripted control-based engine: what it reports for every file it opens.
    bool musicOpenFails = false;
    double musicDurationSeconds = 60.0;
    double musicPositionSeconds = 0.0;
    std::string musicTitle;
    std::string musicInfo;
    // Makes the module-music library; the default is the library linked into the player, playing
    // into waveOutput.
    std::function<std::unique_ptr<platform::IMusicLibrary>()> musicLibraryFactory;
    // The wave device module music plays on.
    RecordingWaveOutput waveOutput;
    // What the core asked of the music devices, in order (user-interface thread only):
    // "CreateMusicWindow", "StartMusicTimer 100", "KillMusicTimer", "DestroyMusicWindow",
    // "LoadMusicLibrary PATH", "ProbeWaveOutput", "CreateMusicEngine", "Engine Endless 0|1",
    // "Engine Open PATH", "Engine Start", "Engine Pause", "Engine Stop", "Engine Position S",
    // "Engine Destroyed", "ThreadPriority AboveNormal|Highest".
    std::vector<std::string> musicCalls;
    // The music window's events as the host would deliver them; false without a window.
    bool FireMusicTimer();
    // Lets host time pass for the music window's timer, firing it once per period that ends.
    void AdvanceMusicTime(std::uint32_t milliseconds);
    bool FireMusicStopped();

    MemoryPreferenceStore preferences;
    RecordingMixer mixer;
    posix::PosixFileSystem files;
    posix::PosixMemory memory;
    // What the feed download takes onto its thread, shared so that a download still running
    // when the host goes keeps them: real files and sockets, libcurl as the Internet client
    // library (no URL download service, no dial-up switch), iconv for the feeds' character
    // sets.
    std::shared_ptr<posix::PosixFileSystem> sharedFiles =
        std::make_shared<posix::PosixFileSystem>();
    std::shared_ptr<posix::PosixSockets> sockets = std::make_shared<posix::PosixSockets>();
    std::shared_ptr<posix::CurlInternet> internet = std::make_shared<posix::CurlInternet>();
    std::shared_ptr<posix::IconvTextConverter> textConverter;
    // Text in the shared fonts (UTF-8), drawn by Pango.
    pango::PangoTextRenderer textRenderer;

    // IModule
    [[nodiscard]] std::string ModuleFilePath() const override { return modulePath; }
    [[nodiscard]] std::uint64_t PackageOffset() const override { return packageOffset; }
    [[nodiscard]] std::optional<Bytes> FindResource(std::string_view type,
                                                    std::string_view name) const override;
    // IShell
    void MessageBox(std::string_view text, platform::MessageIcon icon) override;
    [[nodiscard]] bool OpenAddress(std::string_view address) override;
    // ILocale
    [[nodiscard]] std::uint16_t UserDefaultLanguageId() const override { return languageId; }
    [[nodiscard]] std::string WideToAnsi(std::u16string_view text) const override;
    [[nodiscard]] bool IsLeadByte(std::uint8_t) const override { return false; }
    // IFolders
    [[nodiscard]] std::vector<platform::ScratchCandidate> ScratchCandidates() override {
        return scratchCandidates;
    }
    [[nodiscard]] std::string FallbackScratchFolder() override { return fallbackScratchFolder; }
    // IClock
    [[nodiscard]] std::uint64_t NowSeconds() const override { return nowSeconds; }
    void Sleep(std::uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
    // IDisplay
    [[nodiscard]] int ScreenBitsPerPixel() const override { return screenBitsPerPixel; }
    // IMonitors
    [[nodiscard]] std::vector<Rect> EnumerateMonitors() override { return monitors; }
    [[nodiscard]] Rect DesktopRect() override { return desktopRect; }
    // ISound
    [[nodiscard]] bool PlayMemorySound(std::span<const std::uint8_t> wav) override {
        playedSounds.emplace_back(wav.begin(), wav.end());
        return true;
    }
    [[nodiscard]] bool CreateMusicWindow(platform::IMusicEvents& events) override;
    [[nodiscard]] bool StartMusicTimer(std::uint32_t periodMs) override;
    void KillMusicTimer() override;
    void DestroyMusicWindow() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicEngine> CreateMusicEngine() override;
    [[nodiscard]] std::unique_ptr<platform::IMusicLibrary>
    LoadMusicLibrary(const std::string& path) override;
    [[nodiscard]] bool ProbeWaveOutput() override;
    // Records "ThreadPriority AboveNormal" or "ThreadPriority Highest" in the music calls; the
    // thread keeps its priority.
    void SetThreadPriority(std::thread::native_handle_type thread,
                           platform::ThreadPriority priority) override;

private:
    platform::Services m_previous;
    // Stops the core's music and takes the recorder away from the library.
    void ForgetMusic();

    platform::IMusicEvents* m_pMusicEvents = nullptr;
    bool m_musicTimer = false;
    std::uint32_t m_musicTimerPeriodMs = 0;
    // Host time not yet given to the music timer.
    std::uint32_t m_musicTimerElapsedMs = 0;
};

} // namespace showsaver::headless
