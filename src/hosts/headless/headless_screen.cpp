#include "hosts/headless/headless_screen.h"

#include "core/imaging/display_palette.h"
#include "hosts/headless/headless_clip.h"
#include "hosts/headless/screen_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <png.h>

namespace showsaver::headless {

namespace {

// The one context the headless window hands out; its value means nothing.
constexpr platform::DeviceContext kWindowContext{1};

// An 8-bit frame row through the transfer's colours; an index without an entry leaves its
// screen pixel as it was.
void ConvertRow8(std::uint8_t* target, const std::uint8_t* source, std::size_t count,
                 const HeadlessScreen::ColorTable& colors) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = colors[source[i]];
        if (pixel != HeadlessScreen::kNoColor) {
            // ScreenPixel never sets bits 24 to 31, so no real colour can equal kNoColor (all
            // ones) and be skipped by mistake.
            std::memcpy(target + 4 * i, &pixel, 4);
        }
    }
}

} // namespace

// A negative size is clamped to 0, which gives an empty buffer that WritePng refuses. The buffer
// starts zero-filled, which is black.
HeadlessScreen::HeadlessScreen(int width, int height, int bitsPerPixel)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_bitsPerPixel(bitsPerPixel),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0) {}

// XOR comes before the multiply for each byte, and every byte is hashed, including the fourth
// byte, which Put always sets to 0.
std::uint64_t HeadlessScreen::Hash() const {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : m_pixels) {
        hash = (hash ^ byte) * 0x100000001B3ULL;
    }
    return hash;
}

