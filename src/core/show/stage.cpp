/*
 * Keeps a frame the size of the background, composes the background and the sprites into it, and
 * presents it to the window. In full-screen mode each rectangle is presented directly with a
 * margin; in the preview the whole frame is scaled to the client area. Refresh requests arrive
 * through RefreshStage. Setting a background rebuilds the frame, and for 8-bit backgrounds the
 * stage palette and identity colour table. Dirty rectangles collect until a repaint merges them,
 * composes them all and then presents them. Compose and present do nothing until a background has
 * been set and a frame made.
 */
#include "core/show/stage.h"

#include "core/imaging/display_palette.h"
#include "core/imaging/resample.h"
#include "core/package/show_document.h"
#include "core/show/dirty_rects.h"
#include "core/sprites/show_sprites.h"
#include "platform/services.h"

#include <utility>

namespace showsaver {

namespace {

[[nodiscard]] Rect Enlarge(const Rect& rect, int margin) {
    return {rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
}

[[nodiscard]] bool Overlap(const Rect& a, const Rect& b) {
    return !Intersect(a, b).IsEmpty();
}

} // namespace

ShowStage::ShowStage(platform::IPresenter& presenter, platform::IShowWindow& window,
                     ShowEnvironment environment)
    : m_presenter(presenter), m_window(window), m_environment(std::move(environment)),
      m_screenBitsPerPixel(ScreenColorDepth()) {
    m_sprites.m_pView = this;
}

ShowStage::~ShowStage() {
    m_sprites.DeleteAll();
}

int ShowStage::DepthClass() const {
    return ScreenPixelDepth(m_screenBitsPerPixel);
}

bool ShowStage::SpreadOverMonitors() const {
    // Spreading needs more than one monitor, the preference switched on and a depth class above 8,
    // so palette screens always stay on one monitor.
    return m_environment.monitors.size() > 1 && m_environment.multiMonitorEnabled &&
           DepthClass() > 8;
}

bool ShowStage::SetStageBackground(CDibKTO& background) {
    // The old frame and palette go first, so a failure below leaves the stage with no frame, and
    // compose and present then do nothing.
    ReleaseStage();
    auto frame = std::make_unique<CDibKTO>();
    if (!frame->Create(background.GetWidth(), background.GetHeight())) {
        return false;
    }
    if (background.GetDepth() == 8) {
        const HDIB& dib = background.GetDib();
        // The header is copied into the identity table below, so a block shorter than it is
        // refused.
        if (dib.Size() < kInfoHeaderSize) {
            return false;
        }
        Palette palette;
        if (!CreateImagePalette(palette, background)) {
            return false;
        }
        // The system palette decides the final entries; a device without palettes keeps the
        // background's colours as they are.
        if (platform::IGraphicsDevice* graphics = platform::Host().graphics) {
            (void)graphics->MakeIdentityPalette(palette);
        }
        // The identity table is the background's header followed by the 256 indexes 0 to 255 as
        // 16-bit values, so that with palette-index colours each pixel value picks the realised
        // palette entry of the same number.
        Bytes identity(dib.Data(), dib.Data() + kInfoHeaderSize);
        identity.reserve(kIdentityColoursSize);
        for (int index = 0; index < 256; ++index) {
            AppendLE16(identity, static_cast<std::uint16_t>(index));
        }
        m_pIdentityColours = std::move(identity);
        m_pStagePalette = std::move(palette);
    }
    // The cached size bounds what PresentFullScreen may read from the frame.
    m_frameWidth = frame->GetWidth();
    m_frameHeight = frame->GetHeight();
    m_pFrame = std::move(frame);
    return true;
}

void ShowStage::ComposeRect(const std::optional<Rect>& area) {
    if (m_pDoc == nullptr || m_pBackground == nullptr || m_pFrame == nullptr) {
        return;
    }
    Rect bounds = m_pBackground->GetRect();
    if (area) {
        bounds = Intersect(bounds, *area);
    }
    // The frame has the background's size, but a frame made for an earlier background must
    // not be written outside its own bounds.
    bounds = Intersect(bounds, m_pFrame->GetRect());
    if (bounds.IsEmpty()) {
        return;
    }
    // Counts every pixel composed; for example a 100 × 50 rectangle adds 5000.
    m_composedPixels +=
        static_cast<std::uint64_t>(bounds.Width()) * static_cast<std::uint64_t>(bounds.Height());
    // The background is copied only when it has pixels and the frame's depth; otherwise the frame
    // keeps its earlier contents under the sprites.
    if (m_pBackground->GetDib() && m_pBackground->GetDepth() == m_pFrame->GetDepth()) {
        m_pBackground->Blit(*m_pFrame, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
                            bounds.left, bounds.top, CDibKTO::kNoKey, 100, {}, false, 0);
    }
    if (m_spritesVisible) {
        ComposeSprites(m_sprites, *m_pFrame, bounds);
    } else {
        // With sprites hidden, the sprites' drawn state is forgotten instead of drawn.
        ForgetDrawnSprites(m_sprites);
    }
}

void ShowStage::PresentRect(platform::DeviceContext dc, const std::optional<Rect>& area) {
    if (m_pFrame == nullptr || !m_pFrame->GetDib()) {
        return;
    }
    // With no context given, the stage takes the window's context and releases it afterwards.
    const bool ownContext = dc == platform::DeviceContext::None;
    if (ownContext) {
        dc = m_presenter.AcquireWindowContext();
    }
    if (m_environment.previewMode) {
        PresentPreview(dc);
    } else {
        PresentFullScreen(dc, area);
    }
    if (ownContext) {
        m_presenter.ReleaseWindowContext(dc);
    }
}

void ShowStage::PresentFullScreen(platform::DeviceContext dc, const std::optional<Rect>& area) {
    // A given area grows by the presentation margin, and without one the whole client area is
    // taken; both are then clipped to the context's clip box and the frame.
    Rect target = area ? Enlarge(*area, kPresentMargin) : m_presenter.ClientRect();
    target = Intersect(target, m_presenter.ClipBox(dc));
    target = Intersect(target, Rect{0, 0, m_frameWidth, m_frameHeight});
    if (target.IsEmpty()) {
        return;
    }
    const ByteView block = m_pFrame->GetDib().View();
    platform::FrameTransfer transfer;
    transfer.destination = target;
    transfer.sourceX = target.left;
    // The frame is stored bottom-up, so the area's bottom edge is counted from the last row.
    transfer.sourceRow = m_frameHeight - target.bottom;
    if (m_pFrame->GetDepth() == 8) {
        // 8-bit pixels start after the header and colour table; the palette is realised before the
        // transfer.
        transfer.bits = block.subspan(CDibKTO::kBits8Offset);
        if (!m_pStagePalette.empty()) {
            (void)m_presenter.RealizePalette(dc, m_pStagePalette);
        }
        // Only an 8-bit screen with a stage palette uses the identity table; otherwise the frame's
        // own header and colours are sent.
        if (!m_pStagePalette.empty() && m_screenBitsPerPixel == 8) {
            transfer.info = m_pIdentityColours;
            transfer.colors = platform::DibColors::PaletteIndexes;
        } else {
            transfer.info = block.first(CDibKTO::kBits8Offset);
        }
    } else {
        // Deeper frames carry their pixels right after the header.
        transfer.info = block.first(kInfoHeaderSize);
        transfer.bits = block.subspan(kInfoHeaderSize);
    }
    m_presenter.TransferFrameRect(dc, transfer);
}

void ShowStage::PresentPreview(platform::DeviceContext dc) {
    const Rect client = m_presenter.ClientRect();
    if (client.IsEmpty()) {
        return;
    }
    const bool paletteScreen = m_screenBitsPerPixel <= 8 && !m_pStagePalette.empty();
    // Palette screens stretch the 8-bit frame; other screens shrink it as 24-bit to the client
    // size, whatever that size is.
    HDIB scaled = paletteScreen ? StretchDib8(m_pFrame->GetDib(), client.Width(), client.Height())
                                : ShrinkDib24(m_pFrame->GetDib(), client.Width(), client.Height());
    if (!scaled) {
        return;
    }
    // The stage palette goes along only when one exists.
    m_presenter.DrawScaledFrame(dc, scaled, m_pStagePalette.empty() ? nullptr : &m_pStagePalette);
}

void ShowStage::AddDirtyRect(const Rect& rect) {
    // The front rectangle takes the new one in where their bounding box costs no more to
    // repaint than the two apart; otherwise the merge before the repaint separates them.
    if (!m_dirtyRects.empty() && Overlap(m_dirtyRects.front(), rect) &&
        JoinsCheaply(m_dirtyRects.front(), rect)) {
        m_dirtyRects.front() = Union(m_dirtyRects.front(), rect);
    } else {
        // New rectangles go to the front, and only the front one is checked for a cheap join.
        m_dirtyRects.insert(m_dirtyRects.begin(), rect);
    }
}

void ShowStage::RepaintDirtyRects() {
    // Overlapping rectangles are joined where their bounding box is cheaper to repaint than the
    // parts, and cut apart otherwise, so that no pixel is composed twice and many sprites spread
    // over a large screen do not join into the whole frame.
    MergeDirtyRects(m_dirtyRects);
    // Everything is composed before anything is presented: a presented rectangle's margin may
    // reach into its neighbours.
    for (const Rect& rect : m_dirtyRects) {
        ComposeRect(rect);
    }
    for (const Rect& rect : m_dirtyRects) {
        PresentRect(platform::DeviceContext::None, rect);
    }
    // The list is emptied only after every rectangle has been composed and presented.
    m_dirtyRects.clear();
}

void ShowStage::RefreshStage(StageRefresh kind, const StageRefreshArgument& argument) {
    // A wrong alternative in the argument leaves the pointer null, and the case then does nothing.
    CDibKTO* const* surface = std::get_if<CDibKTO*>(&argument);
    const Rect* rect = std::get_if<Rect>(&argument);
    switch (kind) {
    case StageRefresh::SetBackground:
        // A background that can't be set returns without presenting anything.
        if (surface == nullptr || *surface == nullptr || !SetStageBackground(**surface)) {
            return;
        }
        ComposeAndPresentAll();
        return;
    case StageRefresh::ComposeSurface:
        if (surface != nullptr && *surface != nullptr) {
            const Rect covered = (*surface)->GetRect();
            ComposeRect(covered);
            PresentRect(platform::DeviceContext::None, covered);
        }
        return;
    case StageRefresh::AddDirtyRect:
        if (rect != nullptr) {
            AddDirtyRect(*rect);
        }
        return;
    case StageRefresh::RepaintDirtyRects:
        RepaintDirtyRects();
        return;
    // Everything, and any value not listed, recomposes and presents the whole frame after the
    // switch.
    case StageRefresh::Everything:
        break;
    }
    ComposeAndPresentAll();
}

bool ShowStage::RealizeStagePalette() {
    if (m_pStagePalette.empty()) {
        return false;
    }
    const platform::DeviceContext dc = m_presenter.AcquireWindowContext();
    const int changed = m_presenter.RealizePalette(dc, m_pStagePalette);
    m_presenter.ReleaseWindowContext(dc);
    // The window is invalidated only when realising changed palette entries; without a palette it
    // returns false at once.
    if (changed <= 0) {
        return false;
    }
    m_presenter.InvalidateWindow();
    return true;
}

void ShowStage::ReleaseStage() {
    ForgetDrawnSprites(m_sprites);
    m_pFrame.reset();
    m_frameWidth = 0;
    m_frameHeight = 0;
    // Swapping with empty containers frees their memory rather than only clearing them.
    Bytes().swap(m_pIdentityColours);
    Palette().swap(m_pStagePalette);
}

void ShowStage::MarkDirty(const Rect& rect) {
    // Marking goes through RefreshStage, so it takes the same path as an AddDirtyRect request.
    RefreshStage(StageRefresh::AddDirtyRect, rect);
}

void ShowStage::ComposeAll() {
    // Without an area ComposeRect covers the whole background.
    ComposeRect();
}

void ShowStage::PresentAll() {
    PresentRect();
}

void ShowStage::ComposeAndPresentAll() {
    ComposeAll();
    PresentAll();
}

} // namespace showsaver
