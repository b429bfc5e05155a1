#include "core/storage/scratch_files.h"

#include "core/base/text.h"
#include "platform/services.h"

#include <cctype>
#include <cstdio>

namespace showsaver {

namespace {

constexpr int kLastScratchCounter = 9999;
constexpr std::size_t kMaxExtensionLength = 8;

platform::IFileSystem& Files() {
    return *platform::Host().files;
}

char Separator() {
    return Files().Separator();
}

std::string WithSeparator(std::string path) {
    if (!path.empty() && path.back() != Separator()) {
        path += Separator();
    }
    return path;
}

// Creates every missing level of a folder path, outermost first. A level that exists as a
// folder is accepted; one that exists as a file ends the attempt.
bool CreateFolderLevels(const std::string& folder) {
    const char sep = Separator();
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != sep) {
            continue;
        }
        const std::string level = folder.substr(0, i);
        // The empty root of "/x" and a drive such as "C:" are never created.
        if (level.empty() || level.back() == ':') {
            continue;
        }
        switch (Files().Kind(level)) {
        case platform::PathKind::Folder:
            break;
        case platform::PathKind::File:
            return false;
        case platform::PathKind::Missing:
            if (!Files().CreateFolder(level) && Files().Kind(level) != platform::PathKind::Folder) {
                return false;
            }
            break;
        }
    }
    return true;
}

// A candidate passes when its folders can be made and a scratch file comes and goes there.
bool PassesWriteTest(const std::string& folder) {
    if (!CreateFolderLevels(folder)) {
        return false;
    }
    const std::optional<std::string> probe = CreateScratchFile(folder);
    if (!probe || Files().Kind(*probe) != platform::PathKind::File) {
        return false;
    }
    DeleteFileIfPresent(*probe);
    return Files().Kind(*probe) == platform::PathKind::Missing;
}

} // namespace

ScratchState& TheScratchState() {
    static ScratchState state;
    return state;
}

bool FindScratchFolder() {
    for (const platform::ScratchCandidate& candidate :
         platform::Host().folders->ScratchCandidates()) {
        if (candidate.path.empty()) {
            continue;
        }
        std::string folder = WithSeparator(candidate.path);
        if (candidate.companySubfolder) {
            folder += kCompanyFolder;
            folder += Separator();
        }
        if (PassesWriteTest(folder)) {
            TheScratchState().scratchFolder = folder;
            return true;
        }
    }
    return false;
}

void UseFallbackScratchFolder() {
    const std::string folder = WithSeparator(platform::Host().folders->FallbackScratchFolder());
    if (!folder.empty()) {
        // Created without a test: later writes fail one by one when it can't be used.
        (void)CreateFolderLevels(folder);
    }
    TheScratchState().scratchFolder = folder;
}

std::string SafeExtension(std::string_view extension) {
    if (extension.empty() || extension.size() > kMaxExtensionLength) {
        return "bin";
    }
    for (const char c : extension) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || !std::isalnum(u)) {
            return "bin";
        }
    }
    return ToLowerAscii(extension);
}

std::string MakeScratchName(std::string_view extension, std::string_view folder,
                            std::string_view prefix) {
    std::string base = folder.empty() ? ScratchFolder() : std::string(folder);
    if (base.empty()) {
        // No scratch folder was found: never fall back to the current or the root folder.
        return {};
    }
    base = WithSeparator(std::move(base));
    base += prefix.empty() ? kScratchPrefix : prefix;
    const std::string ext = SafeExtension(extension);
    for (int n = 1; n <= kLastScratchCounter; ++n) {
        char counter[8];
        std::snprintf(counter, sizeof counter, "%04d", n);
        std::string name = base + counter + "." + ext;
        if (Files().Kind(name) != platform::PathKind::File) {
            return name;
        }
    }
    return {};
}

std::optional<std::string> CreateScratchFile(std::string_view folder, std::string_view prefix) {
    std::string name = MakeScratchName("tmp", folder, prefix);
    // Created exclusively: a file that appeared after the name was chosen is never truncated.
    if (name.empty() || !Files().WriteNewFile(name, {})) {
        return std::nullopt;
    }
    return name;
}

std::string WriteBlockToScratchFile(ByteView block, std::string_view extension) {
    const std::optional<std::string> reserved = CreateScratchFile();
    if (!reserved || reserved->size() < 3) {
        return {};
    }
    DeleteFileIfPresent(*reserved);
    // The reserved name ends in "tmp"; the block's own extension takes its place.
    std::string path = reserved->substr(0, reserved->size() - 3) + SafeExtension(extension);
    if (!Files().WriteNewFile(path, block)) {
        return {};
    }
    return path;
}

std::optional<std::string> WriteResourceToScratchFile(std::string_view type,
                                                      std::string_view name) {
    const std::optional<Bytes> resource = platform::Host().module->FindResource(type, name);
    if (!resource) {
        return std::nullopt;
    }
    std::optional<std::string> path = CreateScratchFile();
    if (!path) {
        return std::nullopt;
    }
    // The reserved empty file is replaced by a new one holding the bytes, again exclusively.
    DeleteFileIfPresent(*path);
    if (!Files().WriteNewFile(*path, *resource)) {
        return std::nullopt;
    }
    return path;
}

void DeleteScratchFiles() {
    const std::string& folder = ScratchFolder();
    if (folder.empty()) {
        return;
    }
    for (const platform::FolderEntry& entry : Files().ListFolder(folder)) {
        if (entry.isFolder || entry.name.empty() || entry.name.front() == '.' ||
            !StartsWithNoCase(entry.name, kScratchPrefix)) {
            continue;
        }
        if (!Files().DeleteFile(folder + entry.name)) {
            return;
        }
    }
}

void DeleteFileIfPresent(const std::string& path) {
    if (!path.empty() && Files().Kind(path) == platform::PathKind::File) {
        (void)Files().DeleteFile(path);
    }
}

} // namespace showsaver