bool HeadlessScreen::WritePng(const std::string& path) const {
    // libpng is never reached for an empty screen.
    if (m_width == 0 || m_height == 0) {
        return false;
    }
    Bytes rgb;
    rgb.reserve(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 3);
    // Reorders each BGRX pixel into RGB and drops the fourth byte: the bytes 10, 20, 30, 0 become
    // 30, 20, 10.
    for (std::size_t at = 0; at < m_pixels.size(); at += 4) {
        rgb.push_back(m_pixels[at + 2]);
        rgb.push_back(m_pixels[at + 1]);
        rgb.push_back(m_pixels[at]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are contiguous, so their width is worked out from
    // the image width and format.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

platform::DeviceContext HeadlessScreen::AcquireWindowContext() {
    return kWindowContext;
}

int HeadlessScreen::RealizePalette(platform::DeviceContext, const Palette& palette) {
    // Realising the same palette again reports 0 changed entries. On a screen of more than 8 bits
    // the palette is still stored for IndexColor, but the call reports 0.
    if (palette == m_realized) {
        return 0;
    }
    m_realized = palette;
    // Only a palette screen has a system palette that realising can change.
    return m_bitsPerPixel <= 8 ? static_cast<int>(palette.size()) : 0;
}

PaletteEntry HeadlessScreen::IndexColor(std::uint16_t index) const {
    // An index past the realised palette falls back to the display palette by its low byte: with
    // nothing realised, index 300 reads display entry 44.
    if (index < m_realized.size()) {
        return m_realized[index];
    }
    return DisplayPaletteEntry(index & 0xFF);
}

void HeadlessScreen::Put(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Put takes client coordinates and shifts them by the client origin. Pixels that land off the
    // screen are dropped without notice.
    x += m_originX;
    y += m_originY;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    std::uint8_t* pixel = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    pixel[3] = 0;
}

void HeadlessScreen::TransferFrameRect(platform::DeviceContext,
                                       const platform::FrameTransfer& transfer) {
    const ByteView info = transfer.info;
    // The info block is read with the bitmap info header's layout: width at offset 4, height at 8,
    // bit count at 14. A transfer rejected here is neither recorded nor followed by an overlay
    // redraw.
    if (info.size() < kInfoHeaderSize) {
        return;
    }
    const std::int32_t frameWidth = static_cast<std::int32_t>(LoadLE32(info.data() + 4));
    const std::int32_t frameHeight = static_cast<std::int32_t>(LoadLE32(info.data() + 8));
    const std::uint16_t bitCount = LoadLE16(info.data() + 14);
    // A positive height is required, so only bottom-up frames are accepted.
    if (frameWidth <= 0 || frameHeight <= 0 ||
        (bitCount != 8 && bitCount != 16 && bitCount != 32)) {
        return;
    }
    const Rect& destination = transfer.destination;
    // The rectangle is recorded even when clipping later leaves nothing to copy.
    presented.push_back(destination);

    // The columns that come from inside the frame and land on the screen, worked out once; a
    // row then needs only its own checks. The destination is in client coordinates.
    const std::int64_t left = std::int64_t{destination.left} + m_originX;
    const std::int64_t sourceX = transfer.sourceX;
    // For example, with a destination left of -3, origin 0 and sourceX 2, the first column is
    // max(0, -2, 3) = 3. The end column is the smallest of the destination width, frameWidth - 2
    // and m_width + 3.
    const std::int64_t firstColumn = std::max<std::int64_t>({0, -sourceX, -left});
    const std::int64_t endColumn =
        std::min<std::int64_t>({destination.Width(), frameWidth - sourceX, m_width - left});
    // Even with nothing visible, the overlays are redrawn as after any presentation.
    if (firstColumn >= endColumn) {
        DrawOverlays();
        return;
    }
    const std::uint64_t stride = DibStride(frameWidth, bitCount);
    const std::uint64_t bytesPerPixel = bitCount / 8;
    const ByteView bits = transfer.bits;
    ColorTable colors{};
    if (bitCount == 8) {
        // The 8-bit colour table is built once per transfer, not once per row.
        colors = IndexedColors(transfer);
    }
    const int rows = destination.Height();
    for (int row = 0; row < rows; ++row) {
        const std::int64_t y = std::int64_t{destination.top} + m_originY + row;
        // The source is bottom-up: the destination's last row is the source's first.
        const std::int64_t sourceRow = std::int64_t{transfer.sourceRow} + (rows - 1 - row);
        if (y < 0 || y >= m_height || sourceRow < 0 || sourceRow >= frameHeight) {
            continue;
        }
        const std::uint64_t rowStart = static_cast<std::uint64_t>(sourceRow) * stride;
        // Bits shorter than the declared frame lose their missing rows instead of being read past
        // their end.
        if (rowStart >= bits.size()) {
            continue;
        }
        // A short pixel block ends the row where its bytes end.
        const auto pixelsInBlock =
            static_cast<std::int64_t>((bits.size() - rowStart) / bytesPerPixel);
        // If 100 bytes remain after rowStart at 32 bits, the block holds 25 pixels; with sourceX 5
        // the row ends at column 20 at most.
        const std::int64_t end = std::min(endColumn, pixelsInBlock - sourceX);
        if (end <= firstColumn) {
            continue;
        }
        const std::uint8_t* source =
            bits.data() + rowStart +
            static_cast<std::uint64_t>(sourceX + firstColumn) * bytesPerPixel;
        std::uint8_t* target =
            &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                       static_cast<std::size_t>(left + firstColumn)) *
                      4];
        const auto count = static_cast<std::size_t>(end - firstColumn);
        if (bitCount == 32) {
            CopyRow32(target, source, count);
        } else if (bitCount == 16) {
            WidenRow555(target, source, count);
        } else {
            ConvertRow8(target, source, count, colors);
        }
    }
    DrawOverlays();
}

HeadlessScreen::ColorTable
HeadlessScreen::IndexedColors(const platform::FrameTransfer& transfer) const {
    ColorTable colors{};
    const ByteView info = transfer.info;
    for (std::size_t index = 0; index < colors.size(); ++index) {
        colors[index] = kNoColor;
        if (transfer.colors == platform::DibColors::PaletteIndexes) {
            const std::size_t entry = kInfoHeaderSize + index * 2;
            if (entry + 2 <= info.size()) {
                const PaletteEntry color = IndexColor(LoadLE16(info.data() + entry));
                colors[index] = ScreenPixel(color.red, color.green, color.blue);
            }
        } else {
            const std::size_t entry = kInfoHeaderSize + index * 4;
            if (entry + 4 <= info.size()) {
                colors[index] = ScreenPixel(info[entry + 2], info[entry + 1], info[entry]);
            }
        }
    }
    return colors;
}

void HeadlessScreen::DrawScaledFrame(platform::DeviceContext dc, const HDIB& picture,
                                     const Palette* palette) {
    if (palette != nullptr) {
        (void)RealizePalette(dc, *palette);
    }
    const int width = DibWidth(picture);
    // The absolute height copes with top-down pictures as well as bottom-up ones. The picture is
    // copied from the client origin and cropped to the screen, and pixels outside it keep their
    // old values.
    const int height = DibHeight(picture) < 0 ? -DibHeight(picture) : DibHeight(picture);
    // The whole client area is recorded as presented, whatever the picture's size.
    presented.push_back(ClientRect());
    for (int y = 0; y < height && y < m_height; ++y) {
        for (int x = 0; x < width && x < m_width; ++x) {
            const RgbColor color = DibGetPixelColor(picture, x, y);
            Put(x, y, color.red, color.green, color.blue);
        }
    }
    DrawOverlays();
}

void HeadlessScreen::AddOverlay(const HeadlessClipWindow* clip) {
    // A clip added twice is kept once, so it is drawn once per presentation.
    if (std::find(m_overlays.begin(), m_overlays.end(), clip) == m_overlays.end()) {
        m_overlays.push_back(clip);
    }
}

void HeadlessScreen::RemoveOverlay(const HeadlessClipWindow* clip) {
    std::erase(m_overlays, clip);
}

void HeadlessScreen::DrawOverlays() {
    // Clips are drawn first and blank areas after them, so a blank area hides any clip beneath it.
    // Blank areas are in client coordinates, so they are shifted by the origin and clipped to the
    // screen.
    for (const HeadlessClipWindow* clip : m_overlays) {
        clip->DrawOnScreen();
    }
    for (const Rect& area : m_blankAreas) {
        const Rect visible = Intersect(Rect{area.left + m_originX, area.top + m_originY,
                                            area.right + m_originX, area.bottom + m_originY},
                                       Rect{0, 0, m_width, m_height});
        if (visible.IsEmpty()) {
            continue;
        }
        for (int y = visible.top; y < visible.bottom; ++y) {
            std::memset(&m_pixels[(static_cast<std::size_t>(y) * m_width + visible.left) * 4], 0,
                        static_cast<std::size_t>(visible.Width()) * 4);
        }
    }
}

void HeadlessScreen::SetClientOrigin(int x, int y) {
    // An unchanged origin keeps the pixels, while a moved one blacks out the whole screen, which
    // leaves the desktop behind the window black.
    if (x == m_originX && y == m_originY) {
        return;
    }
    m_originX = x;
    m_originY = y;
    std::fill(m_pixels.begin(), m_pixels.end(), std::uint8_t{0});
}

void HeadlessScreen::AddBlankArea(const Rect& area) {
    m_blankAreas.push_back(area);
    // The new area blacks out its part of the screen at once, not at the next presentation.
    DrawOverlays();
}

void HeadlessScreen::PutStretched(const HDIB& picture, const Rect& rect) {
    const auto format = DibCheckFormat(picture.View());
    // Only 8-bit pictures with a full info header and a positive (bottom-up) height are drawn.
    if (!format || format->bitCount != 8 || format->coreHeader || format->width <= 0 ||
        format->height <= 0 || rect.IsEmpty()) {
        return;
    }
    const std::uint8_t* table = picture.Data() + format->headerSize;
    const std::uint8_t* bits = picture.Data() + format->bitsOffset;
    const std::int64_t width = rect.Width();
    const std::int64_t height = rect.Height();
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, m_height);
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, m_width);
    for (int y = top; y < bottom; ++y) {
        // Picture row 0 is the top; the bitmap stores it last.
        const std::int64_t sourceY = (y - rect.top) * std::int64_t{format->height} / height;
        const std::uint8_t* row =
            bits + static_cast<std::size_t>(format->height - 1 - sourceY) * format->stride;
        for (int x = left; x < right; ++x) {
            const std::int64_t sourceX = (x - rect.left) * std::int64_t{format->width} / width;
            const std::uint8_t index = row[sourceX];
            // Indexes past the colour table leave their pixels as they were.
            if (index >= format->colorCount) {
                continue;
            }
            const std::uint8_t* entry = table + std::size_t{index} * 4;
            Put(x, y, entry[2], entry[1], entry[0]);
        }
    }
}

