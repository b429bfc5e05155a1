#include "core/imaging/png_file.h"

#include "core/imaging/picture_file.h"
#include "platform/services.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace showsaver {
namespace {

// Gamma of the screen, and of files that don't give their own.
constexpr double kScreenGamma = 2.2;
constexpr double kDefaultFileGamma = 0.45;

// The decoder asks for a chunk's head, its data in pieces of a few kilobytes and its check
// value one by one; the file is read ahead in blocks of this size instead.
constexpr std::size_t kReadAhead = std::size_t{64} << 10;

struct PngJob {
    platform::IReadableFile* file = nullptr;
    // Where the decoder reads next.
    std::uint64_t position = 0;
    // The file's bytes from bufferStart on, bufferFilled of them.
    Bytes buffer;
    std::uint64_t bufferStart = 0;
    std::size_t bufferFilled = 0;
    HDIB result;
};

void ReadData(png_structp png, png_bytep data, std::size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    while (length > 0) {
        if (job->position >= job->bufferStart &&
            job->position - job->bufferStart < job->bufferFilled) {
            const auto at = static_cast<std::size_t>(job->position - job->bufferStart);
            const std::size_t count = std::min(length, job->bufferFilled - at);
            std::memcpy(data, job->buffer.data() + at, count);
            data += count;
            length -= count;
            job->position += count;
        } else if (length >= kReadAhead) {
            if (job->file->ReadAt(job->position, data, length) != length) {
                png_error(png, "file ends early");
            }
            job->position += length;
            length = 0;
        } else {
            job->bufferStart = job->position;
            job->bufferFilled = job->file->ReadAt(job->position, job->buffer.data(), kReadAhead);
            if (job->bufferFilled == 0) {
                png_error(png, "file ends early");
            }
        }
    }
}

// Errors return to the decoder by longjmp; neither errors nor warnings are shown anywhere.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Decodes into job.result; false after a library error. Only plain values live in this frame,
// so the longjmp skips no C++ object.
bool Decode(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, &job, ReadData);
    png_set_user_limits(png, kMaxDibSide, kMaxDibSide);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 2) {
        png_set_expand(png);
    }
    if (hasTransparency) {
        png_set_expand(png);
    }
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma) == 0) {
        fileGamma = kDefaultFileGamma;
    }
    png_set_gamma(png, kScreenGamma, fileGamma);
    if (bitDepth == 2) {
        png_set_packing(png);
    }
    if ((colorType & PNG_COLOR_MASK_COLOR) != 0) {
        png_set_bgr(png);
    }
    // Grey with alpha (an alpha channel, or a transparent grey level) becomes the same 32-bit
    // picture with alpha as colour with alpha; as 16-bit pixels it would be read as 5-5-5.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
        (colorType == PNG_COLOR_TYPE_GRAY && hasTransparency)) {
        png_set_gray_to_rgb(png);
    }
    if (hasTransparency) {
        png_set_expand(png);
    }
    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);

    const int pixelDepth = png_get_bit_depth(png, info) * png_get_channels(png, info);
    job.result =
        DibCreate(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), pixelDepth);
    const auto format = DibCheckFormat(job.result.View());
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (!format || rowBytes > format->stride) {
        return false;
    }

    std::uint8_t* table = job.result.Data() + format->headerSize;
    if (colorType == PNG_COLOR_TYPE_GRAY && format->colorCount != 0) {
        const std::uint32_t n = format->colorCount;
        for (std::uint32_t i = 0; n > 1 && i < n; ++i) {
            const auto level = static_cast<std::uint8_t>(i * 255 / (n - 1));
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = level;
        }
    } else if (pixelDepth == 1 || pixelDepth == 4 || pixelDepth == 8) {
        // Two-colour palette pictures get their own two colours too.
        png_colorp palette = nullptr;
        int paletteSize = 0;
        if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
            int count = pixelDepth == 1 ? 2 : pixelDepth == 4 ? 16 : paletteSize;
            count = count < paletteSize ? count : paletteSize;
            count = count < static_cast<int>(format->colorCount)
                        ? count
                        : static_cast<int>(format->colorCount);
            for (int i = 0; i < count; ++i) {
                table[4 * i] = palette[i].blue;
                table[4 * i + 1] = palette[i].green;
                table[4 * i + 2] = palette[i].red;
                table[4 * i + 3] = 0;
            }
        }
    }

    std::uint8_t* bits = job.result.Data() + format->bitsOffset;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint8_t* row = bits + std::size_t{height - 1 - y} * format->stride;
            if (passes > 1 && pass == 0) {
                std::memset(row, 0, rowBytes);
            }
            png_read_row(png, row, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

HDIB ReadPng(platform::IReadableFile& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    PngJob job;
    job.file = &file;
    // Made here: nothing may throw inside the decoder's callbacks.
    job.buffer.resize(kReadAhead);
    const bool decoded = Decode(png, info, job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        return {};
    }
    return std::move(job.result);
}

HDIB ReadPngFile(const std::string& path) {
    return DecodePictureFile(path, [](platform::IReadableFile& file) { return ReadPng(file); });
}

HDIB ReadPngResource(const platform::IModule& module, std::string_view name) {
    return DecodePictureResource(module, "PNG", name,
                                 [](platform::IReadableFile& file) { return ReadPng(file); });
}

HDIB LoadPngResource(std::string_view name) {
    const platform::IModule* module = platform::Host().module;
    return module != nullptr ? ReadPngResource(*module, name) : HDIB{};
}

} // namespace showsaver
