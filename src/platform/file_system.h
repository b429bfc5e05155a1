#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace showsaver::platform {

enum class PathKind { Missing, File, Folder };

// A file opened for reading. Other processes may read and write it meanwhile.
class IReadableFile {
public:
    virtual ~IReadableFile() = default;
    // Size in bytes at the time the file was opened.
    [[nodiscard]] virtual std::uint64_t Size() const = 0;
    // Reads up to count bytes at offset into dst; returns the number read (short at the end).
    [[nodiscard]] virtual std::size_t ReadAt(std::uint64_t offset, void* dst,
                                             std::size_t count) = 0;
};

// A new file written piece by piece; it is closed when the object goes.
class IWritableFile {
public:
    virtual ~IWritableFile() = default;
    // Appends the bytes; false when not all of them could be written.
    [[nodiscard]] virtual bool Write(ByteView bytes) = 0;
};

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Files and folders as the core sees them. Paths are the host's native texts, built with
// Separator(); the core never interprets a drive letter or a root.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // The folder separator of this host ('\\' on Windows, '/' elsewhere).
    [[nodiscard]] virtual char Separator() const = 0;
    [[nodiscard]] virtual PathKind Kind(const std::string& path) = 0;
    // Opens an existing file for reading; null when it can't be opened.
    [[nodiscard]] virtual std::unique_ptr<IReadableFile> OpenRead(const std::string& path) = 0;
    // Creates a new file holding bytes. Fails, touching nothing, when the name exists (also as a
    // link); a partly written file is removed again.
    [[nodiscard]] virtual bool WriteNewFile(const std::string& path, ByteView bytes) = 0;
    // Creates a new file to be written piece by piece. Fails (null), touching nothing, when the
    // name exists (also as a link). A file left partly written stays as it is. Hosts that can't
    // write in pieces keep this default.
    [[nodiscard]] virtual std::unique_ptr<IWritableFile> CreateNewFile(const std::string&) {
        return nullptr;
    }
    // Deletes a file (never a folder) after clearing its read-only attribute.
    [[nodiscard]] virtual bool DeleteFile(const std::string& path) = 0;
    // Creates one folder level, readable by the user alone where the system has permissions.
    [[nodiscard]] virtual bool CreateFolder(const std::string& path) = 0;
    // The entries of a folder, without "." and "..". Empty when it can't be read.
    [[nodiscard]] virtual std::vector<FolderEntry> ListFolder(const std::string& folder) = 0;
};

} // namespace showsaver::platform