void HeadlessScreen::InvalidateWindow() {
    calls.emplace_back("InvalidateWindow");
    // Only marks the paint; it runs at the next PaintIfPending, which ShowAndUpdate and
    // PumpMessages both reach.
    paintPending = true;
}

void HeadlessScreen::ShowAndUpdate() {
    calls.emplace_back("ShowAndUpdate");
    PaintIfPending();
}

void HeadlessScreen::PumpMessages() {
    calls.emplace_back("PumpMessages");
    PaintIfPending();
}

void HeadlessScreen::PaintIfPending() {
    if (paintPending) {
        // The flag is cleared before the paint runs, so a paint that invalidates again leaves one
        // more paint pending instead of recursing.
        paintPending = false;
        if (paint) {
            paint();
        }
    }
}

long HeadlessSaverWindow::DefaultCreate() {
    calls.emplace_back("DefaultCreate");
    return 0;
}

void HeadlessSaverWindow::Place(const Rect& screenRect) {
    calls.emplace_back("Place");
    m_screenRect = screenRect;
    // The origin is the window's offset from the desktop's top left: with a desktop left of -1280
    // and the window at 0, x becomes 1280.
    m_screen.SetClientOrigin(screenRect.left - m_desktopRect.left,
                             screenRect.top - m_desktopRect.top);
}

