/*
 * Gives the host's file-system operations through the Win32 ANSI calls: classifying a path,
 * opening a disk file for reads at any offset, creating files that must not exist yet, deleting
 * files and listing or creating folders. Opened files are wrapped in objects that own the handle
 * and close it when destroyed, so callers only hold the returned pointer. Writes from both
 * WriteNewFile and the writable file go through WriteAll, which loops in bounded chunks.
 */
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

namespace showsaver::win32 {

namespace {

class Win32ReadableFile final : public platform::IReadableFile {
public:
    Win32ReadableFile(HANDLE file, std::uint64_t size) : m_file(file), m_size(size) {}
    ~Win32ReadableFile() override { CloseHandle(m_file); }
    Win32ReadableFile(const Win32ReadableFile&) = delete;
    Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;

    [[nodiscard]] std::uint64_t Size() const override { return m_size; }

    // Each pass reads at an explicit offset through OVERLAPPED, so no shared file pointer is used.
    // The result can be short: fewer than count bytes means a read failed or the end of the file
    // was reached.
    [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(dst);
        std::size_t done = 0;
        while (done < count) {
            OVERLAPPED at{};
            const std::uint64_t position = offset + done;
            // The 64-bit position is split into two DWORDs; for example, 0x100000010 gives Offset
            // 0x10 and OffsetHigh 1.
            at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            // ReadFile takes at most a DWORD's worth at a time.
            const std::size_t chunk = std::min<std::size_t>(count - done, 0x40000000u);
            DWORD got = 0;
            // A zero-byte read means end of file; stopping there keeps a read past the end from
            // looping forever.
            if (!ReadFile(m_file, out + done, static_cast<DWORD>(chunk), &got, &at) || got == 0) {
                break;
            }
            done += got;
        }
        return done;
    }

private:
    HANDLE m_file;
    std::uint64_t m_size;
};

} // namespace

// Any failure of the attribute query, whether the path is absent or cannot be reached, counts as
// Missing.
platform::PathKind Win32FileSystem::Kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return platform::PathKind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? platform::PathKind::Folder
                                                        : platform::PathKind::File;
}

std::unique_ptr<platform::IReadableFile> Win32FileSystem::OpenRead(const std::string& path) {
    // Other processes may read, write and even delete the file while the player reads it; the
    // player's own executable is open this way while it runs.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    LARGE_INTEGER size{};
    // Pipes, consoles and other devices are refused, so Size always comes from a real file length;
    // the handle is closed before returning null.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<Win32ReadableFile>(file, static_cast<std::uint64_t>(size.QuadPart));
}

namespace {

// Writes every byte to the open file; false when the system stops taking them.
[[nodiscard]] bool WriteAll(HANDLE file, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each call is capped at 1 GiB so the count fits a DWORD; a 3 GiB buffer takes at least
        // three calls, and more if a call writes fewer bytes.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 0x40000000u);
        DWORD written = 0;
        // A call that writes nothing is treated as failure rather than retried, which keeps the
        // loop from spinning.
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(chunk), &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// A new file written piece by piece, closed with the object.
class Win32WritableFile final : public platform::IWritableFile {
public:
    explicit Win32WritableFile(HANDLE file) : m_file(file) {}
    ~Win32WritableFile() override { CloseHandle(m_file); }
    Win32WritableFile(const Win32WritableFile&) = delete;
    Win32WritableFile& operator=(const Win32WritableFile&) = delete;

    [[nodiscard]] bool Write(ByteView bytes) override { return WriteAll(m_file, bytes); }

private:
    HANDLE m_file;
};

} // namespace

// Share mode 0 keeps other opens out while the object holds the file; null when the name already
// exists.
std::unique_ptr<platform::IWritableFile> Win32FileSystem::CreateNewFile(const std::string& path) {
    // CREATE_NEW, as for WriteNewFile: an existing name is never written through.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<Win32WritableFile>(file);
}

bool Win32FileSystem::WriteNewFile(const std::string& path, ByteView bytes) {
    // CREATE_NEW fails on any existing name, so a file planted under a scratch name is never
    // written through.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = WriteAll(file, bytes);
    CloseHandle(file);
    // A partly written file is removed, so a failed write leaves no file under that name.
    if (!ok) {
        (void)DeleteFileA(path.c_str());
    }
    return ok;
}

// Folders and missing paths are refused. Attributes are reset first because DeleteFileA fails on
// read-only files.
bool Win32FileSystem::DeleteFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0;
}

// Creates one level only; it fails if the name exists or the parent folder is missing.
bool Win32FileSystem::CreateFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::vector<platform::FolderEntry> Win32FileSystem::ListFolder(const std::string& folder) {
    std::vector<platform::FolderEntry> entries;
    std::string pattern = folder;
    // For example, "C:\pics" becomes "C:\pics\*", while "C:\pics\" only gains the "*". An empty
    // folder string gives "*", which searches the current directory.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') {
        pattern += '\\';
    }
    pattern += '*';
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    // A failed search gives an empty list, the same result as an empty folder.
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        const std::string name = found.cFileName;
        // In a do-while, continue jumps to the loop condition, so FindNextFileA still advances
        // past the skipped entry.
        if (name == "." || name == "..") {
            continue;
        }
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

} // namespace showsaver::win32
