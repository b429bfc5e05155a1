// Every reader of outside input meets cut-short, oversized-length and randomly changed copies of
// a valid input. Each must end with its own documented failure (or, for random changes, either
// read the input or fail that way), write nothing outside the scratch folder, and leave nothing
// behind in it.
#include "authoring/document_writer.h"
#include "authoring/flic_writer.h"
#include "authoring/package_writer.h"
#include "authoring/show_description.h"
#include "core/imaging/dib.h"
#include "core/imaging/picture_file.h"
#include "core/media/fli_doc.h"
#include "core/media/swf_header.h"
#include "core/news/feed_decoding.h"
#include "core/news/feed_download.h"
#include "core/news/http.h"
#include "core/news/rss_channel.h"
#include "core/package/package_header.h"
#include "core/package/show_document.h"
#include "core/saver/preferences.h"
#include "hosts/headless/headless_player.h"
#include "support/forwarding_file_system.h"
#include "support/local_tcp_server.h"
#include "support/news_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/picture_writers.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <png.h>
#include <random>
#include <zlib.h>

namespace showsaver {
namespace {

namespace fs = std::filesystem;
using testing::FeedItemSpec;

// What a reader should make of an input: read it, end with its documented failure, or (for
// random changes, which may or may not hit anything that matters) either of the two.
enum class Expect { Read, Fails, Either };

struct Variant {
    std::string name;
    Bytes input;
    Expect expect;
};

// Files through the real file system, with every path the code writes, creates or deletes kept.
class WatchingFileSystem final : public testing::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    [[nodiscard]] bool WriteNewFile(const std::string& path, ByteView bytes) override {
        changed.push_back(path);
        return m_real.WriteNewFile(path, bytes);
    }
    [[nodiscard]] std::unique_ptr<platform::IWritableFile>
    CreateNewFile(const std::string& path) override {
        changed.push_back(path);
        return m_real.CreateNewFile(path);
    }
    [[nodiscard]] bool DeleteFile(const std::string& path) override {
        changed.push_back(path);
        return m_real.DeleteFile(path);
    }
    [[nodiscard]] bool CreateFolder(const std::string& path) override {
        changed.push_back(path);
        return m_real.CreateFolder(path);
    }
    std::vector<std::string> changed;
};

// The valid input's bytes with [at, at + count) replaced by replacement.
Bytes Replaced(Bytes bytes, std::size_t at, std::size_t count, ByteView replacement) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), replacement.begin(),
                 replacement.end());
    return bytes;
}

Bytes Le32(std::uint32_t value) {
    Bytes out;
    AppendLE32(out, value);
    return out;
}

// Where needle first occurs in bytes (the test's own fixtures always hold it).
std::size_t Find(const Bytes& bytes, ByteView needle) {
    const auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    EXPECT_NE(it, bytes.end());
    return static_cast<std::size_t>(it - bytes.begin());
}

// Eight copies of valid with one to eight bytes in [from, to) set to seeded random values.
std::vector<Variant> RandomVariants(const Bytes& valid, std::size_t from, std::size_t to) {
    std::vector<Variant> variants;
    std::mt19937 generator(20261213);
    for (int i = 0; i < 8; ++i) {
        Bytes input = valid;
        const int changes = 1 + i;
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = from + generator() % (to - from);
            input[at] = static_cast<std::uint8_t>(generator());
        }
        variants.push_back({"random bytes " + std::to_string(i), std::move(input), Expect::Either});
    }
    return variants;
}