void HeadlessSaverWindow::InvalidateAndUpdate() {
    calls.emplace_back("InvalidateAndUpdate");
    // Unlike InvalidateWindow, this paints at once.
    m_screen.paintPending = true;
    m_screen.PaintIfPending();
}

bool HeadlessSaverWindow::StartTimer(std::uint32_t periodMs) {
    calls.push_back("StartTimer " + std::to_string(periodMs));
    timerRunning = true;
    return true;
}

void HeadlessSaverWindow::KillTimer() {
    calls.emplace_back("KillTimer");
    timerRunning = false;
}

void HeadlessSaverWindow::PaintStretched(const HDIB& picture, const Rect& source) {
    calls.emplace_back("PaintStretched");
    // The fixed preview: the source rectangle (inclusive) stretched over the whole screen by
    // picking the source pixel whose centre is nearest to each screen pixel's centre, as a
    // colour-on-colour stretch does.
    const int sourceWidth = source.Width() + 1;
    const int sourceHeight = source.Height() + 1;
    if (sourceWidth <= 0 || sourceHeight <= 0 || !picture) {
        return;
    }
    const int width = m_screen.Width();
    const int height = m_screen.Height();
    HDIB scaled = DibCreate(width, height, 24);
    // If the scaled picture can't be made, nothing is drawn, though the call is still recorded.
    if (!scaled) {
        return;
    }
    std::uint8_t* bits = DibBits(scaled);
    const std::uint64_t stride = DibStride(width, 24);
    for (int y = 0; y < height; ++y) {
        const int sourceY = source.top + (2 * y + 1) * sourceHeight / (2 * height);
        // The scaled picture is bottom-up.
        std::uint8_t* row = bits + static_cast<std::uint64_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const RgbColor color = DibGetPixelColor(
                picture, source.left + (2 * x + 1) * sourceWidth / (2 * width), sourceY);
            row[x * 3] = color.blue;
            row[x * 3 + 1] = color.green;
            row[x * 3 + 2] = color.red;
        }
    }
    // No palette is passed, so the screen's realised palette stays as it was.
    m_screen.DrawScaledFrame(m_screen.AcquireWindowContext(), scaled, nullptr);
}

void HeadlessSaverWindow::PostQuit(int code) {
    calls.push_back("PostQuit " + std::to_string(code));
    exitCode = code;
}

bool SilentMediaEngines::IsEnginePresent(platform::MediaEngine engine) {
    requests.push_back("IsEnginePresent " + std::to_string(static_cast<int>(engine)));
    // An engine is present only if the caller listed it in presentEngines.
    return presentEngines.contains(engine);
}

std::unique_ptr<CMediaWnd> SilentMediaEngines::CreateSystemMediaWindow(const std::string& path) {
    requests.push_back("CreateSystemMediaWindow " + path);
    // Without a systemWindows factory, no window is made.
    return systemWindows ? systemWindows(path) : nullptr;
}

std::unique_ptr<platform::IClipWindow> SilentMediaEngines::CreateClipWindow() {
    requests.emplace_back("CreateClipWindow");
    auto clip = std::make_unique<HeadlessClipWindow>(m_screen);
    // The callback keeps m_clips to the windows still alive, while the caller owns each window
    // through the returned pointer.
    clip->onDelete = [this](HeadlessClipWindow* gone) { std::erase(m_clips, gone); };
    m_clips.push_back(clip.get());
    return clip;
}

platform::CursorToken SilentMediaEngines::SetBusyCursor() {
    requests.emplace_back("SetBusyCursor");
    // Tokens count up from 1, one per call.
    return m_cursor++;
}

void SilentMediaEngines::RestoreCursor(platform::CursorToken cursor) {
    requests.push_back("RestoreCursor " + std::to_string(cursor));
}

void SilentMediaEngines::AdvanceClipTime(int milliseconds) {
    // A window deleted by its own timer leaves the list; walk a copy.
    const std::vector<HeadlessClipWindow*> clips = m_clips;
    for (HeadlessClipWindow* clip : clips) {
        // The check skips any window deleted by an earlier window's timer during this walk.
        if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end()) {
            clip->AdvanceTime(milliseconds);
        }
    }
}

} // namespace showsaver::headless
