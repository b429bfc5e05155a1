/*
 * Starts and ends the life of the files expanded from the package. One call reads the run's mode
 * and sound preference from the shared saver state and passes them on to decide which side blocks
 * to expand. The other calls the music-library unload hook before deleting that library's file,
 * then deletes each expanded file and clears its recorded path. The intro copy gets repeated
 * delete attempts.
 */
#include "core/saver/extracted_files.h"

#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/storage/scratch_files.h"
#include "platform/services.h"

namespace showsaver {

namespace {

// Ten attempts 200 ms apart give the intro file about two seconds to be released. The loop stops
// early once the path no longer names a file.
constexpr int kIntroDeleteAttempts = 10;
constexpr std::uint32_t kIntroDeleteWaitMs = 200;

} // namespace

void ExtractPackageBlocks() {
    const SaverApp& app = TheApp();
    ExtractPackageBlocks(PackageBlockNeeds{.settingsMode = app.settingsMode,
                                           .previewMode = app.previewMode,
                                           .muteSound = ThePreferences().muteSound});
}

void DeleteExtractedFiles() {
    ScratchState& scratch = TheScratchState();
    if (scratch.unloadMusicLibrary) {
        scratch.unloadMusicLibrary();
    }
    PackageHeader& header = ThePackageHeader();
    for (std::string* path :
         {&header.musicLibraryPath, &header.splashPicturePath, &header.dialogPicturePath}) {
        DeleteFileIfPresent(*path);
        path->clear();
    }
    header.fixedPreviewImage.Reset();
    DeleteFileIfPresent(header.previewPicturePath);
    header.previewPicturePath.clear();

    if (!scratch.introScratchPath.empty()) {
        platform::IFileSystem& files = *platform::Host().files;
        // A media engine may still hold the intro file for a moment after it was closed.
        for (int attempt = 0; attempt < kIntroDeleteAttempts &&
                              files.Kind(scratch.introScratchPath) == platform::PathKind::File;
             ++attempt) {
            (void)files.DeleteFile(scratch.introScratchPath);
            platform::Host().clock->Sleep(kIntroDeleteWaitMs);
        }
        scratch.introScratchPath.clear();
    }
}

} // namespace showsaver
