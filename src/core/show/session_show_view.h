#pragma once

#include "core/saver/show_interface.h"
#include "core/show/show_view.h"

#include <memory>

namespace showsaver {

// The show view as the saver session drives it. The show's screen (preview or full screen, the
// monitors, the show rectangle) is only known once the session has loaded the package at window
// creation, so the show view is made when the show opens, from the process-wide state the
// session has just filled in.
class SessionShowView final : public IShowView, public INewsShow {
public:
    // The parts are borrowed and outlive the view.
    SessionShowView(platform::IPresenter& presenter, platform::IShowWindow& window,
                    platform::IMediaEngines& media);

    void OpenShow(CScreenSaverDoc& document, int width, int height) override;
    void BeginShow() override;
    void StepShow() override;
    void PaintShow() override;
    void RealizeShowPalette() override;
    void CloseShow() override;
    void SetSpritesVisible(bool visible) override;

    // The show while it is open; null before OpenShow and after CloseShow.
    [[nodiscard]] ShowView* View() const { return m_view.get(); }
    [[nodiscard]] INewsStage* NewsStage() const override { return m_view.get(); }

private:
    platform::IPresenter& m_presenter;
    platform::IShowWindow& m_window;
    platform::IMediaEngines& m_media;
    std::unique_ptr<ShowView> m_view;
    // The switch as set before the show opened, handed to the show view when it is made.
    bool m_spritesVisible = false;
};

} // namespace showsaver
