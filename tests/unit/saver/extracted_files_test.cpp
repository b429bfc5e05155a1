/*
 * Tests DeleteExtractedFiles, which deletes the files named in the package header and the intro
 * scratch copy, clears those paths and the preview image, and unloads the music library first. The
 * headless host records each sleep request, so the tests can check how many attempts were made and
 * how long each wait was. Both pieces of global state are reset around every test.
 */
#include "core/package/package_header.h"
#include "core/saver/extracted_files.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "support/forwarding_file_system.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "x";
}

class ExtractedFilesTest : public ::testing::Test {
protected:
    // Starts each test from fresh scratch state rooted in the temp folder, so no paths carry over
    // from earlier tests.
    void SetUp() override {
        TheScratchState() = ScratchState{};
        TheScratchState().scratchFolder = temp.Slash();
    }
    // Resets both globals, because they outlive the test and the temp folder it deletes.
    void TearDown() override {
        TheScratchState() = ScratchState{};
        ThePackageHeader() = PackageHeader{};
    }
    headless::HeadlessHost host;
    testing::TempFolder temp;
};

TEST_F(ExtractedFilesTest, ShutdownCleanUpRemovesTheExpandedFilesAndTheIntroCopy) {
    PackageHeader& header = ThePackageHeader();
    header.musicLibraryPath = (temp.Path() / "qvmmp.dll").string();
    header.splashPicturePath = (temp.Path() / "splash.png").string();
    header.dialogPicturePath = (temp.Path() / "dialog.bmp").string();
    header.previewPicturePath = (temp.Path() / "fixedpreview.jpg").string();
    // Uses a non-empty image so the check below can show that it was released.
    header.fixedPreviewImage = HDIB(Bytes(64, 0));
    for (const std::string* path : {&header.musicLibraryPath, &header.splashPicturePath,
                                    &header.dialogPicturePath, &header.previewPicturePath}) {
        Touch(*path);
    }
    TheScratchState().introScratchPath = (temp.Path() / "vrel0001.avi").string();
    Touch(TheScratchState().introScratchPath);
    bool unloaded = false;
    // The flag is captured by reference, so it stays false if the callback never runs or runs
    // after the file is gone.
    TheScratchState().unloadMusicLibrary = [&] {
        unloaded = fs::exists(temp.Path() / "qvmmp.dll"); // unloaded before its file goes
    };

    DeleteExtractedFiles();

    EXPECT_TRUE(unloaded);
    // The four header files and the intro copy were the only entries, so an empty folder means
    // each one was deleted.
    EXPECT_TRUE(fs::is_empty(temp.Path()));
    EXPECT_FALSE(header.fixedPreviewImage);
    EXPECT_TRUE(header.musicLibraryPath.empty());
    EXPECT_EQ(host.sleeps, std::vector<std::uint32_t>{200}) << "one attempt, one wait";
}

TEST_F(ExtractedFilesTest, AnIntroCopyThatCannotBeDeletedIsTriedTenTimes) {
    testing::StubbornFileSystem files(host.files);
    // Sends the code under test through the wrapper, which is built over the host's own file
    // system.
    platform::Host().files = &files;
    files.stubborn = (temp.Path() / "vrel0001.avi").string();
    TheScratchState().introScratchPath = files.stubborn;
    Touch(files.stubborn);

    DeleteExtractedFiles();

    // Ten failed deletes, each followed by a wait of 200, and the path is still cleared
    // afterwards.
    EXPECT_EQ(files.deleteCalls, 10);
    EXPECT_EQ(host.sleeps, std::vector<std::uint32_t>(10, 200));
    EXPECT_TRUE(TheScratchState().introScratchPath.empty());
}

} // namespace
} // namespace showsaver
