#include "hosts/headless/headless_player.h"

#include "core/imaging/dib.h"
#include "core/imaging/picture_file.h"
#include "core/media/media_wnd.h"
#include "core/media/music.h"
#include "core/news/news_box.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "core/saver/master_mute.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/show/builtin_background.h"
#include "core/storage/scratch_files.h"

namespace showsaver::headless {

namespace {

// The desktop: every monitor's rectangle together.
[[nodiscard]] Rect DesktopRect(const PlayerOptions& options) {
    if (options.monitors.empty()) {
        return Rect{0, 0, options.width, options.height};
    }
    Rect desktop = options.monitors.front();
    for (const Rect& monitor : options.monitors) {
        desktop = Union(desktop, monitor);
    }
    return desktop;
}

// The screen the window covers: the desktop in full screen, in preview the parent's client area
// (the show stays 640 × 480 and is scaled into it).
[[nodiscard]] Rect WindowRect(const PlayerOptions& options) {
    return options.preview ? Rect{0, 0, options.width, options.height} : DesktopRect(options);
}

// The saver's show timer period.
constexpr int kShowTimerPeriodMs = 50;

} // namespace

void ResetSaverState() {
    FreePackageHeader();
    TheApp() = SaverApp{};
    ThePreferences() = Preferences{};
    TheMonitorTable() = MonitorTable{};
    TheMasterMute() = MasterMute{};
    TheDocument().DeleteContents();
    TheScratchState() = ScratchState{};
    ResetScreenColorDepthCache();
    ForgetBuiltinBackgroundPicture();
    ResetEngineChecks();
    TheNewsBox() = NewsBoxState{};
    ForgetNewsBoxSkin();
    ResetMusicState();
}

HeadlessPlayer::HeadlessPlayer(HeadlessHost& host, const PlayerOptions& options)
    : m_host(host), m_options(options),
      m_screen(WindowRect(options).Width(), WindowRect(options).Height(), options.bitsPerPixel),
      m_window(m_screen, WindowRect(options)), m_media(&m_screen),
      m_show(m_screen, m_screen, m_media),
      m_news(m_show,
             [onThread = options.downloadOnThread](std::shared_ptr<DownloadJob> job) {
                 if (onThread) {
                     return StartRssDownload(std::move(job));
                 }
                 RssDownloadThread(std::move(job));
                 return true;
             }),
      m_session(m_window, m_window, m_show, &m_news) {
    // The package's side pictures (the fixed preview's, the splash's) decode by their kind.
    SetPictureFileDecoder(ReadPictureByKind);
    m_host.modulePath = options.modulePath;
    m_host.packageOffset = options.packageOffset;
    m_host.screenBitsPerPixel = options.bitsPerPixel;
    m_host.monitors = options.monitors;
    if (m_host.monitors.empty()) {
        m_host.monitors = {Rect{0, 0, options.width, options.height}};
    }
    m_host.desktopRect = DesktopRect(options);
    m_host.nowSeconds = options.seed;
    m_host.scratchCandidates = {platform::ScratchCandidate{options.scratchFolder, false}};
    m_host.fallbackScratchFolder = options.scratchFolder;
    const ByteView background = BuiltinBackgroundJpeg();
    m_host.resources[{std::string(kBackgroundResourceType), std::string(kBackgroundResourceName)}] =
        Bytes(background.begin(), background.end());
    const ByteView skin = BuiltinRssBoxPng();
    m_host.resources[{std::string(kRssBoxResourceType), std::string(kRssBoxResourceName)}] =
        Bytes(skin.begin(), skin.end());
    const ByteView preview = BuiltinPreviewJpeg();
    m_host.resources[{std::string(kBackgroundResourceType), std::string(kPreviewResourceName)}] =
        Bytes(preview.begin(), preview.end());
    ResetSaverState();
    m_screen.paint = [this] { (void)m_session.OnPaint(); };
}

HeadlessPlayer::~HeadlessPlayer() {
    Destroy();
    ResetSaverState();
}

bool HeadlessPlayer::Create() {
    const std::size_t messagesBefore = m_host.messages.size();
    StartUpSaver(m_window);
    (void)m_session.OnCreate(m_options.preview);
    m_created = true;
    // The system paints a window once when it is first shown, whether or not the show asked.
    m_screen.paintPending = true;
    m_screen.PaintIfPending();
    return m_host.messages.size() == messagesBefore;
}

void HeadlessPlayer::Tick() {
    if (!m_created) {
        return;
    }
    (void)m_session.OnTimer();
    m_screen.PaintIfPending();
    // The clip windows' and the music window's own timers run through the show timer's period,
    // so that looping module music restarts in rendered shows as in the players.
    m_media.AdvanceClipTime(kShowTimerPeriodMs);
    m_host.AdvanceMusicTime(kShowTimerPeriodMs);
    m_host.waveOutput.AdvanceTime(kShowTimerPeriodMs);
    m_screen.PaintIfPending();
}

void HeadlessPlayer::Destroy() {
    if (!m_created) {
        return;
    }
    m_created = false;
    (void)m_session.OnDestroy();
}

} // namespace showsaver::headless
