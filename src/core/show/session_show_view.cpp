/*
 * Adapts the session's show-view calls to a ShowView that is made only in OpenShow, from the
 * process-wide state the session has filled in: the application's preview mode and rectangles, the
 * multi-monitor preference and the monitor table. Every other call forwards only while that view
 * exists, so calls before OpenShow or after CloseShow do nothing. The sprite switch is remembered
 * here and handed to each new view before its show is built.
 */
#include "core/show/session_show_view.h"

#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"

namespace showsaver {

SessionShowView::SessionShowView(platform::IPresenter& presenter, platform::IShowWindow& window,
                                 platform::IMediaEngines& media)
    : m_presenter(presenter), m_window(window), m_media(media) {}

void SessionShowView::OpenShow(CScreenSaverDoc& document, int width, int height) {
    const SaverApp& app = TheApp();
    ShowEnvironment environment;
    environment.previewMode = app.previewMode;
    environment.multiMonitorEnabled = ThePreferences().multiMonitorEnabled;
    environment.primaryRect = app.primaryRect;
    environment.showRect = app.showRect;
    const auto monitors = TheMonitorTable().Entries();
    environment.monitors.assign(monitors.begin(), monitors.end());

    m_view = std::make_unique<ShowView>(m_presenter, m_window, m_media, std::move(environment));
    // The switch is applied before OpenShow so that the first compose already honours it.
    m_view->SetSpritesVisible(m_spritesVisible);
    m_view->OpenShow(document, width, height);
}

void SessionShowView::BeginShow() {
    if (m_view != nullptr) {
        m_view->BeginShow();
    }
}

void SessionShowView::StepShow() {
    if (m_view != nullptr) {
        m_view->StepShow();
    }
}

void SessionShowView::PaintShow() {
    if (m_view != nullptr) {
        m_view->PaintShow();
    }
}

void SessionShowView::RealizeShowPalette() {
    if (m_view != nullptr) {
        (void)m_view->RealizeShowPalette();
    }
}

void SessionShowView::CloseShow() {
    if (m_view != nullptr) {
        m_view->CloseShow();
        // Dropping the view after closing makes later calls no-ops and NewsStage return null.
        m_view.reset();
    }
}

void SessionShowView::SetSpritesVisible(bool visible) {
    m_spritesVisible = visible;
    if (m_view != nullptr) {
        m_view->SetSpritesVisible(visible);
    }
}

} // namespace showsaver
