#pragma once

namespace showsaver {

// Expands the side blocks this run needs: the mode comes from the saver's state and the music
// library's need from the sound preference.
void ExtractPackageBlocks();

// The shutdown clean-up: unloads the music library, deletes the files expanded from the
// package, frees the fixed preview picture and deletes the intro copy (with retries).
void DeleteExtractedFiles();

} // namespace showsaver
