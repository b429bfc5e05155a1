/*
 * The POSIX side of the platform file system: paths use '/', and the create calls refuse any name
 * already taken.
 */
#pragma once

#include "platform/file_system.h"

namespace showsaver::posix {

// Files through POSIX calls. New files are created with O_EXCL | O_NOFOLLOW, folders 0700.
class PosixFileSystem final : public platform::IFileSystem {
public:
    [[nodiscard]] char Separator() const override { return '/'; }
    [[nodiscard]] platform::PathKind Kind(const std::string& path) override;
    [[nodiscard]] std::unique_ptr<platform::IReadableFile>
    OpenRead(const std::string& path) override;
    [[nodiscard]] bool WriteNewFile(const std::string& path, ByteView bytes) override;
    [[nodiscard]] std::unique_ptr<platform::IWritableFile>
    CreateNewFile(const std::string& path) override;
    // Removes only what Kind reports as a file, so folders are refused and a link is removed
    // itself.
    [[nodiscard]] bool DeleteFile(const std::string& path) override;
    [[nodiscard]] bool CreateFolder(const std::string& path) override;
    [[nodiscard]] std::vector<platform::FolderEntry> ListFolder(const std::string& folder) override;
};

} // namespace showsaver::posix
