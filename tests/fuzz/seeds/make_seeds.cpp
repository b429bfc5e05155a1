// Writes the seed inputs of every fuzz target into OUTPUT/<target>/, made with the same writers
// the tests use (pictures, animations, documents, packages, feeds), each in the framing its target
// reads. scripts/fuzz --seeds runs this and minimises the result into tests/fuzz/corpus/.
#include "authoring/archive_writer.h"
#include "authoring/document_writer.h"
#include "authoring/flic_writer.h"
#include "authoring/module_writer.h"
#include "authoring/package_writer.h"
#include "authoring/show_description.h"
#include "core/package/show_document.h"
#include "support/module_fixtures.h"
#include "support/news_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/picture_writers.h"
#include "support/tiny_pe.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <png.h>
#include <string>
#include <vector>

namespace showsaver::seeds {
namespace {

namespace fs = std::filesystem;
using testing::FeedItemSpec;

// The seeds of each target, in the order they are made.
std::map<std::string, std::vector<Bytes>> g_seeds;

void Add(const std::string& target, Bytes bytes) {
    g_seeds[target].push_back(std::move(bytes));
}

Bytes Cat(std::initializer_list<ByteView> parts) {
    Bytes out;
    for (const ByteView part : parts) {
        AppendBytes(out, part);
    }
    return out;
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Deterministic filler bytes (a linear congruential sequence).
Bytes Filler(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    for (std::uint8_t& byte : out) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

// The 14-byte file header: "BM", the file's size, a reserved word and where the rows start.
Bytes BmpFileHeader(std::uint32_t rowsOffset, std::size_t rowBytes) {
    Bytes out{'B', 'M'};
    AppendLE32(out, rowsOffset + static_cast<std::uint32_t>(rowBytes));
    AppendLE32(out, 0);
    AppendLE32(out, rowsOffset);
    return out;
}

// A BMP file with a palette of `colors` entries (depths 1 to 8) or none, rows as given.
Bytes MakeBmp(int width, int height, int bitCount, std::uint32_t compression, ByteView rows,
              std::uint32_t colors) {
    Bytes out = BmpFileHeader(14 + 40 + colors * 4, rows.size());
    AppendLE32(out, 40);
    AppendLE32(out, static_cast<std::uint32_t>(width));
    AppendLE32(out, static_cast<std::uint32_t>(height));
    AppendLE16(out, 1);
    AppendLE16(out, static_cast<std::uint16_t>(bitCount));
    AppendLE32(out, compression);
    AppendLE32(out, static_cast<std::uint32_t>(rows.size()));
    AppendLE32(out, 2835);
    AppendLE32(out, 2835);
    AppendLE32(out, colors);
    AppendLE32(out, 0);
    for (std::uint32_t i = 0; i < colors; ++i) {
        AppendLE32(out, (i * 0x2F5A83u) & 0xFFFFFFu);
    }
    AppendBytes(out, rows);
    return out;
}

// An OS/2 BMP: the 12-byte core header and a table of three-byte entries.
Bytes MakeCoreBmp(int width, int height, int bitCount, ByteView rows) {
    const std::uint32_t colors = bitCount <= 8 ? 1u << bitCount : 0;
    Bytes out = BmpFileHeader(14 + 12 + colors * 3, rows.size());
    AppendLE32(out, 12);
    AppendLE16(out, static_cast<std::uint16_t>(width));
    AppendLE16(out, static_cast<std::uint16_t>(height));
    AppendLE16(out, 1);
    AppendLE16(out, static_cast<std::uint16_t>(bitCount));
    for (std::uint32_t i = 0; i < colors; ++i) {
        out.push_back(static_cast<std::uint8_t>(i * 3));
        out.push_back(static_cast<std::uint8_t>(i * 5));
        out.push_back(static_cast<std::uint8_t>(i * 7));
    }
    AppendBytes(out, rows);
    return out;
}

std::size_t Stride(int width, int bitCount) {
    return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
}

void BmpSeeds() {
    Add("fuzz_read_bmp", testing::MakeBmp24(3, 2, 0x336699));
    for (const int depth : {1, 4, 8, 16, 32}) {
        const std::uint32_t colors = depth <= 8 ? 1u << depth : 0;
        Add("fuzz_read_bmp",
            MakeBmp(5, 3, depth, 0, Filler(Stride(5, depth) * 3, depth), std::min(colors, 16u)));
    }
    // Top-down rows (a negative height).
    Add("fuzz_read_bmp", MakeBmp(4, -2, 8, 0, Filler(Stride(4, 8) * 2, 9), 4));
    // Run-length rows: runs, a literal, an end of row, a delta, the end of the picture.
    const Bytes rle8 = {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 4, 2, 0, 1};
    Add("fuzz_read_bmp", MakeBmp(6, 3, 8, 1, rle8, 4));
    const Bytes rle4 = {4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 3, 0x71, 0, 1};
    Add("fuzz_read_bmp", MakeBmp(6, 2, 4, 2, rle4, 8));
    // Bit-field masks for 16 bits (5-6-5).
    Bytes fields = MakeBmp(3, 2, 16, 3, Filler(Stride(3, 16) * 2, 3), 0);
    const Bytes masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    fields.insert(fields.begin() + 54, masks.begin(), masks.end());
    fields[10] = 54 + 12;
    Add("fuzz_read_bmp", fields);
    Add("fuzz_read_bmp", MakeCoreBmp(4, 2, 8, Filler(Stride(4, 8) * 2, 11)));
    Add("fuzz_read_bmp", MakeCoreBmp(3, 3, 24, Filler(Stride(3, 24) * 3, 12)));
}

Bytes GreyRow(std::size_t bytes, std::uint8_t start) {
    Bytes row(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        row[i] = static_cast<std::uint8_t>(start + i * 37);
    }
    return row;
}

void PngSeeds() {
    struct Kind {
        int colorType;
        int bitDepth;
        int channels;
    };
    static constexpr Kind kKinds[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 1},       {PNG_COLOR_TYPE_GRAY, 4, 1},
        {PNG_COLOR_TYPE_GRAY, 8, 1},       {PNG_COLOR_TYPE_GRAY, 16, 1},
        {PNG_COLOR_TYPE_RGB, 8, 3},        {PNG_COLOR_TYPE_RGB, 16, 3},
        {PNG_COLOR_TYPE_PALETTE, 2, 1},    {PNG_COLOR_TYPE_PALETTE, 8, 1},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4},
    };
    int n = 0;
    for (const Kind& kind : kKinds) {
        testing::PngPicture picture;
        picture.width = 5;
        picture.height = 3;
        picture.bitDepth = kind.bitDepth;
        picture.colorType = kind.colorType;
        picture.interlaced = n % 3 == 1;
        const std::size_t rowBytes =
            (5 * static_cast<std::size_t>(kind.bitDepth) * static_cast<std::size_t>(kind.channels) +
             7) /
            8;
        for (int y = 0; y < 3; ++y) {
            Bytes row = GreyRow(rowBytes, static_cast<std::uint8_t>(y * 50 + n));
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
                for (std::uint8_t& b : row) {
                    b &= kind.bitDepth == 8 ? 0x03 : 0xFF;
                }
            }
            picture.rows.push_back(row);
        }
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
            picture.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
            picture.transparency = {0, 128};
        }
        if (kind.colorType == PNG_COLOR_TYPE_GRAY && kind.bitDepth == 8) {
            picture.transparentGrey = 37;
            picture.gamma = 0.45455;
        }
        Add("fuzz_read_png", testing::WritePng(picture));
        ++n;
    }
}

