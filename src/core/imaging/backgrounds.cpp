#include "core/imaging/backgrounds.h"

#include "core/imaging/dib_colors.h"
#include "core/imaging/display_palette.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace showsaver {
namespace {

[[nodiscard]] RgbColor ToRgb(ColorRef c) {
    return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
            static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

// The gradient position rule along an axis of count pixels, position counted from the left or
// top: plain runs color1 → color2 over the whole axis; mirrored runs color1 → color2 over the
// first half and back, both halves with count half + 2.
[[nodiscard]] ColorRef GradientColor(int position, int count, ColorRef color1, ColorRef color2,
                                     bool mirrored) {
    if (!mirrored) {
        return InterpolateColor(position, color1, color2, count);
    }
    const int half = count / 2;
    return position <= half ? InterpolateColor(position, color1, color2, half + 2)
                            : InterpolateColor(position - half, color2, color1, half + 2);
}

// The same rule for the rows of a picture counted from the bottom (memory order): the plain
// gradient is reversed so that color1 lands on the top row, and the mirrored one splits after
// row half + 1.
[[nodiscard]] ColorRef GradientRowColor(int row, int count, ColorRef color1, ColorRef color2,
                                        bool mirrored) {
    if (!mirrored) {
        return InterpolateColor(row, color2, color1, count);
    }
    const int half = count / 2;
    return row <= half + 1 ? InterpolateColor(row, color1, color2, half + 2)
                           : InterpolateColor(row - 1 - half, color2, color1, half + 2);
}

[[nodiscard]] std::uint8_t* MemoryRow(HDIB& dib, const DibFormat& f, int row) {
    return dib.Data() + f.bitsOffset + static_cast<std::size_t>(row) * f.stride;
}

void Store24(std::uint8_t* p, const RgbColor& c) {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
}

// A fresh result: black in 24 bits, index 0 in 8 bits with the display palette as its table.
struct Canvas {
    HDIB dib;
    DibFormat format;
};
[[nodiscard]] std::optional<Canvas> CreateCanvas(int width, int height, int bitCount) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    Canvas canvas{DibCreate(width, height, bitCount), {}};
    const auto f = DibCheckFormat(canvas.dib.View());
    if (!f) {
        return std::nullopt;
    }
    if (bitCount == 8) {
        WriteDisplayColorTable(canvas.dib.Data() + f->headerSize);
    }
    canvas.format = *f;
    return canvas;
}

// Fills colors[0..width) with row `row` of a region, counted from its bottom.
using ColorRowSource = std::function<void(int row, RgbColor* colors)>;

// Paints a region of the canvas whose bottom-left pixel is at (column, memory row) from the
// source: as bytes in 24 bits, dithered over the region alone in 8 bits.
[[nodiscard]] bool PaintRegion(Canvas& canvas, int column, int row, int width, int height,
                               const ColorRowSource& source) {
    std::vector<RgbColor> line;
    try {
        line.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (canvas.format.bitCount == 24) {
        for (int r = 0; r < height; ++r) {
            source(r, line.data());
            std::uint8_t* out = MemoryRow(canvas.dib, canvas.format, row + r) +
                                3 * static_cast<std::size_t>(column);
            for (int x = 0; x < width; ++x) {
                Store24(out + 3 * static_cast<std::size_t>(x), line[static_cast<std::size_t>(x)]);
            }
        }
        return true;
    }
    const auto readRow = [&](int r, DitherColor* values) {
        source(r, line.data());
        for (int x = 0; x < width; ++x) {
            const RgbColor& c = line[static_cast<std::size_t>(x)];
            values[x] = {c.red, c.green, c.blue};
        }
    };
    const auto targetRow = [&](int r) {
        return MemoryRow(canvas.dib, canvas.format, row + r) + static_cast<std::size_t>(column);
    };
    return DitherToDisplay(width, height, readRow, targetRow);
}

// The canvas's picture when painting succeeded, else null.
[[nodiscard]] HDIB Finish(Canvas& canvas, bool painted) {
    return painted ? std::move(canvas.dib) : HDIB();
}

// Where the copied part of a centred picture comes from and goes to, in memory rows and
// columns.
struct CenterPlacement {
    int columns = 0;
    int rows = 0;
    int sourceColumn = 0;
    int sourceRow = 0; // bottom memory row of the copied part
    int targetColumn = 0;
    int targetRow = 0; // rows of the target left below the copy
};

[[nodiscard]] CenterPlacement PlaceCentered(int pictureWidth, int pictureHeight, int width,
                                            int height) {
    CenterPlacement p;
    p.columns = std::min(pictureWidth, width);
    p.rows = std::min(pictureHeight, height);
    p.sourceColumn = (pictureWidth - p.columns) / 2;
    // The copied part starts (picture height − rows) div 2 rows below the picture's top.
    const int sourceTop = (pictureHeight - p.rows) / 2;
    p.sourceRow = pictureHeight - sourceTop - p.rows;
    p.targetColumn = (width - p.columns) / 2;
    p.targetRow = (height - p.rows) / 2;
    return p;
}

// channel × percent div 100; percentages outside 0-100 are kept inside the byte instead of
// wrapping round.
[[nodiscard]] std::uint8_t Dim(std::uint8_t channel, int percent) {
    return static_cast<std::uint8_t>(std::clamp(channel * percent / 100, 0, 255));
}

[[nodiscard]] RgbColor DimColor(const RgbColor& c, int percent) {
    if (percent == 100) {
        return c;
    }
    return {Dim(c.red, percent), Dim(c.green, percent), Dim(c.blue, percent)};
}

// A picture's reader (1, 4, 8 or 24 bits) and the canvas made from it, or nothing.
struct PictureJob {
    DibColorReader reader;
    Canvas canvas;
};
[[nodiscard]] std::optional<PictureJob> StartFromPicture(const HDIB& picture, int width, int height,
                                                         int bitCount) {
    DibColorReader reader(picture);
    if (!reader.IsValid()) {
        return std::nullopt;
    }
    auto canvas = CreateCanvas(width, height, bitCount);
    if (!canvas) {
        return std::nullopt;
    }
    return PictureJob{reader, std::move(*canvas)};
}

HDIB MakeSolid(ColorRef color, int width, int height, int bitCount) {
    auto canvas = CreateCanvas(width, height, bitCount);
    if (!canvas) {
        return {};
    }
    const RgbColor c = ToRgb(color);
    return Finish(*canvas,
                  PaintRegion(*canvas, 0, 0, width, height,
                              [c, width](int, RgbColor* out) { std::fill(out, out + width, c); }));
}

HDIB MakeGradient(ColorRef color1, ColorRef color2, int width, int height, bool horizontal,
                  bool mirrored, int bitCount) {
    auto canvas = CreateCanvas(width, height, bitCount);
    if (!canvas) {
        return {};
    }
    std::vector<RgbColor> columns;
    try {
        columns.resize(horizontal ? static_cast<std::size_t>(width) : 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (std::size_t x = 0; x < columns.size(); ++x) {
        columns[x] = ToRgb(GradientColor(static_cast<int>(x), width, color1, color2, mirrored));
    }
    const auto source = [&](int row, RgbColor* out) {
        if (horizontal) {
            std::copy(columns.begin(), columns.end(), out);
        } else {
            std::fill(out, out + width,
                      ToRgb(GradientRowColor(row, height, color1, color2, mirrored)));
        }
    };
    return Finish(*canvas, PaintRegion(*canvas, 0, 0, width, height, source));
}

HDIB MakeCentered(const HDIB& picture, int width, int height, int dimPercent, int bitCount) {
    auto job = StartFromPicture(picture, width, height, bitCount);
    if (!job) {
        return {};
    }
    const DibColorReader& reader = job->reader;
    Canvas* canvas = &job->canvas;
    const CenterPlacement p = PlaceCentered(reader.Width(), reader.Height(), width, height);
    const auto source = [&](int row, RgbColor* out) {
        const std::uint8_t* pixels = reader.Row(p.sourceRow + row);
        for (int x = 0; x < p.columns; ++x) {
            out[x] = DimColor(reader.At(pixels, p.sourceColumn + x), dimPercent);
        }
    };
    return Finish(*canvas,
                  PaintRegion(*canvas, p.targetColumn, p.targetRow, p.columns, p.rows, source));
}

HDIB MakeTiled(const HDIB& picture, int width, int height, int bitCount) {
    auto job = StartFromPicture(picture, width, height, bitCount);
    if (!job) {
        return {};
    }
    const DibColorReader& reader = job->reader;
    Canvas* canvas = &job->canvas;
    const int tileWidth = std::min(reader.Width(), width);
    const int tileHeight = std::min(reader.Height(), height);
    // An empty picture has no tile to repeat; the result stays cleared.
    if (tileWidth == 0 || tileHeight == 0) {
        return std::move(canvas->dib);
    }
    // The tile is painted once where it belongs, at the bottom-left corner (dithered there in
    // 8 bits), and its bytes are repeated over the rest.
    const auto source = [&](int row, RgbColor* out) {
        const std::uint8_t* pixels = reader.Row(row);
        for (int x = 0; x < tileWidth; ++x) {
            out[x] = reader.At(pixels, x);
        }
    };
    if (!PaintRegion(*canvas, 0, 0, tileWidth, tileHeight, source)) {
        return {};
    }
    const std::size_t bytesPerPixel = bitCount / 8u;
    const std::size_t tileBytes = static_cast<std::size_t>(tileWidth) * bytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    for (int r = 0; r < height; ++r) {
        std::uint8_t* out = MemoryRow(canvas->dib, canvas->format, r);
        if (r >= tileHeight) {
            std::memcpy(out, MemoryRow(canvas->dib, canvas->format, r % tileHeight), tileBytes);
        }
        for (std::size_t done = tileBytes; done < rowBytes; done += tileBytes) {
            std::memcpy(out + done, out, std::min(tileBytes, rowBytes - done));
        }
    }
    return std::move(canvas->dib);
}

} // namespace

HDIB SolidDib8(ColorRef color, int width, int height) {
    return MakeSolid(color, width, height, 8);
}

HDIB SolidDib24(ColorRef color, int width, int height) {
    return MakeSolid(color, width, height, 24);
}

HDIB GradientDib8(ColorRef color1, ColorRef color2, int width, int height, bool horizontal,
                  bool mirrored) {
    return MakeGradient(color1, color2, width, height, horizontal, mirrored, 8);
}

HDIB GradientDib24(ColorRef color1, ColorRef color2, int width, int height, bool horizontal,
                   bool mirrored) {
    return MakeGradient(color1, color2, width, height, horizontal, mirrored, 24);
}

HDIB CenterDib8(const HDIB& picture, int width, int height, int dimPercent) {
    return MakeCentered(picture, width, height, dimPercent, 8);
}

HDIB CenterDib24(const HDIB& picture, int width, int height, int dimPercent) {
    return MakeCentered(picture, width, height, dimPercent, 24);
}

HDIB TileDib8(const HDIB& picture, int width, int height) {
    return MakeTiled(picture, width, height, 8);
}

HDIB TileDib24(const HDIB& picture, int width, int height) {
    return MakeTiled(picture, width, height, 24);
}

bool GradientFillRect(HDIB& surface, const Rect& rect, ColorRef color1, ColorRef color2,
                      bool horizontal, bool mirrored) {
    const auto f = DibCheckFormat(surface.View());
    if (!f || (f->bitCount != 16 && f->bitCount != 24 && f->bitCount != 32) ||
        f->compression == kBiRle8 || f->compression == kBiRle4) {
        return false;
    }
    const Rect visible = Intersect(rect, Rect{0, 0, f->width, f->height});
    const int count = horizontal ? rect.Width() : rect.Height();
    const std::size_t bytesPerPixel = f->bitCount / 8u;
    for (int y = visible.top; y < visible.bottom; ++y) {
        std::uint8_t* row = MemoryRow(surface, *f, f->height - 1 - y);
        for (int x = visible.left; x < visible.right; ++x) {
            const int position = horizontal ? x - rect.left : y - rect.top;
            const RgbColor c = ToRgb(GradientColor(position, count, color1, color2, mirrored));
            std::uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
            if (bytesPerPixel == 2) {
                // A 5-5-5 pixel keeps the top five bits of each channel, bit 15 clear.
                const unsigned v = (c.red / 8u) * 1024u + (c.green / 8u) * 32u + c.blue / 8u;
                p[0] = static_cast<std::uint8_t>(v);
                p[1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                Store24(p, c);
                if (bytesPerPixel == 4) {
                    p[3] = 0;
                }
            }
        }
    }
    return true;
}

} // namespace showsaver
