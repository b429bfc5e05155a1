/*
 * Builds the stage's background surface from the attached document: a gradient, a solid colour,
 * the document's picture laid out by its fit, the captured desktop, or a tiled built-in picture.
 * BuildBackground records the show size and drops the old background, then either converts a
 * 24-bit picture that already has the show's size straight into the new surface's pixel format, or
 * builds an image and hands it to SetDib. On success it refreshes the stage with the new
 * background. The builders pick their 8-bit or 24-bit variant from DepthClass. While
 * SpreadOverMonitors holds, the stretched and centred pictures and the desktop capture are made
 * monitor by monitor and pasted into one surface. The helpers below BuildBackground read the
 * document without checking it, so they rely on it being attached.
 */
#include "core/imaging/backgrounds.h"
#include "core/imaging/display_palette.h"
#include "core/imaging/resample.h"
#include "core/package/show_document.h"
#include "core/show/builtin_background.h"
#include "core/show/stage.h"
#include "platform/services.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace showsaver {

namespace {

// Picture fits of the document's picture background.
constexpr int kFitStretch = 0;
constexpr int kFitCenter = 1;
constexpr int kFitTile = 2;

// The brightness of the captured desktop in percent, by the document's darkening choice.
[[nodiscard]] int CaptureBrightness(int captureDarkening) {
    // Darkening 1, 2 and 3 give 75, 50 and 25 percent; any other value, 0 and negatives included,
    // leaves the capture at full brightness.
    switch (captureDarkening) {
    case 1:
        return 75;
    case 2:
        return 50;
    case 3:
        return 25;
    default:
        return 100;
    }
}

// The picture cut to at most width × height around its centre and pasted centred on a black
// surface of that size, in 24 bits (the multi-monitor centred fit).
[[nodiscard]] HDIB CenterOnMonitor24(const HDIB& picture, int width, int height) {
    HDIB picture24 = DibToRgb24(picture);
    HDIB area = DibCreate(width, height, 24);
    if (!picture24 || !area) {
        return {};
    }
    const int pictureWidth = DibWidth(picture24);
    const int pictureHeight = DibHeight(picture24);
    // Cropping happens only when the picture is larger in some direction. A 1000 × 300 picture on
    // an 800 × 600 monitor gives cutWidth 800, cutHeight 300, left 100 and top 0, so columns 100
    // to 899 are kept, because the crop's right and bottom bounds are inclusive.
    if (pictureWidth > width || pictureHeight > height) {
        const int cutWidth = std::min(pictureWidth, width);
        const int cutHeight = std::min(pictureHeight, height);
        const int left = (pictureWidth - cutWidth) / 2;
        const int top = (pictureHeight - cutHeight) / 2;
        picture24 = DibCrop(picture24, left, top, left + cutWidth - 1, top + cutHeight - 1);
        if (!picture24) {
            return {};
        }
    }
    // As on a single monitor, an odd spare row goes above the picture: the rows left below it
    // are the smaller half.
    const int x = (width - DibWidth(picture24)) / 2;
    const int spareRows = height - DibHeight(picture24);
    // With height 600 and a 301-row picture, spareRows is 299 and y is 299 − 149 = 150, which
    // leaves 149 rows below. The horizontal split rounds the other way: an odd spare column goes
    // to the right.
    const int y = spareRows - spareRows / 2;
    if (!DibPaste(area, picture24, x, y)) {
        return {};
    }
    return area;
}

} // namespace

HDIB ShowStage::SpreadOverMonitors24(int width, int height,
                                     const std::function<HDIB(const Rect&)>& makeArea) const {
    HDIB spread = DibCreate(width, height, 24);
    if (!spread) {
        return {};
    }
    const Rect& show = m_environment.showRect;
    // Each area is placed relative to the show rectangle's origin. With the show starting at x
    // −1920, a monitor at x 0 is pasted at x 1920. A failed paste is ignored, so that monitor's
    // area stays as the new surface was made.
    for (const Rect& monitor : m_environment.monitors) {
        const HDIB area = makeArea(monitor);
        if (area) {
            (void)DibPaste(spread, area, monitor.left - show.left, monitor.top - show.top);
        }
    }
    return spread;
}

void ShowStage::BuildBackground(int width, int height) {
    // The size is recorded and the old background dropped before anything can fail, so every early
    // return leaves the stage at the new size with no background and no refresh.
    m_showWidth = width;
    m_showHeight = height;
    m_pBackground.reset();
    if (m_pDoc == nullptr) {
        return;
    }
    auto background = std::make_unique<CDibKTO>();
    // The fast path needs the picture PictureAtShowSize accepts and a surface deeper than 8 bits.
    // A 16-bit surface gets 5-5-5 pixels; every other depth gets 32-bit pixels.
    if (const HDIB* picture = PictureAtShowSize(width, height);
        picture != nullptr && background->GetDepth() > 8) {
        // Stretching it would copy it unchanged: its pixels go straight into the background's
        // format, and the document keeps its picture.
        if (!background->AdoptPrepared(background->GetDepth() == 16 ? DibToRgb555(*picture)
                                                                    : DibToRgb32(*picture))) {
            return;
        }
    } else {
        HDIB built;
        // For the desktop type the capture is tried first. When there is no graphics device or the
        // capture fails, BuildBackgroundImage tiles the built-in picture instead.
        if (m_pDoc->m_backgroundType == kBackgroundDesktop) {
            built = CaptureDesktopBackground(width, height);
        }
        if (!built) {
            built = BuildBackgroundImage(width, height);
        }
        if (!built || !background->SetDib(std::move(built))) {
            return;
        }
    }
    m_pBackground = std::move(background);
    // Only a background that was fully built reaches the stage.
    RefreshStage(StageRefresh::SetBackground, m_pBackground.get());
}

