#include "core/imaging/jpeg_file.h"

#include "core/imaging/display_palette.h"
#include "core/imaging/picture_file.h"
#include "platform/services.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// The IJG interface expects FILE and size_t to be declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes and the ERREXIT/WARNMS helpers.
#include <jerror.h>

namespace showsaver {
namespace {

constexpr std::size_t kSourceBufferSize = 4096;
// The decoder's working memory (coefficients of progressive files) is capped so that a small
// hostile file can't ask for gigabytes; such a file fails like any other broken one.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;
// Progressive files may carry any number of scans; real ones have a dozen or so.
constexpr int kMaxScans = 1000;

// The library's fatal errors come back here by longjmp instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The library's messages (warnings and traces) are not shown anywhere.
void OutputMessage(j_common_ptr) {}

// Reads the file through the seam in 4 KB pieces.
struct FileSource {
    jpeg_source_mgr pub;
    platform::IReadableFile* file;
    std::uint64_t position;
    JOCTET buffer[kSourceBufferSize];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    std::size_t n = source->file->ReadAt(source->position, source->buffer, kSourceBufferSize);
    if (n == 0) {
        // A file that ends early gets an end-of-image marker, as the library's own file source
        // does; the rows it lacks come out grey.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        n = 2;
    }
    source->position += n;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += skip;
        source->pub.bytes_in_buffer -= skip;
        return;
    }
    source->position += skip - source->pub.bytes_in_buffer;
    source->pub.bytes_in_buffer = 0;
}

void LimitScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) {
        ERREXIT(cinfo, JERR_NOT_COMPILED);
    }
}

// Everything one decode touches. It lives in the caller's frame, above the longjmp target,
// so no C++ object is skipped when the library jumps back.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    FileSource source{};
    jpeg_progress_mgr progress{};
    const JpegColorMap* fixedMap = nullptr;
    bool eightBit = false;
    bool cmyk = false;
    bool invertedInks = false;
    HDIB result;
};

// One colour channel from its ink and the black ink: plain inks subtract from white, inverted
// ones (Adobe's) already hold the light that is left.
[[nodiscard]] std::uint8_t InkToLight(JSAMPLE ink, JSAMPLE black, bool inverted) {
    const unsigned light = inverted ? ink : 255u - ink;
    const unsigned blackLight = inverted ? black : 255u - black;
    return static_cast<std::uint8_t>((light * blackLight + 127) / 255);
}

// The 8-bit picture of a colour picture decoded from CMYK: with the fixed map, each pixel takes
// the map's nearest colour; otherwise the picture is dithered to the display palette, which is
// what an 8-bit screen shows.
[[nodiscard]] HDIB ReduceCmykResult(const HDIB& colour, const JpegColorMap* fixedMap) {
    if (fixedMap == nullptr) {
        return ReduceDib8(colour);
    }
    const auto in = DibCheckFormat(colour.View());
    if (!in) {
        return {};
    }
    HDIB out = DibCreate(in->width, in->height, 8);
    const auto format = DibCheckFormat(out.View());
    if (!out || !format) {
        return {};
    }
    std::uint8_t* table = out.Data() + format->headerSize;
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = (*fixedMap)[3 * i + 2];
        table[4 * i + 1] = (*fixedMap)[3 * i + 1];
        table[4 * i + 2] = (*fixedMap)[3 * i];
        table[4 * i + 3] = 0;
    }
    for (std::int32_t row = 0; row < in->height; ++row) {
        const std::uint8_t* from = colour.Data() + in->bitsOffset + std::size_t(row) * in->stride;
        std::uint8_t* to = out.Data() + format->bitsOffset + std::size_t(row) * format->stride;
        for (std::int32_t x = 0; x < in->width; ++x) {
            const int blue = from[3 * x];
            const int green = from[3 * x + 1];
            const int red = from[3 * x + 2];
            int best = 0;
            int bestDistance = 1 << 30;
            for (int i = 0; i < 256 && bestDistance != 0; ++i) {
                const int dr = red - (*fixedMap)[3 * i];
                const int dg = green - (*fixedMap)[3 * i + 1];
                const int db = blue - (*fixedMap)[3 * i + 2];
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            to[x] = static_cast<std::uint8_t>(best);
        }
    }
    return out;
}

std::uint8_t* DibRow(HDIB& dib, const DibFormat& format, JDIMENSION memoryRow) {
    return dib.Data() + format.bitsOffset + std::size_t{memoryRow} * format.stride;
}

