#include "core/show/show_view.h"

#include "core/base/text.h"
#include "core/media/music.h"
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

#include <utility>

namespace showsaver {

namespace {

// The reference screen of the preview, where the show is always 640 × 480.
constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 480;

// Writes the document's embedded clip to a new scratch file; its path, or empty on failure.
[[nodiscard]] std::string WriteIntroScratchCopy(const CScreenSaverDoc& document) {
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr) {
        return {};
    }
    // The extension comes from the document, so it is reduced to a harmless one first.
    const std::string name =
        MakeScratchName(SafeExtension(LowerExtensionOf(document.m_introMediaPath)));
    if (name.empty() || !files->WriteNewFile(name, document.m_introMediaData.data)) {
        return {};
    }
    return name;
}

} // namespace

ShowView::ShowView(platform::IPresenter& presenter, platform::IShowWindow& window,
                   platform::IMediaEngines& media, ShowEnvironment environment)
    : ShowStage(presenter, window, std::move(environment)), m_media(media) {}

ShowView::~ShowView() = default;

void ShowView::BeginBusyCursor() {
    ::showsaver::BeginBusyCursor(m_media);
}

void ShowView::EndBusyCursor() {
    ::showsaver::EndBusyCursor(m_media);
}

void ShowView::OpenShow(CScreenSaverDoc& document, int width, int height) {
    m_musicStarted = false;
    m_introFinished = false;
    m_introStarted = false;
    m_deleteIntroFile = false;
    m_introEndTicks = 0;
    m_introPath.clear();
    AttachDocument(&document);

    BuildBackground(width, height);
    CreateShowSprites(m_sprites, document, *this, m_environment.previewMode,
                      m_environment.primaryRect);

    const bool fullScreen = !m_environment.previewMode;
    if (fullScreen) {
        m_window.HideCursor();
        m_window.CaptureMouse();
    }

    if (!document.m_introMediaPath.empty()) {
        if (document.m_introMediaData.IsPresent() && !document.m_introMediaData.data.empty()) {
            // An embedded clip plays from a scratch copy; when the copy can't be written the
            // show has no intro.
            m_introPath = WriteIntroScratchCopy(document);
            if (!m_introPath.empty()) {
                TheScratchState().introScratchPath = m_introPath;
                m_deleteIntroFile = true;
            }
        } else {
            m_introPath = document.m_introMediaPath;
            m_deleteIntroFile = false;
        }
    }

    m_musicStarted = false;
    m_introFinished = false;
    m_introStarted = false;
    if (fullScreen) {
        m_window.HideCursor();
    }
}

void ShowView::BeginShow() {
    if (!m_introPath.empty()) {
        StartIntro();
    }
    if (m_pDoc != nullptr && (m_introPath.empty() || m_pDoc->m_introFirst == 0)) {
        StartMusic();
    }
}

void ShowView::StartIntro() {
    if (m_introStarted || m_pDoc == nullptr) {
        return;
    }
    std::unique_ptr<CMediaWnd> clip = CreateMediaWindow(m_media, m_introPath);
    if (clip != nullptr) {
        clip->m_customPlacement = m_pDoc->m_introCustomPlacement != 0 ? 1 : 0;
        clip->m_sizeRelativeToScreen = m_pDoc->m_introSizeRelativeToScreen != 0 ? 1 : 0;
        clip->m_centerX = static_cast<int>(m_pDoc->m_introCenterX);
        clip->m_centerY = static_cast<int>(m_pDoc->m_introCenterY);
        clip->m_percentX = static_cast<int>(m_pDoc->m_introScaleX);
        clip->m_percentY = static_cast<int>(m_pDoc->m_introScaleY);
        clip->m_loop = m_pDoc->m_introFirst == 0 ? 1 : 0;
        if (m_environment.previewMode) {
            clip->m_showWidth = kPreviewWidth;
            clip->m_showHeight = kPreviewHeight;
        } else {
            clip->m_showWidth = m_environment.primaryRect.Width();
            clip->m_showHeight = m_environment.primaryRect.Height();
        }
        clip->m_embedded = 1;
        if (!clip->Create(&m_window, m_introPath, true)) {
            clip.reset();
        }
    }
    if (clip == nullptr) {
        // Without a clip window nothing would ever report the intro finished, and a show whose
        // clip plays first would stay frozen on its background until the saver closed. The
        // intro is dropped instead, so the sprites and the music start as if there were none.
        ForgetIntroFile();
        return;
    }
    // The clip window was created hidden while a splash was up; the show has begun, so it shows.
    clip->ShowWindow(true);
    m_pIntroWnd = std::move(clip);
    m_introFinished = false;
    m_window.ShowAndUpdate();
    m_window.FocusAndActivate();
    m_introStarted = true;
}

