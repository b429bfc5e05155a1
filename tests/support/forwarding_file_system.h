#pragma once

#include "platform/file_system.h"

#include <string>

namespace showsaver::testing {

// Real files through another file system; a test double derives from it and overrides only
// the calls it changes.
class ForwardingFileSystem : public platform::IFileSystem {
public:
    explicit ForwardingFileSystem(platform::IFileSystem& real) : m_real(real) {}

    [[nodiscard]] char Separator() const override { return m_real.Separator(); }
    [[nodiscard]] platform::PathKind Kind(const std::string& path) override {
        return m_real.Kind(path);
    }
    [[nodiscard]] std::unique_ptr<platform::IReadableFile>
    OpenRead(const std::string& path) override {
        return m_real.OpenRead(path);
    }
    [[nodiscard]] bool WriteNewFile(const std::string& path, ByteView bytes) override {
        return m_real.WriteNewFile(path, bytes);
    }
    [[nodiscard]] std::unique_ptr<platform::IWritableFile>
    CreateNewFile(const std::string& path) override {
        return m_real.CreateNewFile(path);
    }
    [[nodiscard]] bool DeleteFile(const std::string& path) override {
        return m_real.DeleteFile(path);
    }
    [[nodiscard]] bool CreateFolder(const std::string& path) override {
        return m_real.CreateFolder(path);
    }
    [[nodiscard]] std::vector<platform::FolderEntry>
    ListFolder(const std::string& folder) override {
        return m_real.ListFolder(folder);
    }

protected:
    platform::IFileSystem& m_real;
};

// Real files, except that deleting one chosen file fails (as while an engine holds it).
class StubbornFileSystem final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::string stubborn;
    int deleteCalls = 0;

    [[nodiscard]] bool DeleteFile(const std::string& path) override {
        ++deleteCalls;
        return path != stubborn && m_real.DeleteFile(path);
    }
};

} // namespace showsaver::testing