void JpegSeeds() {
    // The first byte picks the decoding mode: true colour, 8-bit screen, fixed palette.
    for (std::uint8_t mode = 0; mode < 3; ++mode) {
        const Bytes colour = testing::WriteJpeg(9, 7, 3, Filler(9 * 7 * 3, mode + 20u), 80);
        Add("fuzz_read_jpeg", Cat({Bytes{mode}, colour}));
    }
    Add("fuzz_read_jpeg", Cat({Bytes{0}, testing::WriteJpeg(17, 9, 1, Filler(17 * 9, 5), 50)}));
    Add("fuzz_read_jpeg", Cat({Bytes{1}, testing::WriteJpeg(8, 8, 1, Bytes(64, 0x80), 95)}));
}

std::vector<authoring::FlicColor> FlicPalette() {
    std::vector<authoring::FlicColor> palette;
    for (int i = 0; i < 8; ++i) {
        palette.push_back({static_cast<std::uint8_t>(i * 32), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 9)});
    }
    return palette;
}

void FliSeeds() {
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    std::vector<authoring::FlicPixels> frames;
    for (int f = 0; f < 3; ++f) {
        authoring::FlicPixels pixels(kWidth * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * (f + 1)) % 8);
        }
        frames.push_back(pixels);
    }
    for (const bool flc : {false, true}) {
        Add("fuzz_fli", authoring::MakeFlicAnimation(kWidth, kHeight, flc, FlicPalette(), frames));
    }
    // Every chunk kind in one file, with a prefix record and a stray byte run between records.
    authoring::FlicWriter writer(kWidth, kHeight, true);
    writer.AddPrefixRecord(Bytes{1, 2, 3});
    writer.AddFrame({authoring::FlicPaletteChunk({{0, FlicPalette()}}, false),
                     authoring::FlicByteRunChunk(kWidth, kHeight, frames[0])});
    writer.AddFrame({authoring::FlicPaletteChunk({{2, FlicPalette()}}, true),
                     authoring::FlicCopyChunk(kWidth, kHeight, frames[1])});
    writer.AddRawBytes(Bytes{0, 0, 0});
    writer.AddFrame({authoring::FlicByteDeltaChunk(kWidth, kHeight, frames[1], frames[2])});
    writer.AddFrame({authoring::FlicWordDeltaChunk(kWidth, kHeight, frames[2], frames[0])});
    writer.AddFrame({authoring::FlicBlackChunk(), authoring::FlicChunk(18, Bytes{1, 2, 3})});
    writer.AddFrame({});
    Add("fuzz_fli", writer.Finish());
    // An odd-sized copy so the target also takes the byte-by-byte decoding path.
    Bytes odd = authoring::MakeFlicAnimation(kWidth, kHeight, false, FlicPalette(), frames);
    odd.push_back(0);
    Add("fuzz_fli", odd);
}

