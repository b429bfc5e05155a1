/*
 * Encodes test pictures to PNG and JPEG in memory. WritePng sends libpng's output through
 * AppendPngData into a byte vector, and writes the header plus any palette, transparency and gamma
 * chunks before the rows. CompressJpeg drives libjpeg with its memory destination. WriteJpeg and
 * WriteCmykJpeg differ only in the input colour space and in the hook that adjusts settings after
 * the defaults.
 */
#include "support/picture_writers.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

namespace showsaver::testing {
namespace {

void AppendPngData(png_structp png, png_bytep data, std::size_t length) {
    // The io pointer is the Bytes vector WritePng registered with png_set_write_fn.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes to memory, so a flush has nothing to do.
void FlushPng(png_structp) {}

} // namespace

Bytes WritePng(const PngPicture& picture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and any such error aborts the test run.
    if (setjmp(png_jmpbuf(png)) != 0) {
        std::abort(); // a fixture the test wrote wrongly
    }
    png_set_write_fn(png, &out, AppendPngData, FlushPng);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette bytes are taken three at a time, and one or two left over at the end are dropped;
    // for example, 7 bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < picture.palette.size(); i += 3) {
        palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!picture.transparency.empty()) {
        png_set_tRNS(png, info, picture.transparency.data(),
                     static_cast<int>(picture.transparency.size()), nullptr);
    }
    // The grey key is passed in a png_color_16, with no palette alpha values.
    if (picture.transparentGrey) {
        png_color_16 grey{};
        grey.gray = *picture.transparentGrey;
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    if (picture.gamma) {
        png_set_gAMA(png, info, *picture.gamma);
    }
    png_write_info(png, info);
    // With Adam7, libpng needs every row once per pass, seven passes in all, and takes from each
    // the pixels that pass uses; without interlacing the rows are written once.
    const int passes = picture.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // libpng takes each row's length from the width, depth and colour type set in the header,
        // so rows must already be in that packed layout.
        for (const Bytes& row : picture.rows) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// Writes the samples with the colour space and quality given; `configure` runs after the
// defaults are set.
template <class Configure>
Bytes CompressJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& samples,
                   int quality, Configure configure) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates buffer and keeps size up to date during compression; buffer is freed
    // only after the compressor is destroyed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the input fields must be set before it, and the
    // hook runs after it so its changes are not reset.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Samples are top-down with width * components bytes per row and no padding; the library
        // reads the row without writing to it.
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace

Bytes WriteCmykJpeg(int width, int height, const Bytes& inks, bool ycck, bool adobeMarker) {
    // Quality is fixed at 100 to keep the stored inks close to the given values.
    return CompressJpeg(width, height, 4, JCS_CMYK, inks, 100, [&](jpeg_compress_struct& cinfo) {
        // The input is always CMYK; the file's colour space decides whether the library stores it
        // as given or converted to YCCK.
        jpeg_set_colorspace(&cinfo, ycck ? JCS_YCCK : JCS_CMYK);
        cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    });
}

Bytes WriteJpeg(int width, int height, int components, const Bytes& samples, int quality) {
    return CompressJpeg(width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                        samples, quality, [](jpeg_compress_struct&) {});
}

} // namespace showsaver::testing