// Decodes into job.result; false after a library error. Only plain values live in this frame.
bool Decode(JpegJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.error.pub);
    job.error.pub.error_exit = ErrorExit;
    job.error.pub.output_message = OutputMessage;
    if (setjmp(job.error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    job.progress.progress_monitor = LimitScans;
    cinfo.progress = &job.progress;

    job.source.pub.init_source = InitSource;
    job.source.pub.fill_input_buffer = FillInputBuffer;
    job.source.pub.skip_input_data = SkipInputData;
    job.source.pub.resync_to_restart = jpeg_resync_to_restart;
    job.source.pub.term_source = TermSource;
    cinfo.src = &job.source.pub;

    (void)jpeg_read_header(&cinfo, TRUE);
    const bool eightBit = job.fixedMap != nullptr || ScreenColorDepth() == 8;
    job.eightBit = eightBit;
    // CMYK and YCCK files come out of the library as CMYK samples, which are turned into red,
    // green and blue here; the library's quantiser can't take them, so on 8-bit screens the
    // colour picture is reduced afterwards (see ReduceCmykResult).
    job.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (job.cmyk) {
        cinfo.out_color_space = JCS_CMYK;
        // Adobe's files store the inks inverted (0 is full ink); that is the usual form.
        job.invertedInks = cinfo.saw_Adobe_marker != 0;
    }
    const bool quantize = eightBit && !job.cmyk;
    const int bitCount = quantize ? 8 : 24;
    if (cinfo.image_width > static_cast<JDIMENSION>(kMaxDibSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxDibSide) ||
        DibStride(cinfo.image_width, bitCount) * cinfo.image_height > kMaxDibPixelBytes) {
        return false;
    }

    if (quantize) {
        job.result = DibCreate(static_cast<std::int32_t>(cinfo.image_width),
                               static_cast<std::int32_t>(cinfo.image_height), 8);
        if (!job.result) {
            return false;
        }
        cinfo.quantize_colors = TRUE;
        cinfo.dither_mode = JDITHER_FS;
        if (job.fixedMap != nullptr) {
            cinfo.colormap = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                        JPOOL_IMAGE, 256, 3);
            for (int i = 0; i < 256; ++i) {
                cinfo.colormap[0][i] = (*job.fixedMap)[3 * i];
                cinfo.colormap[1][i] = (*job.fixedMap)[3 * i + 1];
                cinfo.colormap[2][i] = (*job.fixedMap)[3 * i + 2];
            }
            cinfo.actual_number_of_colors = 256;
            cinfo.two_pass_quantize = TRUE;
        } else {
            cinfo.desired_number_of_colors = 256;
        }
    }
    (void)jpeg_start_decompress(&cinfo);

    if (!quantize) {
        const int expected = job.cmyk ? 4 : cinfo.output_components;
        if (cinfo.output_components != expected ||
            (expected != 4 && expected != 3 && expected != 1)) {
            return false; // colour spaces other than RGB, grey and CMYK are not converted
        }
        job.result = DibCreate(static_cast<std::int32_t>(cinfo.output_width),
                               static_cast<std::int32_t>(cinfo.output_height), 24);
        if (!job.result) {
            return false;
        }
    }
    const auto format = DibCheckFormat(job.result.View());
    if (!format || cinfo.output_width != static_cast<JDIMENSION>(format->width) ||
        cinfo.output_height != static_cast<JDIMENSION>(format->height)) {
        return false;
    }
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION i = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
            return false;
        }
        std::uint8_t* out = DibRow(job.result, *format, cinfo.output_height - 1 - i);
        const JSAMPLE* in = row[0];
        if (quantize) {
            std::memcpy(out, in, cinfo.output_width);
        } else if (job.cmyk) {
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                const JSAMPLE* ink = in + 4 * x;
                out[3 * x] = InkToLight(ink[2], ink[3], job.invertedInks);
                out[3 * x + 1] = InkToLight(ink[1], ink[3], job.invertedInks);
                out[3 * x + 2] = InkToLight(ink[0], ink[3], job.invertedInks);
            }
        } else if (cinfo.output_components == 3) {
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        } else {
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            }
        }
    }

    if (quantize && cinfo.colormap != nullptr) {
        // The decoder's colours replace the first table entries; the rest keep DibCreate's.
        std::uint8_t* table = job.result.Data() + format->headerSize;
        const bool colour = cinfo.out_color_components > 2;
        const int count = cinfo.actual_number_of_colors < 256 ? cinfo.actual_number_of_colors : 256;
        for (int c = 0; c < count; ++c) {
            const JSAMPLE red = cinfo.colormap[0][c];
            table[4 * c] = colour ? cinfo.colormap[2][c] : red;
            table[4 * c + 1] = colour ? cinfo.colormap[1][c] : red;
            table[4 * c + 2] = red;
        }
    }
    (void)jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

HDIB ReadJpeg(platform::IReadableFile& file, const JpegColorMap* fixedMap) {
    auto job = std::make_unique<JpegJob>();
    job->source.file = &file;
    job->fixedMap = fixedMap;
    const bool decoded = Decode(*job);
    jpeg_destroy_decompress(&job->cinfo);
    if (!decoded) {
        return {};
    }
    if (job->cmyk && job->eightBit) {
        return ReduceCmykResult(job->result, fixedMap);
    }
    return std::move(job->result);
}

HDIB ReadJpegFile(const std::string& path) {
    return DecodePictureFile(path, [](platform::IReadableFile& file) { return ReadJpeg(file); });
}

HDIB ReadJpegResource(const platform::IModule& module, std::string_view name) {
    return DecodePictureResource(module, "JPEG", name,
                                 [](platform::IReadableFile& file) { return ReadJpeg(file); });
}

HDIB ReadJpegResourceWithPalette(const platform::IModule& module, std::string_view name,
                                 const Palette& palette) {
    JpegColorMap map{};
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
        map[3 * i] = palette[i].red;
        map[3 * i + 1] = palette[i].green;
        map[3 * i + 2] = palette[i].blue;
    }
    return DecodePictureResource(module, "JPEG", name, [&map](platform::IReadableFile& file) {
        return ReadJpeg(file, &map);
    });
}

} // namespace showsaver
