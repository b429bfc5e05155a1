#pragma once

#include "core/media/media_wnd.h"
#include "core/news/news_stage.h"
#include "core/show/stage.h"
#include "core/sprites/show_sprites.h"
#include "platform/media_engines.h"

#include <functional>
#include <memory>
#include <string>

namespace showsaver {

class CScreenSaverDoc;

// The show on the saver window's stage: background and sprites, the intro clip in a window of
// its own and the background music. The saver session calls its handlers; it owns no window.
class ShowView : public ShowStage, public INewsStage {
public:
    // A finished play-first clip stays on screen this long before its window goes.
    static constexpr int kIntroEndWaitMs = 800;
    // The same pause as a count of the show's 50 ms ticks.
    static constexpr int kIntroEndWaitTicks = kIntroEndWaitMs / 50;

    ShowView(platform::IPresenter& presenter, platform::IShowWindow& window,
             platform::IMediaEngines& media, ShowEnvironment environment);
    ~ShowView() override;

    // Builds the background and the live sprites for the document at the show size, and
    // prepares the intro clip (a scratch copy when the document embeds it).
    void OpenShow(CScreenSaverDoc& document, int width, int height);
    // Starts the intro clip, and the music unless the clip plays first.
    void BeginShow();
    // One tick of the running show: the clip, then (unless the clip holds the show) the
    // sprites and the news box.
    void StepShow();
    // Presents the whole stage in the paint context.
    void PaintShow(platform::DeviceContext dc = platform::DeviceContext::None);
    bool RealizeShowPalette();
    // Stops the music, destroys the clip window and frees the sprites and the stage.
    void CloseShow();

    // The news box's view of the show.
    [[nodiscard]] ISpriteStage& SpriteStage() override { return *this; }
    [[nodiscard]] CScreenSaverDoc* BoxDocument() const override { return Document(); }
    void AddHeadSprite(std::shared_ptr<CSprite> sprite) override {
        Sprites().AddHead(std::move(sprite));
    }
    void RemoveSprite(const CSprite& sprite) override {
        static_cast<void>(Sprites().Remove(sprite));
    }
    void RecomposeAll() override { ComposeRect(); }
    void SetNewsHooks(NewsHooks hooks) override { m_news = std::move(hooks); }

    // ISpriteStage: the hourglass while the live sprites are rebuilt (in the preview only).
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

    [[nodiscard]] const std::string& IntroPath() const { return m_introPath; }
    [[nodiscard]] bool DeletesIntroFile() const { return m_deleteIntroFile; }
    [[nodiscard]] bool IntroStarted() const { return m_introStarted; }
    [[nodiscard]] bool IntroFinished() const { return m_introFinished; }
    [[nodiscard]] bool MusicStarted() const { return m_musicStarted; }
    [[nodiscard]] const CMediaWnd* IntroWindow() const { return m_pIntroWnd.get(); }

private:
    void StartIntro();
    void StartMusic();
    // Destroys the finished play-first clip and lets the rest of the show begin.
    void EndIntro();
    // Deletes the intro's scratch copy when it is ours and forgets the clip.
    void ForgetIntroFile();

    platform::IMediaEngines& m_media;
    NewsHooks m_news;
    std::string m_introPath;
    bool m_deleteIntroFile = false;
    std::unique_ptr<CMediaWnd> m_pIntroWnd;
    bool m_introStarted = false;
    bool m_introFinished = false;
    bool m_musicStarted = false;
    // Ticks left before a finished play-first clip is destroyed; 0 while none is ending.
    int m_introEndTicks = 0;
};

} // namespace showsaver
