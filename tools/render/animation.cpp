/*
 * Turns frames of RGB pixels into looping animations, as animated PNG or as GIF, through the
 * AnimationWriter that Open returns. FrameFromBgrx scales a captured BGRX picture down by
 * averaging, and FindChangedArea finds the rectangle in which two frames differ. Each writer keeps
 * the previous frame and writes the first frame whole. Every later frame covers only its changed
 * rectangle, and inside it unchanged pixels are transparent so the picture underneath shows
 * through. Callers Add exactly the announced number of frames, all of one size, and then call
 * Finish; each destructor closes the file if Finish did not.
 */
#include "animation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

namespace showsaver::render {

namespace {

// RgbFrame layout: red, green and blue bytes per pixel. GIF frames reuse it with a palette index
// in all three bytes.
constexpr int kBytesPerPixel = 3;

std::size_t RowBytes(int width) {
    return static_cast<std::size_t>(width) * kBytesPerPixel;
}

// Big-endian, the byte order of PNG chunk fields.
void PutBigEndian32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

void PutBigEndian16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// ---------------------------------------------------------------- animated PNG

// The PNG filters a row can be stored with (the filter byte in front of each row).
enum PngFilter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The PNG Paeth predictor picks whichever of the left, upper and upper-left bytes is closest to
// left + up − upLeft, and ties go to left, then up. Example: left 10, up 20 and upLeft 15 give an
// estimate of 15 and distances 5, 5 and 0, so upLeft wins.
std::uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// The animated PNG's pixels: red, green, blue and alpha, so that a frame can leave the pixels
// that did not change clear and let the previous frame show through.
constexpr std::size_t kPngBytesPerPixel = 4;

// One row filtered with filter into out (filter byte first); previous is the row above, or all
// zeros for the first row.
void FilterRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* previous,
               std::size_t length, std::uint8_t* out) {
    out[0] = filter;
    for (std::size_t i = 0; i < length; ++i) {
        // The left neighbour is the same channel one pixel back, 4 bytes earlier. The first pixel
        // of a row sees 0 for left and upper-left, as PNG requires.
        const int left = i >= kPngBytesPerPixel ? row[i - kPngBytesPerPixel] : 0;
        const int up = previous[i];
        const int upLeft = i >= kPngBytesPerPixel ? previous[i - kPngBytesPerPixel] : 0;
        int predicted = 0;
        switch (filter) {
        case kNone:
            break;
        case kSub:
            predicted = left;
            break;
        case kUp:
            predicted = up;
            break;
        case kAverage:
            predicted = (left + up) / 2;
            break;
        case kPaeth:
            predicted = Paeth(left, up, upLeft);
            break;
        }
        // The subtraction wraps modulo 256, the form the decoder adds back.
        out[i + 1] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The area of a frame as RGBA rows: opaque where the pixel differs from the previous frame (or
// everywhere without one), clear where it is the same.
std::vector<std::uint8_t> AreaPixels(const RgbFrame& frame, const RgbFrame* previous,
                                     const ChangedArea& area) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(area.width) * area.height * kPngBytesPerPixel);
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            // The source index uses the whole frame's width at 3 bytes per pixel, while out is
            // packed at 4 bytes per pixel for the area alone.
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 3;
            const std::uint8_t* pixel = &frame.rgb[at];
            // An unchanged pixel becomes fully transparent black; with blend over it leaves the
            // pixel underneath as it was.
            if (previous && std::equal(pixel, pixel + 3, &previous->rgb[at])) {
                out.insert(out.end(), {0, 0, 0, 0});
            } else {
                out.insert(out.end(), {pixel[0], pixel[1], pixel[2], 255});
            }
        }
    }
    return out;
}

