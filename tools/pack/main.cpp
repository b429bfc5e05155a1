/*
 * Command-line entry for the package tool. It defines the inspect, write, build, rehost, unpack
 * and sample subcommands with CLI11, requires exactly one of them, and dispatches to the matching
 * function. Every option binds to a local declared before parsing. The write subcommand has no
 * branch of its own: it is the only case left after the other five, so the code that follows the
 * dispatch handles it. That code copies the flags into PackageContents and loads each given
 * picture, taking its kind from the extension. It then loads the music library and the document
 * and writes the package. SampleBitmap and SampleContents build a fixed small package.
 */
#include "authoring/package_writer.h"
#include "authoring/show_description.h"
#include "core/package/zlib_block.h"
#include "pack_commands.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace showsaver::pack {

namespace {

using authoring::PackageContents;
using authoring::SideBlock;

// Reads a file that goes into the package; prints a reason and returns nothing when it can't.
std::optional<Bytes> LoadInput(const std::string& path, const char* what) {
    // Prints its own reason in each case, so a caller only has to return 1 on nothing.
    std::optional<Bytes> bytes = authoring::ReadFileBytes(path);
    if (!bytes) {
        std::cerr << "error: can't read the " << what << " " << path << "\n";
        return std::nullopt;
    }
    // The player refuses to inflate anything bigger, so such a package could never play.
    if (bytes->size() > kMaxInflatedSize) {
        std::cerr << "error: the " << what << " " << path << " is larger than " << kMaxInflatedSize
                  << " bytes\n";
        return std::nullopt;
    }
    return bytes;
}

// Both the sample and write subcommands end here. Any write failure becomes exit code 1.
int WritePackage(const PackageContents& source, const std::string& out) {
    if (!authoring::WriteBytesToFile(out, authoring::BuildPackage(source))) {
        std::cerr << "error: can't write " << out << "\n";
        return 1;
    }
    return 0;
}

// A tiny 4 x 4 24-bit bitmap with a colour ramp, so the sample has a real picture block.
Bytes SampleBitmap() {
    // The BMP layout is a 14-byte file header plus a 40-byte info header before the pixels. Rows
    // are 4 x 3 = 12 bytes, so the file is 54 + 48 = 102 bytes.
    constexpr std::uint32_t kSide = 4;
    constexpr std::uint32_t kRowBytes = kSide * 3; // already a multiple of four
    constexpr std::uint32_t kPixelOffset = 14 + 40;
    Bytes out;
    AppendBytes(out, AsBytes("BM"));
    // The whole file size, 102, is followed by the reserved field and then the pixel offset, 54.
    AppendLE32(out, kPixelOffset + kRowBytes * kSide);
    AppendLE32(out, 0);
    AppendLE32(out, kPixelOffset);
    // The info header's own size comes first, then the width and the height.
    AppendLE32(out, 40);
    AppendLE32(out, kSide);
    // A positive height marks bottom-up rows, so the first row written (y = 0) is the bottom row.
    AppendLE32(out, kSide);
    AppendLE16(out, 1);  // planes
    AppendLE16(out, 24); // bits per pixel
    AppendLE32(out, 0);  // no compression
    AppendLE32(out, kRowBytes * kSide);
    AppendLE32(out, 2835); // 72 dots per inch
    AppendLE32(out, 2835);
    // The colours-used and important-colours counts are zero, which is right for a 24-bit picture
    // with no palette.
    AppendLE32(out, 0);
    AppendLE32(out, 0);
    // Pixels are stored blue, green, red. The pixel at x = 1, y = 2 gets blue 128, green 64 and
    // red 191, and every value stays within a byte because x and y are at most 3.
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            out.push_back(static_cast<std::uint8_t>(64 * y));       // blue
            out.push_back(static_cast<std::uint8_t>(64 * x));       // green
            out.push_back(static_cast<std::uint8_t>(255 - 64 * x)); // red
        }
    }
    return out;
}