// A movie's frame rectangle: five bits of field width, then xMin, xMax, yMin and yMax in twips,
// most significant bit first.
Bytes SwfRectangle(int fieldBits, std::int32_t xMax, std::int32_t yMax) {
    Bytes out;
    int used = 0;
    const auto put = [&](std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used % 8 == 0) {
                out.push_back(0);
            }
            out.back() =
                static_cast<std::uint8_t>(out.back() | (((value >> i) & 1u) << (7 - used % 8)));
            ++used;
        }
    };
    put(static_cast<std::uint32_t>(fieldBits), 5);
    for (const std::int32_t field : {0, xMax, 0, yMax}) {
        put(static_cast<std::uint32_t>(field), fieldBits);
    }
    return out;
}

void SwfSeeds() {
    // Signature, version, file length, the rectangle and the frame rate and count.
    Add("fuzz_swf_header", Cat({Text("FWS"), Bytes{6, 0x40, 0, 0, 0}, SwfRectangle(15, 11000, 8000),
                                Bytes{0, 12, 1, 0}}));
    Add("fuzz_swf_header",
        Cat({Text("fws"), Bytes{4, 0x20, 0, 0, 0}, SwfRectangle(22, 1000000, 600000)}));
    Add("fuzz_swf_header", Cat({Text("CWS"), Bytes{8, 0x40, 0, 0, 0, 0x78, 0x9C}}));
}

