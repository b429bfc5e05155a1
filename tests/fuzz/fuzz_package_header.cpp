// Arbitrary bytes as the module file: the header reader, the block expansion of every mode and
// the side-block inflation must neither crash nor read out of range.
#include "authoring/package_writer.h"
#include "core/base/memory_file.h"
#include "core/package/package_header.h"
#include "core/saver/extracted_files.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>

namespace {

using namespace showsaver;

constexpr const char* kModulePath = "/fuzz/module.scr";
constexpr const char* kScratchFolder = "/fuzz/scratch/";

// Files in memory: the module file is the input, everything written stays in a map.
class MemoryFileSystem final : public platform::IFileSystem {
public:
    ByteView module;
    std::map<std::string, Bytes> written;

    [[nodiscard]] char Separator() const override { return '/'; }
    [[nodiscard]] platform::PathKind Kind(const std::string& path) override {
        if (path == kModulePath || written.count(path) != 0) {
            return platform::PathKind::File;
        }
        return platform::PathKind::Missing;
    }
    [[nodiscard]] std::unique_ptr<platform::IReadableFile>
    OpenRead(const std::string& path) override {
        if (path == kModulePath) {
            return std::make_unique<MemoryFile>(module);
        }
        const auto it = written.find(path);
        return it != written.end() ? std::make_unique<MemoryFile>(it->second) : nullptr;
    }
    [[nodiscard]] bool WriteNewFile(const std::string& path, ByteView bytes) override {
        return written.emplace(path, Bytes(bytes.begin(), bytes.end())).second;
    }
    [[nodiscard]] bool DeleteFile(const std::string& path) override {
        return written.erase(path) != 0;
    }
    [[nodiscard]] bool CreateFolder(const std::string&) override { return true; }
    [[nodiscard]] std::vector<platform::FolderEntry> ListFolder(const std::string&) override {
        return {};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static headless::HeadlessHost host;
    static MemoryFileSystem files;
    static bool installed = [] {
        host.modulePath = kModulePath;
        host.resources[{"JPEG", "PREVIEWPIC"}] = Bytes{0xFF, 0xD8, 0xFF};
        platform::Host().files = &files;
        TheScratchState().scratchFolder = kScratchFolder;
        SetPictureFileDecoder([](const std::string& path, std::uint16_t) {
            // Reading the expanded file back proves it was written whole.
            return files.written.count(path) != 0 ? HDIB(files.written[path]) : HDIB();
        });
        return true;
    }();
    static_cast<void>(installed);

    const ByteView input(data, size);
    // With the top bit of the first byte the rest of the input is the inflated header: the
    // target compresses it itself, so mutations reach the field parser instead of dying in the
    // stream's checksum. The rest of the original input then follows as the side blocks.
    Bytes built;
    if (size > 3 && (data[0] & 0x80) != 0) {
        // Bytes 1 and 2 give the length of the fields that follow them.
        const std::size_t fields = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
        built.assign(data[0] & 0x0F, 0);
        AppendBytes(built, authoring::EncodeHeaderBlock(input.subspan(3, fields)));
        AppendBytes(built, input.subspan(3 + fields));
        files.module = built;
    } else {
        files.module = input;
    }
    files.written.clear();
    // The first byte picks the offset and the mode, so every case is reached from one corpus.
    const std::uint8_t selector = size > 0 ? data[0] : 0;
    host.packageOffset = selector & 0x0F;
    TheApp().settingsMode = (selector & 0x30) == 0x10;
    TheApp().previewMode = (selector & 0x30) == 0x20;
    ThePreferences().muteSound = (selector & 0x40) != 0;

    FreePackageHeader();
    if (ReadPackageHeader()) {
        static_cast<void>(DocumentOffset());
        ExtractPackageBlocks();
    }
    FreePackageHeader();

    // The same bytes as one side block.
    files.written.clear();
    static_cast<void>(ExpandBlockToFile(input, std::string(kScratchFolder) + "block.bin"));
    return 0;
}