// RGBA rows of width pixels, each with the filter that leaves the smallest sum of absolute
// differences (the usual choice of PNG encoders), ready for zlib.
std::vector<std::uint8_t> FilteredRows(const std::vector<std::uint8_t>& pixels, int width) {
    const std::size_t length = static_cast<std::size_t>(width) * kPngBytesPerPixel;
    // pixels must hold whole rows of width pixels; this division drops a partial last row.
    const std::size_t rows = pixels.size() / length;
    std::vector<std::uint8_t> out;
    out.reserve((length + 1) * rows);
    std::vector<std::uint8_t> zeros(length, 0);
    std::vector<std::uint8_t> trial(length + 1);
    std::vector<std::uint8_t> best(length + 1);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels.data() + y * length;
        // The first row is filtered against a row of zeros, which is how PNG defines the row above
        // the image.
        const std::uint8_t* previous = y == 0 ? zeros.data() : row - length;
        long bestCost = -1;
        for (const PngFilter filter : {kNone, kSub, kUp, kAverage, kPaeth}) {
            FilterRow(filter, row, previous, length, trial.data());
            long cost = 0;
            for (std::size_t i = 1; i <= length; ++i) {
                // Each filtered byte is read as signed, so 200 counts as 56, giving its distance
                // from zero.
                cost += std::abs(static_cast<std::int8_t>(trial[i]));
            }
            // The strict comparison keeps the earlier filter on ties, so None beats Sub at equal
            // cost. swap moves the winner into best and leaves trial as scratch space.
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best.swap(trial);
            }
        }
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

// Writes an animated PNG and owns the file and the libpng structures. The first frame is the
// ordinary PNG image, written row by row through libpng after the acTL and fcTL chunks. Each later
// frame is an fcTL and an fdAT chunk whose data this class filters and compresses itself.
class ApngWriter final : public AnimationWriter {
public:
    ApngWriter(std::FILE* file, int frameCount, int delayMs)
        : m_file(file), m_frameCount(frameCount), m_delayMs(delayMs) {
        // If either creation fails, m_info stays null and Add reports out of memory before
        // touching libpng.
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        m_info = m_png ? png_create_info_struct(m_png) : nullptr;
    }
    ~ApngWriter() override {
        if (m_png) {
            png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
        }
        if (m_file) {
            std::fclose(m_file);
        }
    }
    ApngWriter(const ApngWriter&) = delete;
    ApngWriter& operator=(const ApngWriter&) = delete;

    bool Add(const RgbFrame& frame) override {
        if (!m_info) {
            m_error = "out of memory";
            return false;
        }
        // The frame count goes into the acTL chunk written with the first frame, so no more frames
        // may follow than announced.
        if (m_written >= m_frameCount) {
            m_error = "more frames than the animation announced";
            return false;
        }
        if (m_written > 0 &&
            (frame.width != m_previous.width || frame.height != m_previous.height)) {
            m_error = "a frame of another size";
            return false;
        }
        const bool ok = m_written == 0 ? WriteFirst(frame) : WriteNext(frame);
        if (!ok) {
            m_error = "can't write the animated PNG";
            return false;
        }
        // The frame just written becomes the basis of the next frame's changed area.
        m_previous = frame;
        ++m_written;
        return true;
    }

    bool Finish() override {
        if (m_written != m_frameCount) {
            m_error = "the animation announced " + std::to_string(m_frameCount) +
                      " frames but got " + std::to_string(m_written);
            return false;
        }
        if (!End() || std::fclose(m_file) != 0) {
            m_file = nullptr;
            m_error = "can't write the animated PNG";
            return false;
        }
        // Cleared so the destructor does not close the file a second time.
        m_file = nullptr;
        return true;
    }

private:
    // The frame control chunk of the next frame: where it goes and how long it stays. Each
    // frame stays when the next one comes (dispose "none"), and later frames are laid over it
    // (blend "over"), so a frame needs to carry only the pixels that changed.
    std::array<std::uint8_t, 26> FrameControl(const ChangedArea& area, bool over) {
        // The 26 bytes of fcTL are the sequence number, width, height, x and y offsets, delay
        // numerator and denominator, then the dispose and blend bytes. Example: 40 ms is stored as
        // 40/1000 s.
        std::array<std::uint8_t, 26> data{};
        PutBigEndian32(&data[0], m_sequence++);
        PutBigEndian32(&data[4], static_cast<std::uint32_t>(area.width));
        PutBigEndian32(&data[8], static_cast<std::uint32_t>(area.height));
        PutBigEndian32(&data[12], static_cast<std::uint32_t>(area.left));
        PutBigEndian32(&data[16], static_cast<std::uint32_t>(area.top));
        PutBigEndian16(&data[20], static_cast<std::uint16_t>(m_delayMs));
        PutBigEndian16(&data[22], 1000); // the delay is delay / 1000 seconds
        data[24] = 0;                    // dispose: none
        data[25] = over ? 1 : 0; // blend: over (clear pixels keep what was there), or source
        return data;
    }