// A bitmap file of 2 x 2 pixels for the sprites and backgrounds of documents.
Bytes SmallBmp() {
    return testing::MakeBmp24(2, 2, 0x8040C0);
}

authoring::SpriteSpec Sprite(std::string picturePath, Bytes picture, std::uint32_t motion,
                             std::uint32_t edgeMode) {
    authoring::SpriteSpec sprite;
    sprite.picturePath = std::move(picturePath);
    sprite.picture = std::move(picture);
    sprite.motion = motion;
    sprite.edgeMode = edgeMode;
    sprite.vx = 3;
    sprite.vy = -2;
    sprite.phaseCount = 2;
    sprite.phaseDurations = {1, 3};
    sprite.collisionGroup = 1;
    sprite.collisionSoundPath = "hit.wav";
    sprite.collisionSound = Text("RIFF\x08\0\0\0WAVE");
    return sprite;
}

std::vector<Bytes> Documents() {
    std::vector<Bytes> documents;
    testing::PngPicture png;
    png.width = 2;
    png.height = 2;
    png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    png.rows = {Filler(8, 1), Filler(8, 2)};
    const Bytes jpeg = testing::WriteJpeg(4, 4, 3, Filler(48, 3), 70);
    for (const int version : authoring::kDocumentVersions) {
        authoring::DocumentSpec spec;
        spec.version = version;
        spec.backgroundType = static_cast<std::uint16_t>(version % 4);
        spec.backgroundPicturePath = "back.bmp";
        spec.backgroundPicture = SmallBmp();
        spec.sprites = {Sprite("a.bmp", SmallBmp(), 0, 0),
                        Sprite("b.png", testing::WritePng(png), 1, 1), Sprite("c.jpg", jpeg, 2, 2)};
        spec.sprites[1].className = "CAnimSprite";
        spec.slides = {authoring::SlideSpec{}};
        spec.slides[0].text1 = "slide";
        spec.slides[0].block1 = {1, 2, 3};
        if (version == 361) {
            spec.sprites[0].randomVelocity = 1;
            spec.sprites[0].velocityRangeX = 4;
            spec.introMediaPath = "intro.fli";
            spec.introMedia = authoring::MakeFlicAnimation(2, 2, false, FlicPalette(),
                                                           {authoring::FlicPixels{1, 2, 3, 4}});
            spec.musicPath = "song.mod";
            spec.music = authoring::WriteModModule(testing::TwoVoiceSong("seed", 64));
        }
        documents.push_back(authoring::WriteDocument(spec));
    }
    return documents;
}

