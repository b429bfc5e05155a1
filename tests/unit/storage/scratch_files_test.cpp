/*
 * Checks how the scratch-file code picks a scratch folder from the host's candidates, makes
 * numbered names, writes blocks and resources into them, and sweeps them away. Every test runs
 * against a HeadlessHost and its own temporary folder. The fixture resets the global scratch state
 * before and after each test, so no test inherits another's folder. Results are checked straight
 * on disk with std::filesystem and stat.
 */
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/forwarding_file_system.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace showsaver {
namespace {

namespace fs = std::filesystem;

// Writes in binary so the bytes match exactly; the default "x" gives a non-empty file, and ""
// gives an empty one.
void Touch(const fs::path& path, std::string_view text = "x") {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte; a path that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScratchTest : public ::testing::Test {
protected:
    // Most tests never call FindScratchFolder, so pointing the folder at the temporary one here
    // means every generated name has the form temp.Slash() + "vrel0001.ext".
    void SetUp() override {
        TheScratchState() = ScratchState{};
        TheScratchState().scratchFolder = temp.Slash();
    }
    // Resetting again keeps the global state from pointing at a folder that belongs only to this
    // test.
    void TearDown() override { TheScratchState() = ScratchState{}; }
    headless::HeadlessHost host;
    testing::TempFolder temp;
};

TEST_F(ScratchTest, TheFirstWritableCandidateGetsTheCompanyFolder) {
    const fs::path blocked = temp.Path() / "blocked";
    Touch(blocked); // a file where a folder level must go: the write test fails
    // Candidates are tried in order and the first that passes the write test wins, so the last
    // entry, though usable, is never reached. The bool says whether the company folder is
    // appended, as the next test shows.
    host.scratchCandidates = {
        {"", true},                                       // the host has no such folder: skipped
        {(blocked / "sub").string(), false},              // can't be created
        {(temp.Path() / "local" / "app").string(), true}, // missing levels are made
        {temp.Slash(), false},
    };
    ASSERT_TRUE(FindScratchFolder());
    const fs::path expected = temp.Path() / "local" / "app" / "Brenvik";
    // The chosen folder always ends in a "/", whichever candidate was taken.
    EXPECT_EQ(ScratchFolder(), expected.string() + "/");
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected)) << "the probe file is deleted again";
    struct stat st {};
    ASSERT_EQ(::stat(expected.c_str(), &st), 0);
    // Only the permission bits are compared, so the process umask cannot hide a wider mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the company folder is the user's alone";
}

TEST_F(ScratchTest, ACandidateWithoutCompanyFolderIsTakenAsItIs) {
    // Without the company folder the path is used unchanged, apart from the "/" appended in the
    // next check.
    host.scratchCandidates = {{temp.Path().string(), false}}; // no trailing separator
    ASSERT_TRUE(FindScratchFolder());
    EXPECT_EQ(ScratchFolder(), temp.Slash());
}

TEST_F(ScratchTest, WithNoWorkingCandidateTheFallbackIsCreatedUntested) {
    const fs::path blocked = temp.Path() / "blocked";
    Touch(blocked);
    host.scratchCandidates = {{(blocked / "a").string(), true}};
    host.fallbackScratchFolder = (temp.Path() / "run" / "showsaver").string();
    // false means no candidate worked, and the caller then has to ask for the fallback itself.
    EXPECT_FALSE(FindScratchFolder());
    UseFallbackScratchFolder();
    // The fallback's missing "run" level is created too, but no probe file is written into it.
    EXPECT_EQ(ScratchFolder(), host.fallbackScratchFolder + "/");
    EXPECT_TRUE(fs::is_directory(host.fallbackScratchFolder));
}

TEST_F(ScratchTest, WithoutAnyScratchFolderNoNameIsMade) {
    TheScratchState().scratchFolder.clear();
    EXPECT_EQ(MakeScratchName("png"), "");
    EXPECT_EQ(WriteBlockToScratchFile(AsBytes("data"), "png"), "");
}

TEST_F(ScratchTest, ExtensionsFromOutsideAreReducedToShortAlphanumerics) {
    struct Case {
        const char* extension;
        const char* safe;
    };
    // Only one to eight ASCII letters or digits survive, lower-cased; anything else becomes "bin".
    const Case cases[] = {
        {"PNG", "png"},           // lower-cased
        {"jpeg", "jpeg"},         // kept
        {"abcd1234", "abcd1234"}, // eight characters are allowed
        {"abcd12345", "bin"},     // nine are not
        {"", "bin"},              // nothing
        {"../../x", "bin"},       // a path
        {"a/b", "bin"},           // a separator
        {"p\\g", "bin"},          // a Windows separator
        {"tx t", "bin"},          // a space
        {"\xe9t\xe9", "bin"},     // non-ASCII letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeExtension(c.extension), c.safe) << c.extension;
    }
}

// The counter starts at 0001 and skips names already taken by files, with case ignored. "JPG"
// becomes "jpg", which collides with vrel0001.jpg and gives 0002. Each extension is counted
// separately, so png still gets 0001.
TEST_F(ScratchTest, NamesCountUpPastTakenFilesWhateverTheCase) {
    Touch(temp.Path() / "vrel0001.jpg");
    fs::create_directory(temp.Path() / "vrel0001.png"); // a folder does not take the name
    EXPECT_EQ(MakeScratchName("JPG"), temp.Slash() + "vrel0002.jpg");
    EXPECT_EQ(MakeScratchName("png"), temp.Slash() + "vrel0001.png");
    // An explicit folder and prefix replace the defaults, and the folder gets its "/" added.
    EXPECT_EQ(MakeScratchName("tmp", (temp.Path() / "other").string(), "ktop"),
              (temp.Path() / "other").string() + "/ktop0001.tmp");
}

TEST_F(ScratchTest, TheCounterEndsAt9999) {
    // Fills every number from 0001 to 9999 with empty files, leaving no free name for the "tmp"
    // extension.
    for (int n = 1; n <= 9999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "vrel%04d.tmp", n);
        Touch(temp.Path() / name, "");
    }
    EXPECT_EQ(MakeScratchName("tmp"), "");
    EXPECT_FALSE(CreateScratchFile().has_value());
}