    // libpng reports errors by a long jump back here; nothing between setjmp and the calls
    // below owns resources.
    bool WriteFirst(const RgbFrame& frame) {
        // The first frame spans the whole picture with blend source, and AreaPixels without a
        // previous frame makes every pixel opaque.
        const std::array<std::uint8_t, 26> control =
            FrameControl(ChangedArea{0, 0, frame.width, frame.height}, false);
        const std::vector<std::uint8_t> pixels =
            AreaPixels(frame, nullptr, ChangedArea{0, 0, frame.width, frame.height});
        std::array<std::uint8_t, 8> animation{};
        PutBigEndian32(&animation[0], static_cast<std::uint32_t>(m_frameCount));
        PutBigEndian32(&animation[4], 0); // loop forever
        // A later libpng error comes back here with a nonzero value, and the frame counts as
        // failed.
        if (setjmp(png_jmpbuf(m_png))) {
            return false;
        }
        png_init_io(m_png, m_file);
        png_set_compression_level(m_png, Z_BEST_COMPRESSION);
        png_set_IHDR(m_png, m_info, static_cast<png_uint_32>(frame.width),
                     static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // acTL must precede the image data, so it and the first fcTL go right after the header and
        // before the rows. An fcTL ahead of the image data also makes the still image the
        // animation's first frame.
        png_write_info(m_png, m_info);
        png_write_chunk(m_png, reinterpret_cast<png_const_bytep>("acTL"), animation.data(),
                        animation.size());
        png_write_chunk(m_png, reinterpret_cast<png_const_bytep>("fcTL"), control.data(),
                        control.size());
        for (int y = 0; y < frame.height; ++y) {
            png_write_row(m_png, pixels.data() +
                                     static_cast<std::size_t>(y) * frame.width * kPngBytesPerPixel);
        }
        return true;
    }

    bool WriteNext(const RgbFrame& frame) {
        ChangedArea area = FindChangedArea(m_previous, frame);
        if (area.width == 0) {
            // That one pixel is unchanged and therefore transparent, so the frame adds only its
            // delay.
            area = ChangedArea{0, 0, 1, 1}; // a frame needs at least one pixel
        }
        const std::vector<std::uint8_t> filtered =
            FilteredRows(AreaPixels(frame, &m_previous, area), area.width);
        // compressBound is the most compress2 can need. The first 4 bytes are kept for the fdAT
        // sequence number, and compressedSize comes back as the real size.
        uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
        std::vector<std::uint8_t> data(4 + compressedSize);
        if (compress2(data.data() + 4, &compressedSize, filtered.data(),
                      static_cast<uLong>(filtered.size()), Z_BEST_COMPRESSION) != Z_OK) {
            return false;
        }
        data.resize(4 + compressedSize);
        // The fcTL takes its sequence number before the fdAT that follows it, for example 1 and 2
        // for the second frame.
        const std::array<std::uint8_t, 26> control = FrameControl(area, true);
        PutBigEndian32(data.data(), m_sequence++);
        if (setjmp(png_jmpbuf(m_png))) {
            return false;
        }
        png_write_chunk(m_png, reinterpret_cast<png_const_bytep>("fcTL"), control.data(),
                        control.size());
        png_write_chunk(m_png, reinterpret_cast<png_const_bytep>("fdAT"), data.data(), data.size());
        return true;
    }

    bool End() {
        if (setjmp(png_jmpbuf(m_png))) {
            return false;
        }
        // png_write_end writes the closing chunk, and fflush brings write errors of buffered bytes
        // to light before Finish closes the file.
        png_write_end(m_png, nullptr);
        return std::fflush(m_file) == 0;
    }

    std::FILE* m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_frameCount;
    int m_delayMs;
    int m_written = 0;
    std::uint32_t m_sequence = 0; // shared by the frame control and frame data chunks
    RgbFrame m_previous;
};

// ---------------------------------------------------------------- GIF

// The fixed palette: 6 levels of red, 7 of green (the eye tells greens apart best) and 6 of
// blue, 252 colours; the last four entries stay black, and the very last marks the pixels a
// frame leaves as they were.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;
constexpr int kPaletteSize = 256;
// Quantize never yields this index, as the largest colour index is (5 × 7 + 6) × 6 + 5 = 251.
constexpr int kUnchangedIndex = 255;

// The 8 x 8 ordered-dither matrix. Ordered dither keeps a pixel that did not change the same
// from frame to frame, so still areas neither shimmer nor grow the file.
constexpr std::array<std::array<int, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Example: value 128, 6 levels and threshold 32 give (40960 + 8287) / 16320 = 3, that is 2.51 +
// 0.51 rounded down. min caps the result at the top level.
int DitherLevel(int value, int levels, int threshold) {
    // value × (levels − 1) / 255 plus a threshold in 0 .. 1, in 64ths, rounded down.
    const int level = (value * (levels - 1) * 64 + (threshold * 2 + 1) * 255 / 2) / (255 * 64);
    return std::min(level, levels - 1);
}

// Spreads the levels evenly over 0 to 255, rounded: level 3 of 6 gives (765 + 2) / 5 = 153, and
// the top level always gives 255.
int LevelValue(int level, int levels) {
    return (level * 255 + (levels - 1) / 2) / (levels - 1);
}

// Every pixel as a palette index.
RgbFrame Quantize(const RgbFrame& frame) {
    RgbFrame out{frame.width, frame.height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(frame.width) *
                                               static_cast<std::size_t>(frame.height) *
                                               kBytesPerPixel,
                                           0)};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 3;
            // The threshold depends only on position, so the same colour at the same place always
            // gets the same index.
            const int threshold = kBayer[y % 8][x % 8];
            const int r = DitherLevel(frame.rgb[at], kRedLevels, threshold);
            const int g = DitherLevel(frame.rgb[at + 1], kGreenLevels, threshold);
            const int b = DitherLevel(frame.rgb[at + 2], kBlueLevels, threshold);
            // The index goes into all three bytes so that FindChangedArea works on it.
            const auto index = static_cast<std::uint8_t>((r * kGreenLevels + g) * kBlueLevels + b);
            out.rgb[at] = out.rgb[at + 1] = out.rgb[at + 2] = index;
        }
    }
    return out;
}