PackageContents SampleContents() {
    PackageContents source;
    source.saverName = "Sample Lagoon";
    source.companyName = "Example Studio";
    source.ownerNotice = "(c) Example Studio|sample build";
    // The link follows the form given in the --link help: an address, '|', then '*' and
    // ';'-separated feeds.
    source.webLink = "https://example.org/lagoon|*https://example.org/news.rss;"
                     "https://example.org/blog.rss";
    source.descriptionText =
        "Waves over a quiet lagoon.\r\n#ifgerman\r\nWellen ueber einer stillen "
        "Lagune.\r\n#endif\r\n{ScrName} by {CompanyName}";
    source.splashSeconds = 3;
    // Kind 0 matches the BMP bytes below, the same kind the inspector hands to its bmp reader.
    source.dialogPictureKind = 0;
    source.SideFile(SideBlock::DialogPicture) = SampleBitmap();
    return source;
}

} // namespace

} // namespace showsaver::pack

int main(int argc, char** argv) {
    using namespace showsaver;
    using namespace showsaver::pack;

    CLI::App app{"showsaver-pack: builds, inspects and takes apart showsaver packages"};
    app.require_subcommand(1);

    std::string inspectPath;
    // The offset is left empty unless --offset is given, which lets inspect search for the package
    // itself.
    std::optional<std::uint64_t> inspectOffset;
    CLI::App* inspect = app.add_subcommand("inspect", "Print a package's header and blocks");
    inspect->add_option("FILE", inspectPath, "Package or player file")->required();
    inspect->add_option("--offset", inspectOffset,
                        "Byte offset of the package in the file (default: found as the player "
                        "finds it)");

    authoring::PackageContents source;
    std::string writeOut;
    // Kept as separate locals because the flags are turned into 1 or 0 and copied into source only
    // after parsing.
    std::uint16_t splashSeconds = 0;
    bool noSplash = false;
    bool fixedPreview = false;
    std::string musicPath, dialogPath, splashPath, previewPath, documentPath;
    CLI::App* write = app.add_subcommand("write", "Write a package from header fields and files");
    write->add_option("-o,--output", writeOut, "Package file to write")->required();
    write->add_option("--name", source.saverName, "The screen saver's name");
    write->add_option("--company", source.companyName, "The author's company name");
    write->add_option("--notice", source.ownerNotice, "The author's notice line");
    write->add_option("--link", source.webLink,
                      "Web address, optionally followed by '|', '*' and ';'-separated feeds");
    write->add_option("--description", source.descriptionText, "Description for the settings");
    write->add_option("--splash-seconds", splashSeconds, "Length of the splash phase");
    write->add_flag("--no-splash", noSplash, "Start without a splash phase");
    write->add_flag("--fixed-preview", fixedPreview, "Show a still picture as preview");
    write->add_option("--music-library", musicPath, "Module-music library file");
    write->add_option("--dialog-picture", dialogPath, "Settings dialog picture (bmp/jpg/png)");
    write->add_option("--splash-picture", splashPath, "Splash picture (bmp/jpg/png)");
    write->add_option("--preview-picture", previewPath, "Fixed preview picture (bmp/jpg/png)");
    write->add_option("--document", documentPath, "Archive-encoded show document");

    std::string buildShow, buildOut, buildPlayer, buildMusicLibrary;
    CLI::App* build = app.add_subcommand("build", "Build a package from a show description");
    build->add_option("SHOW", buildShow, "Show description (.toml)")->required();
    build->add_option("-o,--output", buildOut, "Package (or finished player) file to write")
        ->required();
    build->add_option("--player", buildPlayer,
                      "Windows player to append the package to (at the offset in its slot)");
    build->add_option("--music-library", buildMusicLibrary,
                      "Module-music library to carry for a show with module music (default: "
                      "the one built with the player)");

    std::string rehostIn, rehostOut, rehostPlayer;
    std::optional<std::uint64_t> rehostOffset;
    CLI::App* rehost =
        app.add_subcommand("rehost", "Move a screen saver's package onto another player build");
    rehost->add_option("IN", rehostIn, "Screen saver (or bare package) holding the package")
        ->required();
    rehost->add_option("-o,--output", rehostOut, "Screen saver file to write")->required();
    rehost->add_option("--player", rehostPlayer, "Windows player to put the package on")
        ->required();
    rehost->add_option("--offset", rehostOffset,
                       "Byte offset of the package in IN (default: behind its sections)");

    std::string unpackIn, unpackOut;
    std::optional<std::uint64_t> unpackOffset;
    bool unpackForce = false;
    std::string unpackEncoding;
    CLI::App* unpack = app.add_subcommand(
        "unpack", "Take a package or screen saver apart into show.toml and its files");
    unpack->add_option("IN", unpackIn, "Screen saver or bare package")->required();
    unpack->add_option("-o,--output", unpackOut, "Folder to write show.toml and assets/ into")
        ->required();
    unpack->add_option("--offset", unpackOffset,
                       "Byte offset of the package in IN (default: found as the player finds it)");
    unpack->add_flag("--force", unpackForce, "Write into a folder that is not empty");
    unpack->add_option("--text-encoding", unpackEncoding,
                       "Code page of the package's texts when they are not UTF-8 (default "
                       "windows-1252), such as windows-1251 or shift_jis");

    std::string sampleOut;
    CLI::App* sample = app.add_subcommand("sample", "Write a small built-in sample package");
    sample->add_option("-o,--output", sampleOut, "Package file to write")->required();

    // Returns from main with CLI11's exit code on a parse error or --help.
    CLI11_PARSE(app, argc, argv);

    if (inspect->parsed()) {
        return InspectPackage(inspectPath, inspectOffset);
    }
    if (build->parsed()) {
        return BuildShow(buildShow, buildOut, buildPlayer, buildMusicLibrary);
    }
    if (rehost->parsed()) {
        return RehostPackage(rehostIn, rehostOut, rehostPlayer, rehostOffset);
    }
    if (unpack->parsed()) {
        return UnpackPackage(unpackIn, unpackOut, unpackOffset, unpackForce, unpackEncoding);
    }
    if (sample->parsed()) {
        return WritePackage(SampleContents(), sampleOut);
    }

    // Only the write subcommand reaches this point.
    source.splashSeconds = splashSeconds;
    source.noSplash = noSplash ? 1 : 0;
    source.useFixedPreview = fixedPreview ? 1 : 0;
    struct Picture {
        const std::string& path;
        SideBlock block;
        // The reference points into source, so assigning picture.kind sets that picture's kind in
        // the header.
        std::uint16_t& kind;
        const char* what;
    };
    const Picture pictures[] = {
        {dialogPath, SideBlock::DialogPicture, source.dialogPictureKind, "dialog picture"},
        {splashPath, SideBlock::SplashPicture, source.splashPictureKind, "splash picture"},
        {previewPath, SideBlock::PreviewPicture, source.previewPictureKind, "preview picture"},
    };
    for (const Picture& picture : pictures) {
        // An unset picture keeps an empty block and its default kind.
        if (picture.path.empty()) {
            continue;
        }
        // The extension is checked before the file is read, so a wrong extension fails without any
        // read.
        const std::optional<std::uint16_t> kind = authoring::PictureKindOfPath(picture.path);
        if (!kind) {
            std::cerr << "error: the " << picture.what << " " << picture.path
                      << " is not a .bmp, .jpg, .jpeg or .png file\n";
            return 1;
        }
        std::optional<Bytes> bytes = LoadInput(picture.path, picture.what);
        if (!bytes) {
            return 1;
        }
        picture.kind = *kind;
        source.SideFile(picture.block) = std::move(*bytes);
    }
    if (!musicPath.empty()) {
        std::optional<Bytes> bytes = LoadInput(musicPath, "music library");
        if (!bytes) {
            return 1;
        }
        source.SideFile(SideBlock::MusicLibrary) = std::move(*bytes);
    }
    if (!documentPath.empty()) {
        // Read directly rather than through LoadInput, so the document gets no size check here.
        std::optional<Bytes> bytes = authoring::ReadFileBytes(documentPath);
        if (!bytes) {
            std::cerr << "error: can't read the document " << documentPath << "\n";
            return 1;
        }
        source.document = std::move(*bytes);
    }
    return WritePackage(source, writeOut);
}
