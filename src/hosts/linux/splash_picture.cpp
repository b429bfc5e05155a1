#include "hosts/linux/splash_picture.h"

#include "core/imaging/backgrounds.h"
#include "core/imaging/dib.h"
#include "core/imaging/picture_file.h"
#include "core/package/package_header.h"
#include "core/ui/splash_panel.h"
#include "platform/services.h"

#include <cstdlib>

namespace showsaver::linux_host {

namespace {

struct Canvas {
    int width;
    int height;
    Bytes pixels;

    void Fill(int x, int y, int w, int h, RgbColor color) {
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                if (row < 0 || column < 0 || row >= height || column >= width) {
                    continue;
                }
                std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
                pixel[0] = color.blue;
                pixel[1] = color.green;
                pixel[2] = color.red;
                pixel[3] = 0;
            }
        }
    }
};

// Every pixel of a picture into the canvas layout.
[[nodiscard]] Canvas FromPicture(const HDIB& picture) {
    const HDIB rgb = DibToRgb24(picture);
    Canvas canvas{DibWidth(rgb), std::abs(DibHeight(rgb)), {}};
    canvas.pixels.resize(static_cast<std::size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            canvas.Fill(x, y, 1, 1, DibGetPixelColor(rgb, x, y));
        }
    }
    return canvas;
}

// A one-pixel frame: the top and left edges in light, then the right and bottom edges in dark,
// which take the two far corners.
void DrawBevel(Canvas& canvas, const Rect& r, RgbColor light, RgbColor dark) {
    canvas.Fill(r.left, r.top, r.Width() - 1, 1, light);
    canvas.Fill(r.left, r.top, 1, r.Height() - 1, light);
    canvas.Fill(r.right - 1, r.top, 1, r.Height(), dark);
    canvas.Fill(r.left, r.bottom - 1, r.Width(), 1, dark);
}

[[nodiscard]] Rect Inflated(const Rect& r, int dx, int dy) {
    return Rect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// The text on one line, centred both ways in the band, drawn into the picture.
void DrawCentredText(HDIB& picture, const std::optional<platform::TextFont>& font,
                     const std::string& text, const Rect& band, ColorRef color) {
    platform::ITextRenderer* renderer = platform::Host().text;
    if (renderer == nullptr || !font || text.empty()) {
        return;
    }
    const platform::TextExtent extent = renderer->MeasureLine(*font, text);
    const int x = band.left + (band.Width() - extent.width) / 2;
    const int y = band.top + (band.Height() - extent.height) / 2;
    (void)renderer->DrawText(picture, *font, text, Rect{x, y, x + extent.width, y + extent.height},
                             color, platform::TextLayout::SingleLine);
}

[[nodiscard]] Canvas PaintPanel(const UiFonts& fonts) {
    HDIB panel = DibCreate(kSplashPanelWidth, kSplashPanelHeight, 32);
    if (!panel) {
        return Canvas{0, 0, {}};
    }
    // The gradient is the same fill the backgrounds use.
    (void)GradientFillRect(panel, Rect{0, 0, kSplashPanelWidth, kSplashPanelHeight},
                           MakeColorRef(235, 238, 255), MakeColorRef(136, 143, 178), false, false);
    Rect r{0, 0, kSplashPanelWidth, kSplashPanelHeight};
    r = Inflated(r, -kSplashBevelRings, -kSplashBevelRings);
    r = Inflated(r, -5, -1);
    const PackageHeader& header = ThePackageHeader();
    // The title in a light shade, then once more one pixel up and to the left in a dark one.
    const auto drawTitle = [&](const Rect& band) {
        DrawCentredText(panel, fonts[kSplashTitleFont], header.saverName, band,
                        MakeColorRef(200, 206, 208));
        DrawCentredText(panel, fonts[kSplashTitleFont], header.saverName,
                        Rect{band.left - 1, band.top - 1, band.right - 1, band.bottom - 1},
                        MakeColorRef(12, 16, 18));
    };
    if (!header.ownerNotice.empty()) {
        r = Inflated(r, -5, -7);
        const Rect title{r.left, r.top, r.right, r.top + kSplashTitleBandHeight};
        drawTitle(title);
        DrawCentredText(panel, fonts[kSplashNoticeFont], header.ownerNotice,
                        Rect{title.left, title.top + kSplashTitleBandHeight, title.right,
                             title.bottom + kSplashTitleBandHeight},
                        MakeColorRef(56, 62, 64));
    } else {
        drawTitle(Inflated(r, -5, -5));
    }
    // The rings go over the gradient's edge, as the frame is drawn after the fill.
    Canvas canvas = FromPicture(panel);
    Rect ring{0, 0, kSplashPanelWidth, kSplashPanelHeight};
    for (int at = 0; at < kSplashBevelRings; ++at) {
        const auto shade = [](int base, int step, int count) {
            return static_cast<std::uint8_t>(base + step * count);
        };
        DrawBevel(canvas, ring, RgbColor{shade(48, 48, at), shade(52, 48, at), shade(63, 48, at)},
                  RgbColor{shade(16, 32, at), shade(20, 32, at), shade(32, 32, at)});
        ring = Inflated(ring, -1, -1);
    }
    return canvas;
}

} // namespace

SplashPicture MakeSplashPicture(const UiFonts& fonts) {
    const PackageHeader& header = ThePackageHeader();
    HDIB picture;
    if (header.splashPictureSize != 0 && !header.splashPicturePath.empty()) {
        picture = ReadPictureByKind(header.splashPicturePath, header.splashPictureKind);
    }
    // A picture that doesn't decode gives the generated panel.
    Canvas canvas = picture ? FromPicture(picture) : PaintPanel(fonts);
    return SplashPicture{canvas.width, canvas.height, std::move(canvas.pixels)};
}

} // namespace showsaver::linux_host