Bytes TextBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A PNG chunk's CRC over its type and data, kept right after a field was changed.
void FixPngCrc(Bytes& png, std::size_t chunkStart) {
    const std::uint32_t length = (std::uint32_t{png[chunkStart]} << 24) |
                                 (std::uint32_t{png[chunkStart + 1]} << 16) |
                                 (std::uint32_t{png[chunkStart + 2]} << 8) | png[chunkStart + 3];
    const std::size_t crcAt = chunkStart + 8 + length;
    const uLong crc = crc32(0, png.data() + chunkStart + 4, static_cast<uInt>(4 + length));
    for (int i = 0; i < 4; ++i) {
        png[crcAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
}

void PutBE32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

class BadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        inputs = temp.Path() / "inputs";
        scratch = temp.Path() / "scratch";
        fs::create_directory(inputs);
        fs::create_directory(scratch);
        platform::Host().files = &watching;
    }

    // Writes an input file the way a user's disk would hold it (not through the code's seam).
    std::string PutInput(const std::string& name, const Bytes& bytes) {
        const fs::path path = inputs / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Plays a whole package on the headless player: start-up, window creation, a few ticks and
    // destruction. True when it played without telling the user about a failure; the texts it
    // showed are in messages.
    bool PlayPackage(const Bytes& package, std::vector<std::string>& messages) {
        headless::PlayerOptions options;
        options.modulePath = PutInput("show.scr", package);
        options.scratchFolder = scratch.string() + "/";
        host.messages.clear();
        bool created = false;
        {
            headless::HeadlessPlayer player(host, options);
            created = player.Create();
            for (int tick = 0; tick < 3; ++tick) {
                player.Tick();
            }
            player.Destroy();
        }
        for (const headless::RecordedMessage& message : host.messages) {
            messages.push_back(message.text);
        }
        return created;
    }

    // Runs every variant through read (true: the input was read) and checks the outcome, the
    // places written to and what is left in the scratch folder.
    void Check(const std::string& reader, const std::vector<Variant>& variants,
               const std::function<bool(const Bytes&)>& read) {
        for (const Variant& variant : variants) {
            SCOPED_TRACE(reader + ": " + variant.name);
            watching.changed.clear();
            const bool wasRead = read(variant.input);
            if (variant.expect == Expect::Read) {
                EXPECT_TRUE(wasRead);
            } else if (variant.expect == Expect::Fails) {
                EXPECT_FALSE(wasRead);
            }
            const std::string scratchPrefix = scratch.string() + "/";
            for (const std::string& path : watching.changed) {
                EXPECT_TRUE(path.rfind(scratchPrefix, 0) == 0 || path + "/" == scratchPrefix)
                    << "written outside the scratch folder: " << path;
            }
            for (const auto& entry : fs::directory_iterator(scratch)) {
                ADD_FAILURE() << "left behind: " << entry.path();
            }
            fs::remove_all(scratch);
            fs::create_directory(scratch);
        }
    }

    testing::TempFolder temp;
    fs::path inputs;
    fs::path scratch;
    headless::HeadlessHost host;
    WatchingFileSystem watching{host.files};
};

// A show that expands and writes scratch files: a splash picture, a background picture, two
// sprites with sounds and an embedded animation as intro.
authoring::PackageContents BusyContents() {
    authoring::DocumentSpec document;
    document.backgroundType = kBackgroundPicture;
    document.backgroundPicturePath = "sea.bmp";
    document.backgroundPicture = testing::MakeBmp24(8, 6, 0x123456);
    authoring::SpriteSpec sprite;
    sprite.picturePath = "ball.bmp";
    sprite.picture = testing::MakeBmp24(4, 4, 0xABCDEF);
    sprite.vx = 5;
    sprite.collisionGroup = 1;
    sprite.collisionSoundPath = "hit.wav";
    sprite.collisionSound = TextBytes("RIFF....WAVE");
    document.sprites = {sprite, sprite};
    document.sprites[1].x = 40;
    document.sprites[1].vx = -5;
    document.introMediaPath = "intro.fli";
    document.introMedia = authoring::MakeFlicAnimation(
        4, 2, false, {{0, 0, 0}, {255, 255, 255}},
        {authoring::FlicPixels{0, 1, 0, 1, 1, 0, 1, 0}, authoring::FlicPixels(8, 1)});
    authoring::PackageContents contents;
    contents.saverName = "Busy";
    contents.splashSeconds = 1;
    contents.SideFile(authoring::SideBlock::SplashPicture) = testing::MakeBmp24(3, 3, 0x00FF00);
    contents.document = authoring::WriteDocument(document);
    return contents;
}

TEST_F(BadInputTest, EveryReaderEndsBadInputWithItsDocumentedFailureAndLeavesNothingBehind) {
    const std::string kUnreadablePackage(kPackageUnreadableMessage);
    const std::string kUnexpectedFormat = "Unexpected file format.";

    // Package header: the player reads it from its own file and tells the user when it can't.
    {
        const authoring::PackageContents contents = BusyContents();
        const Bytes valid = authoring::BuildPackage(contents);
        const std::uint32_t length = LoadLE32(valid.data());
        // The fields with the saver's name claiming 2 GiB, compressed again.
        std::array<std::uint32_t, authoring::kSideBlockCount> sizes{};
        std::array<Bytes, authoring::kSideBlockCount> blocks;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!contents.sideFiles[i].empty()) {
                blocks[i] = authoring::EncodeSideBlock(contents.sideFiles[i]);
                sizes[i] = static_cast<std::uint32_t>(blocks[i].size());
            }
        }
        Bytes fields = authoring::EncodeHeaderFields(contents, sizes);
        const Bytes longName = Replaced(fields, 4, 4, Le32(0x80000000u));
        Bytes longNamePackage = authoring::EncodeHeaderBlock(longName);
        for (const Bytes& block : blocks) {
            AppendBytes(longNamePackage, block);
        }
        AppendBytes(longNamePackage, contents.document);

        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the length", Bytes(valid.begin(), valid.begin() + 3), Expect::Fails},
            {"cut in the compressed header", Bytes(valid.begin(), valid.begin() + 4 + length / 2),
             Expect::Fails},
            {"length past the file", Replaced(valid, 0, 4, Le32(0xFFFFFFF0u)), Expect::Fails},
            {"uncompressed size of 2 GiB", Replaced(valid, 4, 4, Le32(0x7FFFFFF0u)), Expect::Fails},
            {"a string of 2 GiB", longNamePackage, Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, 4 + length)) {
            variants.push_back(std::move(changed));
        }
        Check("package header", variants, [&](const Bytes& input) {
            std::vector<std::string> messages;
            const bool played = PlayPackage(input, messages);
            for (const std::string& message : messages) {
                EXPECT_TRUE(message == kUnreadablePackage || message == kUnexpectedFormat)
                    << message;
            }
            // The header's failure is the one message, shown before anything else is read.
            if (!played && !messages.empty() && messages[0] == kUnreadablePackage) {
                EXPECT_EQ(messages.size(), 1u);
            }
            return played;
        });
    }

    // Show document: any load error is reported as an unexpected format, the show not played.
    {
        const authoring::PackageContents contents = BusyContents();
        const Bytes valid = authoring::BuildPackage(contents);
        const std::size_t documentAt = valid.size() - contents.document.size();
        // The background picture's raw block: its size word comes right before the bytes.
        const Bytes picture = testing::MakeBmp24(8, 6, 0x123456);
        const std::size_t pictureAt = Find(valid, Bytes(picture.begin(), picture.begin() + 30));
        // The background picture's path, "sea.bmp", after its one-byte length.
        const std::size_t pathAt = Find(valid, TextBytes("sea.bmp")) - 1;
        ASSERT_EQ(valid[pathAt], 7);
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
        };
        for (const std::size_t keep :
             {std::size_t{1}, contents.document.size() / 3, contents.document.size() - 1}) {
            variants.push_back({"cut after " + std::to_string(keep) + " document bytes",
                                Bytes(valid.begin(), valid.begin() + documentAt +
                                                         static_cast<std::ptrdiff_t>(keep)),
                                Expect::Fails});
        }
        variants.push_back({"a picture block of 4 GiB",
                            Replaced(valid, pictureAt - 4, 4, Le32(0xFFFFFFF0u)), Expect::Fails});
        variants.push_back(
            {"a path of 2 GiB",
             Replaced(valid, pathAt, 1, Bytes{0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}),
             Expect::Fails});
        for (Variant& changed : RandomVariants(valid, documentAt, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("show document", variants, [&](const Bytes& input) {
            std::vector<std::string> messages;
            const bool played = PlayPackage(input, messages);
            for (const std::string& message : messages) {
                EXPECT_TRUE(message == kUnexpectedFormat || message == "Failed to open document.")
                    << message;
            }
            return played;
        });
    }

    // BMP, PNG and JPEG: the decoders fail by returning no picture, and a picture they return is
    // whole at its header's size.
    const auto decodes = [&](const Bytes& input, std::uint16_t kind, int width, int height) {
        const HDIB dib = ReadPictureByKind(PutInput("picture", input), kind);
        if (!dib) {
            return false;
        }
        const auto format = DibCheckFormat(dib.View());
        EXPECT_TRUE(format.has_value());
        if (format && width > 0) {
            EXPECT_EQ(format->width, width);
            EXPECT_EQ(format->height, height);
        }
        return true;
    };
    {
        const Bytes valid = testing::MakeBmp24(5, 4, 0x204060);
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the file header", Bytes(valid.begin(), valid.begin() + 10), Expect::Fails},
            {"cut in the information header", Bytes(valid.begin(), valid.begin() + 40),
             Expect::Fails},
            // Rows that end early are kept as far as they go.
            {"cut in the rows", Bytes(valid.begin(), valid.begin() + 60), Expect::Read},
            {"width of 2^31 - 1", Replaced(valid, 18, 4, Le32(0x7FFFFFFFu)), Expect::Fails},
            {"height of 2^31 - 1", Replaced(valid, 22, 4, Le32(0x7FFFFFFFu)), Expect::Fails},
            {"not BM", Replaced(valid, 0, 2, TextBytes("MB")), Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, 54)) {
            variants.push_back(std::move(changed));
        }
        Check("BMP", variants, [&](const Bytes& input) {
            const bool whole = input == valid;
            return decodes(input, 0, whole ? 5 : 0, 4);
        });
    }
    {
        testing::PngPicture picture;
        picture.width = 6;
        picture.height = 5;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        for (int y = 0; y < 5; ++y) {
            Bytes row(18);
            for (std::size_t i = 0; i < row.size(); ++i) {
                row[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(y) * 29);
            }
            picture.rows.push_back(row);
        }
        const Bytes valid = testing::WritePng(picture);
        // IHDR starts right after the 8-byte signature; its width is the first data field.
        constexpr std::size_t kIhdr = 8;
        Bytes wide = valid;
        PutBE32(wide, kIhdr + 8, 0x7FFFFFFFu);
        FixPngCrc(wide, kIhdr);
        const std::size_t idat = Find(valid, TextBytes("IDAT")) - 4;
        Bytes longChunk = valid;
        PutBE32(longChunk, idat, 0x7FFFFFF0u);
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the signature", Bytes(valid.begin(), valid.begin() + 5), Expect::Fails},
            {"cut in IHDR", Bytes(valid.begin(), valid.begin() + 20), Expect::Fails},
            {"cut in IDAT",
             Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(idat + 12)),
             Expect::Fails},
            {"width of 2^31 - 1", wide, Expect::Fails},
            {"IDAT of 2 GiB", longChunk, Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 8, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("PNG", variants,
              [&](const Bytes& input) { return decodes(input, 2, input == valid ? 6 : 0, 5); });
    }
    {
        Bytes samples(7 * 5 * 3);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::uint8_t>(i * 11);
        }
        const Bytes valid = testing::WriteJpeg(7, 5, 3, samples, 90);
        // The frame header: FF C0, length, precision, height, width.
        const std::size_t sof = Find(valid, Bytes{0xFF, 0xC0});
        const std::size_t sos = Find(valid, Bytes{0xFF, 0xDA});
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut before the frame header",
             Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(sof)), Expect::Fails},
            {"cut in the scan header",
             Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(sos + 5)),
             Expect::Fails},
            // The library ends a file cut inside its picture data as if it were whole; the rows
            // it lacks come out grey.
            {"cut in the picture data", Bytes(valid.begin(), valid.end() - 20), Expect::Read},
            {"frame header of 65535 bytes", Replaced(valid, sof + 2, 2, Bytes{0xFF, 0xFF}),
             Expect::Fails},
            {"not a JPEG", Replaced(valid, 0, 2, Bytes{0xFF, 0x00}), Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 2, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("JPEG", variants,
              [&](const Bytes& input) { return decodes(input, 1, input == valid ? 7 : 0, 5); });
    }

    // FLI: a file that is not an animation opens without a frame; records that can't be read
    // leave the frame as it was.
    {
        const Bytes valid = authoring::MakeFlicAnimation(
            4, 3, true, {{0, 0, 0}, {200, 100, 50}},
            {authoring::FlicPixels(12, 1),
             authoring::FlicPixels{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}});
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the magic", Bytes(valid.begin(), valid.begin() + 5), Expect::Fails},
            {"cut in frame 0", Bytes(valid.begin(), valid.begin() + 140), Expect::Read},
            {"frame record of 4 GiB", Replaced(valid, 128, 4, Le32(0xFFFFFFF0u)), Expect::Read},
            {"width 0", Replaced(valid, 8, 2, Bytes{0, 0}), Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("FLI", variants, [&](const Bytes& input) {
            CFliDoc document;
            EXPECT_TRUE(document.OnOpenDocument(PutInput("clip.flc", input)));
            if (!document.m_hFrame) {
                return false;
            }
            const auto format = DibCheckFormat(document.m_hFrame.View());
            EXPECT_TRUE(format && format->width == document.m_width &&
                        format->height == document.m_height && format->bitCount == 8);
            // The clip window streams on from frame 0: every later record must decode safely.
            FliFile file(platform::Host().files->OpenRead(PutInput("clip.flc", input)));
            HDIB frame = DibCopy(document.m_hFrame);
            file.Seek(document.m_loopStart);
            bool paletteChanged = false;
            for (int i = 0; i < 4; ++i) {
                (void)document.DecodeNextFrame(file, frame, paletteChanged);
            }
            EXPECT_EQ(frame.Size(), document.m_hFrame.Size());
            return true;
        });
    }

    // SWF header: a movie whose stage can't be read is placed at 640 × 480.
    {
        // "FWS", version 6, a length, and the rectangle 0..11000 × 0..8000 twips in 15-bit fields:
        // 01111 000000000000000 010101011111000 000000000000000 001111101000000, padded.
        const Bytes valid = {'F',  'W',  'S',  6,    0x40, 0,    0,    0,    0x78, 0x00,
                             0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x0C, 0x01, 0x00};
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the signature", Bytes(valid.begin(), valid.begin() + 2), Expect::Fails},
            {"cut in the rectangle", Bytes(valid.begin(), valid.begin() + 12), Expect::Fails},
            // The file's own length is never trusted, so a wrong one changes nothing.
            {"file length of 4 GiB", Replaced(valid, 4, 4, Le32(0xFFFFFFFFu)), Expect::Read},
            {"fields of 31 bits and no room for them", Replaced(valid, 8, 1, Bytes{0xF8}),
             Expect::Fails},
            {"compressed", Replaced(valid, 0, 1, TextBytes("C")), Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("SWF header", variants, [&](const Bytes& input) {
            const SwfStageSize stage = ReadSwfStageSizeFromFile(PutInput("movie.swf", input));
            if (input == valid) {
                EXPECT_EQ(stage, (SwfStageSize{550, 400}));
            }
            EXPECT_GE(stage.width, 10);
            EXPECT_GE(stage.height, 10);
            return stage != SwfStageSize{};
        });
    }

    // Feed: a text that is not RSS, or has no channel title, adds nothing.
    const std::string feed = testing::RssFeedText(
        "Harbour news", {FeedItemSpec{"Boats", "http://example.org/1", "Many boats.", ""},
                         FeedItemSpec{"Gulls", "http://example.org/2", "Loud gulls.", ""}});
    const auto parses = [](const std::string& bytes) {
        CRssChannel channel;
        const bool parsed = channel.Parse(
            DecodeFeedText(bytes, platform::Host().textConverter.get(), "windows-1252"));
        EXPECT_EQ(parsed, channel.GetCount() > 0);
        return parsed;
    };
    {
        const Bytes valid = TextBytes(feed);
        const std::size_t title = Find(valid, TextBytes("Harbour"));
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the channel title",
             Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(title + 3)),
             Expect::Fails},
            // A feed cut short still gives the items that are whole.
            {"cut after the first item",
             Bytes(valid.begin(),
                   valid.begin() + static_cast<std::ptrdiff_t>(Find(valid, TextBytes("Gulls")))),
             Expect::Read},
            // A title far longer than any screen: read, the news box cuts what it shows.
            {"a channel title of 1 MiB",
             Replaced(valid, title, 7, Bytes(std::size_t{1} << 20, 'x')), Expect::Read},
            {"not RSS", TextBytes("<html><body>Moved</body></html>"), Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("feed", variants, [&](const Bytes& input) {
            return parses(DownloadFeed(PutInput("news.xml", input), CurrentFeedServices()));
        });
    }

    // HTTP reply: whatever the server sends is the feed text, up to 8 MiB; a reply without a
    // feed in it adds nothing.
    {
        const Bytes valid = TextBytes("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n"
                                      "Content-Length: " +
                                      std::to_string(feed.size()) + "\r\n\r\n" + feed);
        const std::size_t lengthAt = Find(valid, TextBytes("Content-Length: ")) + 16;
        const std::size_t body = Find(valid, TextBytes("<?xml"));
        const std::size_t title = Find(valid, TextBytes("Harbour"));
        Bytes huge = valid;
        huge.resize(std::size_t{9} << 20, ' ');
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in the headers", Bytes(valid.begin(), valid.begin() + 20), Expect::Fails},
            {"cut in the channel title",
             Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(title + 2)),
             Expect::Fails},
            // The length the server claims is not what ends the text: the closed connection is.
            {"a claimed length of 4 GiB",
             Replaced(valid, lengthAt, std::to_string(feed.size()).size(), TextBytes("4294967295")),
             Expect::Read},
            {"9 MiB", huge, Expect::Read},
            // A zero byte is skipped; what follows it is still read.
            {"a zero byte before the feed", Replaced(valid, body, 1, Bytes{0}), Expect::Read},
        };
        for (Variant& changed : RandomVariants(valid, 0, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("HTTP reply", variants, [&](const Bytes& input) {
            testing::LocalTcpServer server({std::string(input.begin(), input.end())});
            testing::RedirectingSockets sockets(server.Port());
            const std::string text =
                HttpGet(&sockets, platform::InternetProxy{}, "example.org", "news.xml");
            EXPECT_LE(text.size(), std::size_t{8} << 20);
            return parses(text);
        });
    }

    // Show description: every problem is an error with its place; no show comes back.
    {
        PutInput("ball.bmp", testing::MakeBmp24(2, 2, 0xFF0000));
        const std::string description = R"([saver]
name = "Harbour"
splash_seconds = 3

[document.background]
type = "gradient"

[[sprite]]
picture = "ball.bmp"
opacity = 80
phases = 2
velocity = [3, -2]
)";
        const Bytes valid = TextBytes(description);
        const std::size_t opacity = Find(valid, TextBytes("80"));
        std::vector<Variant> variants = {
            {"valid", valid, Expect::Read},
            {"cut in a string",
             Bytes(valid.begin(),
                   valid.begin() + static_cast<std::ptrdiff_t>(Find(valid, TextBytes("Harb")) + 2)),
             Expect::Fails},
            {"cut in a table name",
             Bytes(valid.begin(),
                   valid.begin() + static_cast<std::ptrdiff_t>(Find(valid, TextBytes("[[sp")) + 4)),
             Expect::Fails},
            {"an opacity of 2^64", Replaced(valid, opacity, 2, TextBytes("18446744073709551616")),
             Expect::Fails},
            {"phases of 2^32",
             Replaced(valid, Find(valid, TextBytes("2\n")), 1, TextBytes("4294967296")),
             Expect::Fails},
        };
        for (Variant& changed : RandomVariants(valid, 0, valid.size())) {
            variants.push_back(std::move(changed));
        }
        Check("show description", variants, [&](const Bytes& input) {
            const authoring::ShowDescriptionResult result = authoring::ParseShowDescription(
                std::string_view(reinterpret_cast<const char*>(input.data()), input.size()),
                (inputs / "show.toml").string());
            EXPECT_NE(result.show.has_value(), !result.errors.empty());
            for (const authoring::ShowDescriptionError& error : result.errors) {
                EXPECT_FALSE(error.message.empty());
            }
            return result.show.has_value();
        });
    }
}

} // namespace
} // namespace showsaver