// Writes a GIF89a with the fixed palette through giflib, which owns the descriptor that Open
// opened. The first frame is full and opaque, and later frames cover only their changed area.
class GifWriter final : public AnimationWriter {
public:
    GifWriter(GifFileType* gif, int frameCount, int delayMs)
        : m_gif(gif), m_frameCount(frameCount), m_delayMs(delayMs) {}
    ~GifWriter() override {
        if (m_gif) {
            int ignored = 0;
            EGifCloseFile(m_gif, &ignored);
        }
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    bool Add(const RgbFrame& frame) override {
        if (m_written >= m_frameCount) {
            m_error = "more frames than the animation announced";
            return false;
        }
        if (m_written > 0 &&
            (frame.width != m_previous.width || frame.height != m_previous.height)) {
            m_error = "a frame of another size";
            return false;
        }
        RgbFrame indexes = Quantize(frame);
        // Begin runs only for the first frame, ahead of its image; giflib's error code explains
        // any failure.
        if (!(m_written == 0 ? Begin(indexes) : true) || !PutFrame(indexes)) {
            m_error = std::string("can't write the GIF: ") + GifErrorString(m_gif->Error);
            return false;
        }
        // m_previous holds palette indexes rather than colours, so changes are found after
        // dithering.
        m_previous = std::move(indexes);
        ++m_written;
        return true;
    }

    bool Finish() override {
        if (m_written != m_frameCount) {
            m_error = "the animation announced " + std::to_string(m_frameCount) +
                      " frames but got " + std::to_string(m_written);
            return false;
        }
        int error = 0;
        const int closed = EGifCloseFile(m_gif, &error);
        m_gif = nullptr;
        if (closed != GIF_OK) {
            m_error = std::string("can't write the GIF: ") + GifErrorString(error);
            return false;
        }
        return true;
    }

private:
    // The screen with the fixed palette as its global colour table, and the loop extension.
    bool Begin(const RgbFrame& first) {
        // Entries past 251 stay zero, which is black.
        std::array<GifColorType, kPaletteSize> colours{};
        for (int r = 0; r < kRedLevels; ++r) {
            for (int g = 0; g < kGreenLevels; ++g) {
                for (int b = 0; b < kBlueLevels; ++b) {
                    GifColorType& colour = colours[(r * kGreenLevels + g) * kBlueLevels + b];
                    colour.Red = static_cast<GifByteType>(LevelValue(r, kRedLevels));
                    colour.Green = static_cast<GifByteType>(LevelValue(g, kGreenLevels));
                    colour.Blue = static_cast<GifByteType>(LevelValue(b, kBlueLevels));
                }
            }
        }
        ColorMapObject* map = GifMakeMapObject(kPaletteSize, colours.data());
        if (!map) {
            return false;
        }
        // GIF89a is needed for the graphics control and application extensions written below.
        EGifSetGifVersion(m_gif, true);
        // Colour resolution 8 bits and background index 0.
        const int put = EGifPutScreenDesc(m_gif, first.width, first.height, 8, 0, map);
        GifFreeMapObject(map);
        if (put != GIF_OK) {
            return false;
        }
        // The Netscape loop extension is an 11-byte identifier, without the string's terminating
        // zero, then a sub-block of 1 followed by a 16-bit loop count of 0, which means repeat
        // without end.
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoopForever[] = {1, 0, 0};
        return EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(m_gif, 11, kNetscape) == GIF_OK &&
               EGifPutExtensionBlock(m_gif, 3, kLoopForever) == GIF_OK &&
               EGifPutExtensionTrailer(m_gif) == GIF_OK;
    }

    // The frame's delay and, after the first, only its changed area; what was there stays.
    bool PutFrame(const RgbFrame& indexes) {
        // The first frame is written whole. Later ones cover only their changed area, or a single
        // pixel when nothing changed.
        ChangedArea area{0, 0, indexes.width, indexes.height};
        if (m_written > 0) {
            area = FindChangedArea(m_previous, indexes);
            if (area.width == 0) {
                area = ChangedArea{0, 0, 1, 1};
            }
        }
        GraphicsControlBlock control{};
        // Leaving each frame in place lets the transparent pixels of the next frame show it
        // through.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // Example: 40 ms gives 4, and 15 ms rounds down to 1.
        control.DelayTime = m_delayMs / 10; // hundredths of a second
        // The first frame has no transparent index, so every one of its pixels shows.
        control.TransparentColor = m_written > 0 ? kUnchangedIndex : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
                GIF_OK ||
            EGifPutImageDesc(m_gif, area.left, area.top, area.width, area.height, false, nullptr) !=
                GIF_OK) {
            return false;
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(area.width));
        for (int y = area.top; y < area.top + area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                const std::size_t at =
                    (static_cast<std::size_t>(y) * indexes.width + area.left + x) * 3;
                // Inside the area, a pixel whose index did not change gets the transparent index.
                const bool same = m_written > 0 && m_previous.rgb[at] == indexes.rgb[at];
                line[static_cast<std::size_t>(x)] =
                    same ? static_cast<GifPixelType>(kUnchangedIndex) : indexes.rgb[at];
            }
            if (EGifPutLine(m_gif, line.data(), area.width) != GIF_OK) {
                return false;
            }
        }
        return true;
    }

    GifFileType* m_gif;
    int m_frameCount;
    int m_delayMs;
    int m_written = 0;
    RgbFrame m_previous;
};

} // namespace