const HDIB* ShowStage::PictureAtShowSize(int width, int height) const {
    // Only a stretched picture on a single monitor qualifies; the centred and tiled fits always go
    // through BuildPictureBackground.
    if (m_pDoc->m_backgroundType != kBackgroundPicture || m_pDoc->m_pictureFit != kFitStretch ||
        m_pDoc->m_backgroundPicture == nullptr || SpreadOverMonitors()) {
        return nullptr;
    }
    const HDIB& picture = m_pDoc->m_backgroundPicture->GetDib();
    const auto format = DibCheckFormat(picture.View());
    // The picture must be an uncompressed 24-bit image with a full info header and exactly the
    // show's size. Any other picture is stretched the normal way, even when it already has the
    // right size.
    if (!format || format->coreHeader || format->bitCount != 24 || format->compression != kBiRgb ||
        format->width != width || format->height != height) {
        return nullptr;
    }
    return &picture;
}

HDIB ShowStage::CaptureDesktopBackground(int width, int height) {
    platform::IGraphicsDevice* graphics = platform::Host().graphics;
    // Returning null here lets BuildBackground fall back to the built-in picture.
    if (graphics == nullptr) {
        return {};
    }
    const int brightness = CaptureBrightness(m_pDoc->m_captureDarkening);
    if (SpreadOverMonitors()) {
        return SpreadOverMonitors24(width, height, [&](const Rect& monitor) {
            m_window.PumpMessages();
            const HDIB capture = graphics->CaptureScreenDib(monitor);
            // A monitor that can't be captured stays black.
            return capture ? CenterDib24(capture, monitor.Width(), monitor.Height(), brightness)
                           : HDIB();
        });
    }
    m_window.PumpMessages();
    const HDIB capture = graphics->CaptureScreenDib(m_environment.primaryRect);
    if (!capture) {
        return {};
    }
    // On a single monitor only the primary monitor is captured, then centred into the show size at
    // the chosen brightness.
    return DepthClass() == 8 ? CenterDib8(capture, width, height, brightness)
                             : CenterDib24(capture, width, height, brightness);
}

HDIB ShowStage::BuildBackgroundImage(int width, int height) {
    if (m_pDoc == nullptr) {
        return {};
    }
    const bool eightBit = DepthClass() == 8;
    switch (m_pDoc->m_backgroundType) {
    case kBackgroundGradient: {
        const bool horizontal = m_pDoc->m_gradientHorizontal != 0;
        const bool mirrored = m_pDoc->m_gradientMirrored != 0;
        return eightBit ? GradientDib8(m_pDoc->m_gradientColour1, m_pDoc->m_gradientColour2, width,
                                       height, horizontal, mirrored)
                        : GradientDib24(m_pDoc->m_gradientColour1, m_pDoc->m_gradientColour2, width,
                                        height, horizontal, mirrored);
    }
    case kBackgroundSolid:
        return eightBit ? SolidDib8(m_pDoc->m_solidColour, width, height)
                        : SolidDib24(m_pDoc->m_solidColour, width, height);
    // For the desktop type this builds the tiled built-in picture, which BuildBackground uses when
    // capturing gives nothing.
    case kBackgroundDesktop: {
        const HDIB& builtin = BuiltinBackgroundPicture();
        if (!builtin) {
            return {};
        }
        return eightBit ? TileDib8(builtin, width, height) : TileDib24(builtin, width, height);
    }
    case kBackgroundPicture:
        // A missing or empty picture gives no background at all, not a plain colour.
        if (m_pDoc->m_backgroundPicture == nullptr || m_pDoc->m_backgroundPicture->IsEmpty()) {
            return {};
        }
        return BuildPictureBackground(m_pDoc->m_backgroundPicture->GetDib(), width, height);
    default:
        return {};
    }
}

HDIB ShowStage::BuildPictureBackground(const HDIB& picture, int width, int height) {
    const bool eightBit = DepthClass() == 8;
    switch (m_pDoc->m_pictureFit) {
    case kFitStretch:
        // In the 8-bit class, spreading over monitors is not considered for any fit.
        if (eightBit) {
            // A picture of the show's size needs only the colour reduction.
            if (DibWidth(picture) == width && DibHeight(picture) == height) {
                return ReduceDib8(picture);
            }
            return StretchDib8(picture, width, height);
        }
        if (SpreadOverMonitors()) {
            // Each monitor gets the whole picture stretched to its own size, so the picture is
            // repeated on every monitor rather than stretched across all of them.
            return SpreadOverMonitors24(width, height, [&](const Rect& monitor) {
                return StretchDib24(picture, monitor.Width(), monitor.Height());
            });
        }
        return StretchDib24(picture, width, height);
    case kFitCenter:
        if (eightBit) {
            // A brightness of 100 percent leaves the picture undimmed.
            return CenterDib8(picture, width, height, 100);
        }
        if (SpreadOverMonitors()) {
            return SpreadOverMonitors24(width, height, [&](const Rect& monitor) {
                return CenterOnMonitor24(picture, monitor.Width(), monitor.Height());
            });
        }
        return CenterDib24(picture, width, height, 100);
    case kFitTile:
        // Tiling fills the whole show rectangle in one piece, even across several monitors.
        return eightBit ? TileDib8(picture, width, height) : TileDib24(picture, width, height);
    // An unknown fit gives null, so the show runs without a background.
    default:
        return {};
    }
}

} // namespace showsaver
