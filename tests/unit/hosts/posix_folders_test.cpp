/*
 * Tests how PosixFolders picks scratch folders from environment variables. The variables are
 * supplied by a lookup function built over a map, so the process environment is never read. The
 * candidates come in a fixed order: cache, then temporary, then data. Each candidate is flagged
 * for whether it takes a company subfolder. The fallback folder is checked with and without a
 * runtime folder and a home folder.
 */
#include "hosts/posix/posix_folders.h"

#include <gtest/gtest.h>
#include <map>

namespace showsaver::posix {
namespace {

PosixFolders WithEnvironment(std::map<std::string, std::string> vars) {
    // The map is moved into the lambda; a name missing from it yields nullopt, the same as an
    // unset variable.
    return PosixFolders([vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

TEST(PosixFolders, CandidatesComeFromTheXdgVariables) {
    PosixFolders folders = WithEnvironment({{"XDG_CACHE_HOME", "/c"},
                                            {"TMPDIR", "/t"},
                                            {"XDG_DATA_HOME", "/d"},
                                            {"HOME", "/home/u"},
                                            {"XDG_RUNTIME_DIR", "/run/user/1"}});
    const auto candidates = folders.ScratchCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].path, "/c");
    EXPECT_TRUE(candidates[0].companySubfolder);
    EXPECT_EQ(candidates[1].path, "/t");
    EXPECT_FALSE(candidates[1].companySubfolder);
    EXPECT_EQ(candidates[2].path, "/d");
    EXPECT_TRUE(candidates[2].companySubfolder);
    // With XDG_RUNTIME_DIR set, the fallback goes beneath it rather than beneath the cache folder.
    EXPECT_EQ(folders.FallbackScratchFolder(), "/run/user/1/brenvik-scratch");
}

TEST(PosixFolders, DefaultsFollowTheHomeFolder) {
    PosixFolders folders = WithEnvironment({{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "relative"}});
    const auto candidates = folders.ScratchCandidates();
    EXPECT_EQ(candidates[0].path, "/home/u/.cache") << "a relative XDG value is ignored";
    EXPECT_EQ(candidates[1].path, "/tmp");
    EXPECT_EQ(candidates[2].path, "/home/u/.local/share");
    // Without a runtime folder, the fallback sits in the cache folder derived from HOME.
    EXPECT_EQ(folders.FallbackScratchFolder(), "/home/u/.cache/brenvik-scratch");
}

TEST(PosixFolders, WithoutHomeThereIsNoPrivateFallback) {
    PosixFolders folders = WithEnvironment({});
    const auto candidates = folders.ScratchCandidates();
    // With no HOME, the cache and data candidates become empty paths.
    EXPECT_EQ(candidates[0].path, "");
    EXPECT_EQ(candidates[2].path, "");
    EXPECT_EQ(folders.FallbackScratchFolder(), "") << "never a shared world-writable folder";
}

} // namespace
} // namespace showsaver::posix