TEST_F(ScratchTest, ABlockBecomesANumberedFileWithItsExtension) {
    const std::string path = WriteBlockToScratchFile(AsBytes("PNGDATA"), "PNG");
    EXPECT_EQ(path, temp.Slash() + "vrel0001.png");
    EXPECT_EQ(ReadAll(path), "PNGDATA");
    // The block is first written under a reserved .tmp name and then moved to its final extension.
    EXPECT_FALSE(fs::exists(temp.Path() / "vrel0001.tmp")) << "the reservation does not remain";

    // "../evil" falls back to "bin", which has no 0001 yet, so the number is reused and the file
    // stays inside the folder.
    EXPECT_EQ(WriteBlockToScratchFile(AsBytes(""), "../evil"), temp.Slash() + "vrel0001.bin");
    EXPECT_FALSE(fs::exists(temp.Path().parent_path() / "evil"));
}

TEST_F(ScratchTest, AFileThatAppearsUnderTheChosenNameIsNeverOverwritten) {
    // A link planted where the block's file will go (the reserved .tmp name is still free).
    const fs::path victim = temp.Path() / "victim";
    Touch(victim, "precious");
    // The reserved vrel0001.tmp is free, so only the final rename meets the planted link.
    fs::create_symlink(victim, temp.Path() / "vrel0001.wav");
    // An empty result is the refusal, and the link's target keeps its old content.
    EXPECT_EQ(WriteBlockToScratchFile(AsBytes("RIFF"), "wav"), "");
    EXPECT_EQ(ReadAll(victim), "precious");
}

TEST_F(ScratchTest, ResourcesAreWrittenToReservedTmpFiles) {
    // Resources are looked up by type and name; the result keeps its .tmp name and is not renamed.
    host.resources[{"JPEG", "PREVIEWPIC"}] = {0xFF, 0xD8, 0xFF};
    const std::optional<std::string> path = WriteResourceToScratchFile("JPEG", "PREVIEWPIC");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, temp.Slash() + "vrel0001.tmp");
    EXPECT_EQ(ReadAll(*path), "\xFF\xD8\xFF");
    EXPECT_FALSE(WriteResourceToScratchFile("PNG", "MISSING").has_value());
}

// The sweep removes plain files whose names start with "vrel" in any case, even without a dot.
// Folders, other names and names that start with a dot survive.
TEST_F(ScratchTest, TheSweepDeletesNumberedFilesOnly) {
    Touch(temp.Path() / "vrel0001.tmp");
    Touch(temp.Path() / "VREL0002.PNG");
    Touch(temp.Path() / "vrelnodot");
    fs::create_directory(temp.Path() / "vrel0003.bmp");
    Touch(temp.Path() / "dialog.png");
    Touch(temp.Path() / ".vrel0004.tmp");
    DeleteScratchFiles();
    EXPECT_FALSE(fs::exists(temp.Path() / "vrel0001.tmp"));
    EXPECT_FALSE(fs::exists(temp.Path() / "VREL0002.PNG"));
    EXPECT_FALSE(fs::exists(temp.Path() / "vrelnodot"));
    EXPECT_TRUE(fs::is_directory(temp.Path() / "vrel0003.bmp")) << "folders are not swept";
    EXPECT_TRUE(fs::exists(temp.Path() / "dialog.png")) << "fixed names belong to their users";
    EXPECT_TRUE(fs::exists(temp.Path() / ".vrel0004.tmp")) << "dot names are skipped";
}

TEST_F(ScratchTest, DeleteIfPresentLeavesFoldersAndMissingNamesAlone) {
    Touch(temp.Path() / "file");
    fs::create_directory(temp.Path() / "folder");
    DeleteFileIfPresent((temp.Path() / "file").string());
    DeleteFileIfPresent((temp.Path() / "folder").string());
    DeleteFileIfPresent((temp.Path() / "missing").string());
    // An empty path must also pass without effect.
    DeleteFileIfPresent("");
    EXPECT_FALSE(fs::exists(temp.Path() / "file"));
    EXPECT_TRUE(fs::is_directory(temp.Path() / "folder"));
}

TEST_F(ScratchTest, TheSweepStopsAtTheFirstFileThatCannotBeDeleted) {
    // Wraps the host's file system so that deleting one chosen path fails, and counts every delete
    // call.
    testing::StubbornFileSystem files(host.files);
    // The stub is a local object, so the host must not use it after this test ends.
    platform::Host().files = &files;
    Touch(temp.Path() / "vrel0001.tmp");
    Touch(temp.Path() / "vrel0002.tmp");
    Touch(temp.Path() / "vrel0003.tmp");
    files.stubborn = (temp.Path() / "vrel0002.tmp").string();
    DeleteScratchFiles();
    // A count of 2 assumes the sweep reaches vrel0001 before vrel0002 and vrel0003 after it.
    EXPECT_EQ(files.deleteCalls, 2) << "one file deleted, then the stubborn one stops the sweep";
    EXPECT_TRUE(fs::exists(temp.Path() / "vrel0003.tmp"));
}

} // namespace
} // namespace showsaver