void ShowView::StartMusic() {
    if (m_musicStarted || m_pDoc == nullptr || m_pDoc->m_musicPath.empty()) {
        return;
    }
    const std::string extension = LowerExtensionOf(m_pDoc->m_musicPath);
    StopMusic();
    if (!extension.empty()) {
        const bool loop = m_pDoc->m_musicLoop != 0;
        if (m_pDoc->m_musicData.IsPresent() && !m_pDoc->m_musicData.data.empty()) {
            (void)StartEmbeddedMusic(m_pDoc->m_musicData.data, loop, extension);
        } else {
            (void)StartMusicFile(m_pDoc->m_musicPath, loop, true);
        }
    }
    m_window.MakeActive();
    m_musicStarted = true;
}

void ShowView::StepShow() {
    if (m_pDoc == nullptr) {
        return;
    }
    const bool introFirst = m_pDoc->m_introFirst != 0;
    // The finished clip's closing pause still holds the show, as the wait it stands for would.
    const bool held =
        !m_introPath.empty() && introFirst && (!m_introFinished || m_introEndTicks > 0);
    if (!held) {
        m_spritesVisible = true;
    }

    if (!m_introPath.empty() && m_pIntroWnd != nullptr) {
        m_introFinished = m_pIntroWnd->m_finished != 0;
        if (m_introFinished && introFirst && m_pIntroWnd->HasWindow()) {
            if (m_introEndTicks == 0) {
                m_introEndTicks = kIntroEndWaitTicks;
            } else if (--m_introEndTicks == 0) {
                EndIntro();
            }
        }
    }
    if (m_pIntroWnd != nullptr) {
        m_pIntroWnd->Tick();
    }
    if (held) {
        return;
    }
    (void)StepSprites(m_sprites, *this, m_news.stepNewsBox);
    if (m_news.advanceNews) {
        m_news.advanceNews();
    }
}

void ShowView::EndIntro() {
    m_pIntroWnd->DestroyWindow();
    m_pIntroWnd.reset();
    m_window.ShowAndUpdate();
    ForgetIntroFile();
    StartMusic();
    if (!m_environment.previewMode) {
        m_window.HideCursor();
    }
    m_window.FocusAndActivate();
    m_spritesVisible = true;
}

void ShowView::ForgetIntroFile() {
    if (m_deleteIntroFile) {
        DeleteFileIfPresent(m_introPath);
    }
    m_introPath.clear();
}

void ShowView::PaintShow(platform::DeviceContext dc) {
    PresentRect(dc);
}

bool ShowView::RealizeShowPalette() {
    return RealizeStagePalette();
}

void ShowView::CloseShow() {
    if (!m_environment.previewMode) {
        m_window.ReleaseMouse();
    }
    StopMusic();
    if (m_pIntroWnd != nullptr && m_pIntroWnd->HasWindow()) {
        m_pIntroWnd->DestroyWindow();
        m_pIntroWnd.reset();
        ForgetIntroFile();
    }
    m_pIntroWnd.reset();
    m_introEndTicks = 0;
    ReleaseStage();
    m_sprites.DeleteAll();
    m_pBackground.reset();
}

} // namespace showsaver