void DocumentSeeds(const std::vector<Bytes>& documents) {
    for (const Bytes& document : documents) {
        // An even first byte: the rest is the whole document.
        Add("fuzz_load_document", Cat({Bytes{0}, document}));
    }
    // An odd one overlays the rest on the target's own sample at the offset of the next two.
    Add("fuzz_load_document", Bytes{1, 40, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    Add("fuzz_load_document", Bytes{1, 0, 1, 0x7F, 0x80, 0x00});
}

void ObjectSeeds(const std::vector<Bytes>& documents) {
    // Documents read as a stream of objects, without and with the target's own preamble.
    Add("fuzz_read_object", Cat({Bytes{0}, documents.back()}));
    authoring::ArchiveWriter w;
    w.WriteObject("CFuzzList", 0, nullptr, [](authoring::ArchiveWriter& list) {
        list.WriteDword(3);
        list.WriteObject("CFuzzLeaf", 0, nullptr, [](authoring::ArchiveWriter& leaf) {
            leaf.WriteWord(7);
            leaf.WriteString("a leaf", authoring::LengthForm::Dword);
        });
        list.WriteReference(2);
        list.WriteNull();
    });
    w.WriteWideString(u"wide");
    Add("fuzz_read_object", Cat({Bytes{0}, w.Data()}));
    // After the preamble: the class tags 0x8001 to 0x8007 and references to its objects.
    Add("fuzz_read_object", Bytes{1, 0x01, 0x80, 9,   0, 1, 'x', 0x03, 0x80, 0,    0, 0, 0, 4, 0,
                                  0, 0,    'B',  'M', 0, 0, 2,   0,    0x07, 0x80, 0, 2, 0, 0, 0});
}

std::string Feed() {
    return testing::RssFeedText(
        "Seed &amp; news",
        {FeedItemSpec{"First <b>item</b>", "http://example.org/1", "One &lt;two&gt; &#65;&#x42;",
                      "Sat, 12 Dec 2026 10:00:00 GMT"},
         FeedItemSpec{"Second", "", "<![CDATA[raw <text>]]>", ""}});
}

void HttpSeeds() {
    const std::string feed = Feed();
    const std::string path = "/feed.xml";
    const auto seed = [&](std::uint8_t control, std::string_view reply) {
        Bytes bytes{control, static_cast<std::uint8_t>(path.size())};
        AppendBytes(bytes, Text(path));
        AppendBytes(bytes, Text(reply));
        Add("fuzz_http_reply", bytes);
    };
    seed(0x7F, "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + feed);
    seed(0x02, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    seed(0x81, "HTTP/1.1 301 Moved\r\nLocation: http://example.org/\r\n\r\n");
    seed(0x10, std::string("HTTP/1.0 200 OK\r\n\r\nbefore\0after", 29));
}

void RssSeeds() {
    // The first byte picks the code page.
    Add("fuzz_rss_parse", Cat({Bytes{0}, Text(Feed())}));
    Add("fuzz_rss_parse",
        Cat({Bytes{1}, Text("<rss><channel><title>\x82\x41 lead</title><item><title>t</title>"
                            "<description>d</description></item></channel></rss>")}));
    Add("fuzz_rss_parse",
        Cat({Bytes{0}, Text("<rdf:RDF><channel><title>R</title></channel><item><title>x</title>"
                            "<link>http://a/</link></item></rdf:RDF>")}));
}

authoring::PackageContents Contents(const Bytes& document, bool sideFiles) {
    authoring::PackageContents contents;
    contents.saverName = "Seed Show";
    contents.companyName = "Seed Company";
    contents.ownerNotice = "(c) seed|ignored";
    contents.webLink = "http://example.org/|*http://example.org/feed.xml;http://example.org/b";
    contents.descriptionText = "A show for fuzzing.";
    contents.splashSeconds = 3;
    contents.document = document;
    if (sideFiles) {
        contents.optionalBlock = authoring::OptionalHeaderBlock{};
        contents.optionalBlock->texts = {"a", "b", "", "d"};
        contents.SideFile(authoring::SideBlock::MusicLibrary) = Filler(300, 1);
        contents.SideFile(authoring::SideBlock::DialogPicture) = SmallBmp();
        contents.SideFile(authoring::SideBlock::SplashPicture) = SmallBmp();
        contents.dialogPictureKind = 0;
        contents.splashPictureKind = 0;
        testing::PngPicture png;
        png.width = 1;
        png.height = 1;
        png.rows = {Bytes{9}};
        contents.SideFile(authoring::SideBlock::PreviewPicture) = testing::WritePng(png);
        contents.previewPictureKind = 2;
        contents.useFixedPreview = 1;
    }
    return contents;
}

void PackageSeeds(const std::vector<Bytes>& documents) {
    // Whole module files: the first byte's low four bits are where the package starts (so the
    // bytes before it are the selector and padding), bits 4-5 the mode, bit 6 the mute switch.
    for (const std::uint8_t selector : {0x04, 0x14, 0x24, 0x44}) {
        const bool sides = selector != 0x44;
        const Bytes package = authoring::BuildPackage(Contents(documents.front(), sides));
        Add("fuzz_package_header", Cat({Bytes{selector, 0, 0, 0}, package}));
    }
    // The top bit: the fields come inflated, their length in bytes 1-2, the side blocks after.
    authoring::PackageContents contents = Contents(Bytes{}, true);
    std::array<Bytes, authoring::kSideBlockCount> blocks;
    std::array<std::uint32_t, authoring::kSideBlockCount> sizes{};
    Bytes rest;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = authoring::EncodeSideBlock(contents.sideFiles[i]);
        sizes[i] = static_cast<std::uint32_t>(blocks[i].size());
        AppendBytes(rest, blocks[i]);
    }
    const Bytes fields = authoring::EncodeHeaderFields(contents, sizes);
    for (const std::uint8_t selector : {0x80, 0x93}) {
        Add("fuzz_package_header", Cat({Bytes{selector, static_cast<std::uint8_t>(fields.size()),
                                              static_cast<std::uint8_t>(fields.size() >> 8)},
                                        fields, rest}));
    }
}

void PeSeeds(const std::vector<Bytes>& documents) {
    const Bytes package = authoring::BuildPackage(Contents(documents.front(), false));
    Bytes exe = testing::WriteTinyPe(testing::TwoSectionPe());
    Add("fuzz_pe_overlay", Cat({exe, Bytes(0x200, 0), package}));
    Add("fuzz_pe_overlay", exe);
    testing::TinyPe odd = testing::TwoSectionPe();
    odd.peHeaderOffset = 0x40;
    odd.sections.push_back({0x600, 0x80});
    Add("fuzz_pe_overlay", Cat({testing::WriteTinyPe(odd), Bytes(16, 0), package}));
}

void StructuredSeeds() {
    // The picture and compositor targets read their input as a stream of choices: varied
    // lengths of varied bytes reach their different branches.
    std::uint32_t seed = 1;
    for (const std::size_t size : {8u, 40u, 200u, 700u, 2500u}) {
        Add("fuzz_backgrounds", Filler(size, seed++));
        Add("fuzz_compositor", Filler(size, seed++));
    }
    // A picture from the test writers as the backgrounds target's rest of input.
    Add("fuzz_backgrounds", Cat({Filler(48, 77), testing::MakeBmp24(6, 4, 0x11AA33)}));
}

void ModuleSeeds() {
    // One module of each format the library plays. Their first two bytes (the title's start,
    // or the format's mark) also give the target's seek position.
    Add("fuzz_modlib", authoring::WriteModModule(testing::TwoVoiceSong("seed", 64)));
    Add("fuzz_modlib", authoring::WriteS3mModule(testing::TwoVoiceSong("seed", 64)));
    Add("fuzz_modlib", authoring::WriteXmModule(testing::TwoVoiceSong("seed", 16)));
    Add("fuzz_modlib", testing::ImpulseTrackerSong("seed", 16));
}

bool WriteAll(const fs::path& out) {
    for (const auto& [target, seeds] : g_seeds) {
        const fs::path folder = out / target;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "error: can't make %s\n", folder.c_str());
            return false;
        }
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%03zu", i);
            if (!authoring::WriteBytesToFile((folder / name).string(), seeds[i])) {
                std::fprintf(stderr, "error: can't write %s\n", (folder / name).c_str());
                return false;
            }
        }
        std::printf("%-22s %zu seeds\n", target.c_str(), seeds.size());
    }
    return true;
}

} // namespace
} // namespace showsaver::seeds

int main(int argc, char** argv) {
    using namespace showsaver::seeds;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    BmpSeeds();
    PngSeeds();
    JpegSeeds();
    FliSeeds();
    SwfSeeds();
    const std::vector<showsaver::Bytes> documents = Documents();
    DocumentSeeds(documents);
    ObjectSeeds(documents);
    HttpSeeds();
    RssSeeds();
    PackageSeeds(documents);
    PeSeeds(documents);
    StructuredSeeds();
    ModuleSeeds();
    return WriteAll(argv[1]) ? 0 : 1;
}
