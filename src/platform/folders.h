#pragma once

#include <string>
#include <vector>

namespace showsaver::platform {

// One place the scratch folder may live in, as the host found it. An empty path means the host
// has no such place.
struct ScratchCandidate {
    std::string path;
    // The company folder is appended below this path.
    bool companySubfolder = false;
};

// The user's special folders.
class IFolders {
public:
    virtual ~IFolders() = default;
    // The candidates for the scratch folder, in the order they are tried.
    [[nodiscard]] virtual std::vector<ScratchCandidate> ScratchCandidates() = 0;
    // The folder used when no candidate passes the write test (created, never tested).
    [[nodiscard]] virtual std::string FallbackScratchFolder() = 0;
};

} // namespace showsaver::platform