// Shrinks a BGRX picture to percent of its size (clamped to 1 to 100, at least 1 × 1) by averaging
// the block of source pixels under each output pixel. Example: 10 wide at 50 % gives 5 columns,
// and output column 2 averages source columns 4 and 5. At 3 wide and 50 %, the single column
// covers all three.
RgbFrame FrameFromBgrx(const std::uint8_t* bgrx, int width, int height, int percent) {
    percent = std::clamp(percent, 1, 100);
    RgbFrame frame;
    frame.width = std::max(1, width * percent / 100);
    frame.height = std::max(1, height * percent / 100);
    frame.rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * kBytesPerPixel);
    for (int y = 0; y < frame.height; ++y) {
        const int top = y * height / frame.height;
        // max keeps at least one source row and one source column per output pixel.
        const int bottom = std::max(top + 1, (y + 1) * height / frame.height);
        for (int x = 0; x < frame.width; ++x) {
            const int left = x * width / frame.width;
            const int right = std::max(left + 1, (x + 1) * width / frame.width);
            std::array<unsigned, 3> sum{};
            for (int sy = top; sy < bottom; ++sy) {
                // Source rows are width × 4 bytes. Byte 2 is red, byte 1 green and byte 0 blue,
                // and the fourth byte is ignored.
                const std::uint8_t* row = bgrx + static_cast<std::size_t>(sy) * width * 4;
                for (int sx = left; sx < right; ++sx) {
                    sum[0] += row[sx * 4 + 2];
                    sum[1] += row[sx * 4 + 1];
                    sum[2] += row[sx * 4];
                }
            }
            const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            std::uint8_t* out = &frame.rgb[(static_cast<std::size_t>(y) * frame.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // Rounded to the nearest level, so a uniform area keeps its colour exactly.
                out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    return frame;
}

// The extension is whatever follows the last dot, compared in any case. A slash after that dot
// means the dot belongs to a folder name, so there is no extension: "out/a.GIF" gives Gif,
// "v1.0/out" gives nothing.
std::optional<AnimationFormat> AnimationFormatOfPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return std::nullopt;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return AnimationFormat::Png;
    }
    if (extension == "gif") {
        return AnimationFormat::Gif;
    }
    return std::nullopt;
}

// Bounding box of the pixels that differ between two frames of the same size; identical rows are
// skipped with one comparison each. Example: changes at (3, 2) and (7, 5) give left 3, top 2,
// width 5 and height 4. When nothing differs the default ChangedArea comes back, and callers test
// its width for 0.
ChangedArea FindChangedArea(const RgbFrame& before, const RgbFrame& after) {
    int left = after.width;
    int right = -1;
    int top = after.height;
    int bottom = -1;
    const std::size_t row = RowBytes(after.width);
    for (int y = 0; y < after.height; ++y) {
        const std::uint8_t* a = before.rgb.data() + static_cast<std::size_t>(y) * row;
        const std::uint8_t* b = after.rgb.data() + static_cast<std::size_t>(y) * row;
        if (std::equal(a, a + row, b)) {
            continue;
        }
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < after.width; ++x) {
            if (!std::equal(a + x * 3, a + x * 3 + 3, b + x * 3)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // bottom stays −1 only when every row matched.
    if (bottom < 0) {
        return {};
    }
    return ChangedArea{left, top, right - left + 1, bottom - top + 1};
}

std::unique_ptr<AnimationWriter> AnimationWriter::Open(const std::string& path,
                                                       AnimationFormat format, int frameCount,
                                                       int delayMs, std::string& error) {
    if (frameCount < 1) {
        error = "an animation needs at least one frame";
        return nullptr;
    }
    // Both formats keep the delay in 16 bits (a GIF in hundredths of a second).
    if (delayMs < 10 || delayMs > 65535) {
        error = "the frame delay must be 10 to 65535 ms";
        return nullptr;
    }
    if (format == AnimationFormat::Png) {
        // The PNG writer takes over the FILE and closes it.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            error = "can't write " + path;
            return nullptr;
        }
        return std::make_unique<ApngWriter>(file, frameCount, delayMs);
    }
    // Opened here rather than by giflib, which would make the file readable by its owner alone.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // Files are created with mode 0666 as narrowed by the process umask.
    if (descriptor < 0) {
        error = "can't write " + path;
        return nullptr;
    }
    int gifError = 0;
    // On success giflib owns the descriptor and EGifCloseFile closes it; on failure it is closed
    // here.
    GifFileType* gif = EGifOpenFileHandle(descriptor, &gifError);
    if (!gif) {
        close(descriptor);
        error = "can't write " + path + ": " + GifErrorString(gifError);
        return nullptr;
    }
    return std::make_unique<GifWriter>(gif, frameCount, delayMs);
}

} // namespace showsaver::render
