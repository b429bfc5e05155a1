#pragma once

#include "core/base/bytes.h"
#include "core/base/geometry.h"
#include "core/imaging/dib.h"
#include "core/imaging/dib_kto.h"
#include "core/sprites/sprite_list.h"
#include "platform/presenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace showsaver {

class CScreenSaverDoc;

// The screen the show is laid out for, taken when the saver window is created.
struct ShowEnvironment {
    // The saver window is the small live preview (the show is 640 × 480, scaled into it).
    bool previewMode = false;
    // The user spread the show over all monitors.
    bool multiMonitorEnabled = false;
    // The primary monitor and the rectangle the show covers, in screen coordinates.
    Rect primaryRect{0, 0, 640, 480};
    Rect showRect{0, 0, 640, 480};
    // The monitor table, the primary monitor first.
    std::vector<Rect> monitors;
};

// What RefreshStage does; the show and the sprites reach the stage through this one entry.
enum class StageRefresh {
    // Takes a background surface: SetStageBackground, then the whole stage.
    SetBackground = 1,
    // Takes a surface: composes and presents the rectangle it covers.
    ComposeSurface = 2,
    // Takes a rectangle: adds it to the dirty list only.
    AddDirtyRect = 3,
    // Repaints the dirty list.
    RepaintDirtyRects = 4,
    // Composes and presents the whole stage.
    Everything = 5,
};
using StageRefreshArgument = std::variant<std::monostate, CDibKTO*, Rect>;

// Size of the identity-colour block of 8-bit frames: the background's 40-byte header followed
// by the 256 palette indexes 0 to 255 as 16-bit values.
inline constexpr std::size_t kIdentityColoursSize = kInfoHeaderSize + 256 * 2;
// Full-screen copies widen each presented rectangle by this many pixels on every side.
inline constexpr int kPresentMargin = 3;

// The stage of the show: the frame composed off screen from the background and the sprites,
// the rectangles waiting for repaint, and their copy to the saver window, 1:1 in full screen
// or scaled into the preview. The show view derives from it.
class ShowStage : public ISpriteStage {
public:
    ShowStage(platform::IPresenter& presenter, platform::IShowWindow& window,
              ShowEnvironment environment);
    ~ShowStage() override;
    ShowStage(const ShowStage&) = delete;
    ShowStage& operator=(const ShowStage&) = delete;

    // Replaces the frame by a new surface of the background's size; for an 8-bit background
    // also the identity colours and the stage palette. False, with no frame left, when the
    // surface or the palette can't be made.
    [[nodiscard]] bool SetStageBackground(CDibKTO& background);
    // Copies the background into the frame over the area (the whole stage when none), then the
    // sprites while they are visible.
    void ComposeRect(const std::optional<Rect>& area = std::nullopt);
    // Copies the area (the whole stage when none) of the frame to the window, through the paint
    // context given or the window's own one.
    void PresentRect(platform::DeviceContext dc = platform::DeviceContext::None,
                     const std::optional<Rect>& area = std::nullopt);
    void AddDirtyRect(const Rect& rect);
    // Merges overlapping dirty rectangles, recomposes and presents each, and empties the list.
    void RepaintDirtyRects() override;
    void RefreshStage(StageRefresh kind, const StageRefreshArgument& argument = {});
    // Realises the stage palette in the window; true when that changed the system palette.
    bool RealizeStagePalette();
    // Frees the frame, the identity colours and the stage palette.
    void ReleaseStage();

    // Builds the background for the show size from the document (or the captured desktop),
    // makes it the stage's background and presents the whole stage. Without a result the stage
    // keeps no background.
    void BuildBackground(int width, int height);
    // The document's generated or picture background of width × height, in the screen's class
    // (8-bit display indexes or 24 bits); null when there is none.
    [[nodiscard]] HDIB BuildBackgroundImage(int width, int height);

    // The document whose background and sprites the stage shows; none until the show opens.
    void AttachDocument(CScreenSaverDoc* document) { m_pDoc = document; }
    [[nodiscard]] CScreenSaverDoc* Document() const { return m_pDoc; }
    // The sprite-drawing switch: while off, only the background is composed.
    void SetSpritesVisible(bool visible) { m_spritesVisible = visible; }
    [[nodiscard]] bool SpritesVisible() const { return m_spritesVisible; }

    [[nodiscard]] CDibKTO* Frame() const { return m_pFrame.get(); }
    [[nodiscard]] CDibKTO* Background() const { return m_pBackground.get(); }
    [[nodiscard]] const std::vector<Rect>& DirtyRects() const { return m_dirtyRects; }
    [[nodiscard]] const Palette& StagePalette() const { return m_pStagePalette; }
    [[nodiscard]] const Bytes& IdentityColours() const { return m_pIdentityColours; }
    [[nodiscard]] CSpriteList& Sprites() { return m_sprites; }
    // Pixels composed since the stage was made, each composed area counted whole: how much work
    // the ticks did, for measuring.
    [[nodiscard]] std::uint64_t ComposedPixels() const { return m_composedPixels; }

    // ISpriteStage
    [[nodiscard]] int ShowWidth() const override { return m_showWidth; }
    [[nodiscard]] int ShowHeight() const override { return m_showHeight; }
    void MarkDirty(const Rect& rect) override;
    void ComposeAll() override;
    void PresentAll() override;
    // A bare stage has no pointer of its own to change; the show view shows the busy pointer.
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}

    // Recomposes the whole stage and presents it.
    void ComposeAndPresentAll();

protected:
    // The screen's class: 8, 16 or 32 bits per pixel of the frame.
    [[nodiscard]] int DepthClass() const;
    // Whether the background spreads over several monitors.
    [[nodiscard]] bool SpreadOverMonitors() const;

    platform::IPresenter& m_presenter;
    platform::IShowWindow& m_window;
    ShowEnvironment m_environment;
    CScreenSaverDoc* m_pDoc = nullptr;
    int m_showWidth = 0;
    int m_showHeight = 0;
    std::unique_ptr<CDibKTO> m_pBackground;
    CSpriteList m_sprites;
    bool m_spritesVisible = false;

private:
    void PresentFullScreen(platform::DeviceContext dc, const std::optional<Rect>& area);
    void PresentPreview(platform::DeviceContext dc);
    // The document's 24-bit picture when it is to be stretched to exactly its own size, which
    // leaves it as it is; null otherwise.
    [[nodiscard]] const HDIB* PictureAtShowSize(int width, int height) const;
    // The desktop as background, dimmed by the document's darkening; null when capturing fails.
    [[nodiscard]] HDIB CaptureDesktopBackground(int width, int height);
    // A black 24-bit surface of width × height with each monitor's area, made for the monitor's
    // size, pasted at the monitor's place in the show; areas that can't be made stay black.
    [[nodiscard]] HDIB SpreadOverMonitors24(int width, int height,
                                            const std::function<HDIB(const Rect&)>& makeArea) const;
    // The document's picture laid out by its fit; null for none.
    [[nodiscard]] HDIB BuildPictureBackground(const HDIB& picture, int width, int height);

    std::unique_ptr<CDibKTO> m_pFrame;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    Bytes m_pIdentityColours;
    Palette m_pStagePalette;
    // Colour depth of the desktop, read when the stage is made.
    int m_screenBitsPerPixel = 0;
    std::vector<Rect> m_dirtyRects;
    std::uint64_t m_composedPixels = 0;
};

} // namespace showsaver
