#include "core/saver/saver_session.h"

#include "core/base/random.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "core/saver/extracted_files.h"
#include "core/saver/master_mute.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/saver/saver_window.h"
#include "core/saver/show_interface.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <cstdlib>

namespace showsaver {

namespace {

// The session's news when the host has none: no download, and every key left to the default
// procedure (which ends the saver).
class NoNews final : public ISessionNews {
public:
    void ResetNewsBox() override {}
    void StartDownload(const std::optional<std::string>&) override {}
    void TakeOverReadyNews() override {}
    [[nodiscard]] bool HandleKey(SaverKey) override { return false; }
    void ReleaseDownload() override {}
    void UnloadNetworkLibrary() override {}
};

ISessionNews& NoNewsInstance() {
    static NoNews none;
    return none;
}

// The feed list the download works on: the user's own list when one was stored (an empty one
// included), else the show's defaults; nothing when the show carries no feeds or news are off.
std::optional<std::string> FeedsToDownload() {
    const PackageHeader& header = ThePackageHeader();
    const Preferences& prefs = ThePreferences();
    if (!header.rssDefaultFeeds || header.rssDefaultFeeds->empty() || !prefs.useRss) {
        return std::nullopt;
    }
    return prefs.userFeeds ? *prefs.userFeeds : *header.rssDefaultFeeds;
}

} // namespace

SaverSession::SaverSession(ISaverDesktop& desktop, ISaverWindow& window, IShowView& show,
                           ISessionNews* news)
    : m_desktop(desktop), m_window(window), m_show(show),
      m_news(news != nullptr ? *news : NoNewsInstance()) {}

bool SaverSession::FixedPreview() const {
    return TheApp().previewMode && ThePackageHeader().useFixedPreview != 0;
}

MessageAnswer SaverSession::OnCreate(bool previewMode) {
    SaverApp& app = TheApp();
    BuildMonitorTable();
    app.previewMode = previewMode;
    app.settingsMode = false;
    m_show.SetSpritesVisible(false);
    if (previewMode) {
        m_desktop.SetCursorPos(app.savedCursorPos);
    }

    // Without a package header the window stays up, black and empty, until input closes it.
    if (!LoadScreenSaver()) {
        return MessageAnswer::Handled(0);
    }
    m_loaded = true;

    PackageHeader& header = ThePackageHeader();
    Preferences& prefs = ThePreferences();
    if (previewMode) {
        // The preview never shows a splash, never sounds and never spreads over monitors.
        header.noSplash = 1;
        prefs.muteSound = true;
        prefs.multiMonitorEnabled = false;
    }
    if (prefs.muteSound && !previewMode) {
        OpenMasterMute();
        RememberMute();
        MuteOn();
        m_muteTaken = true;
    }

    const long result = m_window.DefaultCreate();
    SeedRandom(static_cast<std::uint32_t>(platform::Host().clock->NowSeconds()));

    if (FixedPreview()) {
        ExtractPackageBlocks();
        return MessageAnswer::Handled(result);
    }

    if (previewMode) {
        app.previewScreenRect = m_window.ScreenRect();
    }
    const MonitorTable& monitors = TheMonitorTable();
    app.primaryRect = monitors.Primary();
    app.showRect = ShowRect(monitors, prefs.multiMonitorEnabled);

    // A document that does not load has told the user so; the show runs with what it holds.
    static_cast<void>(TheDocument().LoadShowDocument());

    int showWidth = kPreviewShowWidth;
    int showHeight = kPreviewShowHeight;
    if (!previewMode) {
        ExtractPackageBlocks();
        showWidth = app.showRect.Width();
        showHeight = app.showRect.Height();
    }
    m_show.OpenShow(TheDocument(), showWidth, showHeight);
    m_showOpened = true;

    m_news.ResetNewsBox();
    if (!previewMode) {
        m_news.StartDownload(FeedsToDownload());
        m_downloadPrepared = true;
        if (monitors.count == 1 || prefs.multiMonitorEnabled) {
            m_window.Place(app.showRect);
        } else {
            m_window.Place(app.primaryRect);
            for (const Rect& monitor : monitors.Entries().subspan(1)) {
                m_window.CreateBlankWindow(monitor);
            }
            m_blankWindowsCreated = true;
        }
    }
    m_window.InvalidateAndUpdate();

    // A splash of zero seconds would never reach its end tick, leaving the splash up and the
    // show never begun; it is taken as no splash at all.
    m_splashEndTick = header.noSplash == 0 ? header.splashSeconds * kTicksPerSecond : 0;
    if (m_splashEndTick != 0) {
        m_window.CreateSplash();
    }

    m_showTicks = 0;
    m_saverActive = true;
    m_saverWasActive = true;
    m_timerRunning = m_window.StartTimer(kShowTimerPeriodMs);
    return MessageAnswer::Handled(result);
}

void SaverSession::Step() {
    m_show.StepShow();
    m_news.TakeOverReadyNews();
}

MessageAnswer SaverSession::OnTimer() {
    if (!m_timerRunning) {
        return MessageAnswer::PassToDefault();
    }
    // While another window is active the show stands still and no tick is counted.
    m_saverActive = TheApp().previewMode || m_window.IsActive();
    if (m_saverActive) {
        ++m_showTicks;
        if (m_splashEndTick != 0) {
            if (m_showTicks == m_splashEndTick) {
                m_window.DestroySplash();
                m_window.InvalidateAndUpdate();
                m_show.BeginShow();
                m_show.SetSpritesVisible(true);
                m_window.MakeActive();
            } else if (m_showTicks > m_splashEndTick) {
                Step();
            }
        } else {
            if (m_showTicks == kBeginTickWithoutSplash) {
                m_show.BeginShow();
            }
            Step();
        }
    }
    if (m_saverActive != m_saverWasActive) {
        m_saverWasActive = m_saverActive;
        if (m_saverActive) {
            m_window.HideCursor();
        }
    }
    return MessageAnswer::Handled(0);
}

MessageAnswer SaverSession::OnKeyDown(SaverKey key) {
    if (TheApp().previewMode) {
        return MessageAnswer::PassToDefault();
    }
    return m_news.HandleKey(key) ? MessageAnswer::Handled(0) : MessageAnswer::PassToDefault();
}

MessageAnswer SaverSession::OnMouseMove(int x) {
    // A move reported at the left edge (x = 0) is consumed and never ends the saver; every
    // other move is left to the default procedure's distance rule.
    if (!TheApp().previewMode && x == 0) {
        return MessageAnswer::Handled(0);
    }
    return MessageAnswer::PassToDefault();
}

MessageAnswer SaverSession::OnPaint() {
    if (FixedPreview()) {
        const HDIB& picture = ThePackageHeader().fixedPreviewImage;
        if (picture) {
            if (!m_fixedPreviewSized) {
                m_fixedPreviewWidth = DibWidth(picture);
                // A top-down picture records its height negated; its size is the same.
                m_fixedPreviewHeight = std::abs(DibHeight(picture));
                m_fixedPreviewSized = true;
            }
            m_window.PaintStretched(picture,
                                    Rect{0, 0, m_fixedPreviewWidth - 1, m_fixedPreviewHeight - 1});
        }
    } else if (m_showOpened) {
        m_show.PaintShow();
    }
    return MessageAnswer::PassToDefault();
}

MessageAnswer SaverSession::OnQueryNewPalette() {
    if (m_showOpened) {
        m_show.RealizeShowPalette();
    }
    return MessageAnswer::PassToDefault();
}

MessageAnswer SaverSession::OnDestroy() {
    SaverApp& app = TheApp();
    if (m_blankWindowsCreated) {
        m_window.DestroyBlankWindows();
        m_blankWindowsCreated = false;
    }
    if (m_downloadPrepared) {
        m_news.ReleaseDownload();
        m_downloadPrepared = false;
    }
    if (!app.previewMode) {
        m_desktop.SetCursorPos(app.savedCursorPos);
    }
    m_desktop.DeleteUiFonts();

    if (FixedPreview()) {
        DeleteExtractedFiles();
    } else {
        if (m_muteTaken) {
            RestoreMute();
            CloseMasterMute();
            m_muteTaken = false;
        }
        if (m_timerRunning) {
            m_window.KillTimer();
            m_timerRunning = false;
        }
        if (m_showOpened) {
            m_show.CloseShow();
            m_showOpened = false;
        }
        DeleteExtractedFiles();
        if (m_loaded) {
            m_news.UnloadNetworkLibrary();
        }
    }
    // The numbered scratch files are swept only now that the show has let go of them (an
    // intro clip still playing holds its copy, and the sweep stops at the first file it can't
    // delete); the header goes last because the clean-up above needs its paths.
    DeleteScratchFiles();
    FreePackageHeader();
    m_loaded = false;

    m_window.PostQuit(0);
    return MessageAnswer::PassToDefault();
}

} // namespace showsaver
