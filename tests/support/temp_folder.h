#pragma once

#include <filesystem>
#include <string>

namespace showsaver::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    // The folder as a text ending with '/', the form the core keeps folders in.
    [[nodiscard]] std::string Slash() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

} // namespace showsaver::testing
