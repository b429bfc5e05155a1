/*
 * Puts the platform file interfaces on POSIX descriptors: opening or creating a path yields an
 * object that owns the descriptor and closes it when destroyed. Reads use pread at explicit
 * offsets, so one open file serves reads anywhere without a shared file position. Writes go
 * through WriteAll until every byte is out. New files are made only where no entry exists yet.
 * Kind, DeleteFile and ListFolder judge entries by lstat, so a symbolic link is seen as a file and
 * never followed.
 */
#include "hosts/posix/posix_file_system.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace showsaver::posix {

namespace {

class PosixReadableFile final : public platform::IReadableFile {
public:
    PosixReadableFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    ~PosixReadableFile() override { ::close(m_fd); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    [[nodiscard]] std::uint64_t Size() const override { return m_size; }

    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A return
    // of 0 (end of file) or an error ends it early: 100 bytes asked at offset 950 of a 1000-byte
    // file give 50.
    [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(dst);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n =
                ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    int m_fd;
    // Taken by fstat when the file was opened; it is not updated if the file changes later.
    std::uint64_t m_size;
};

// Writes every byte, going on after interrupted or short writes.
[[nodiscard]] bool WriteAll(int fd, ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 with bytes still left counts as failure, so the loop cannot spin
        // forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file for the user alone that must not exist yet, not even as a link.
[[nodiscard]] int CreateExclusive(const std::string& path) {
    // O_EXCL with O_CREAT fails when anything at all is at the path, a dangling link included; the
    // umask can narrow 0600 further.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

class PosixWritableFile final : public platform::IWritableFile {
public:
    explicit PosixWritableFile(int fd) : m_fd(fd) {}
    ~PosixWritableFile() override { ::close(m_fd); }
    PosixWritableFile(const PosixWritableFile&) = delete;
    PosixWritableFile& operator=(const PosixWritableFile&) = delete;

    [[nodiscard]] bool Write(ByteView bytes) override { return WriteAll(m_fd, bytes); }

private:
    int m_fd;
};

} // namespace

platform::PathKind PosixFileSystem::Kind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return platform::PathKind::Missing;
    }
    if (S_ISDIR(st.st_mode)) {
        return platform::PathKind::Folder;
    }
    // A link or any other entry occupies the name like a file does.
    return platform::PathKind::File;
}

std::unique_ptr<platform::IReadableFile> PosixFileSystem::OpenRead(const std::string& path) {
    // Unlike Kind, open follows a link here, so a link to a regular file can be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // fstat checks the very object that will be read, so folders, devices and pipes are turned
    // away and the size matches that object.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixReadableFile>(fd, static_cast<std::uint64_t>(st.st_size));
}

bool PosixFileSystem::WriteNewFile(const std::string& path, ByteView bytes) {
    const int fd = CreateExclusive(path);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    // close can report a write that failed late, so its result counts too.
    if (::close(fd) != 0) {
        ok = false;
    }
    // The partly written file is removed, so the name is free again for a later attempt.
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

std::unique_ptr<platform::IWritableFile> PosixFileSystem::CreateNewFile(const std::string& path) {
    const int fd = CreateExclusive(path);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<PosixWritableFile>(fd);
}

bool PosixFileSystem::DeleteFile(const std::string& path) {
    // Folders and missing paths are refused; a link counts as a file, so the link itself is
    // removed and its target is left alone.
    if (Kind(path) != platform::PathKind::File) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::CreateFolder(const std::string& path) {
    // Fails when the name is already taken, even by a folder, since mkdir does not create over an
    // existing entry.
    return ::mkdir(path.c_str(), 0700) == 0;
}

std::vector<platform::FolderEntry> PosixFileSystem::ListFolder(const std::string& folder) {
    std::vector<platform::FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    // Gives exactly one separator between folder and name: "/var/x" and "/var/x/" both lead to
    // "/var/x/name".
    std::string base = folder;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // One lstat per entry: a link to a folder is listed as not a folder.
        entries.push_back({name, Kind(base + name) == platform::PathKind::Folder});
    }
    ::closedir(dir);
    // The system's order is arbitrary; sorted names make every sweep repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
                  return a.name < b.name;
              });
    return entries;
}

} // namespace showsaver::posix
