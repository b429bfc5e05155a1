#pragma once

#include "platform/music_library.h"
#include "platform/wave_output.h"

#include <memory>
#include <mutex>
#include <string_view>

// The module-music library linked into a player: plays MOD, S3M, XM and IT files through
// libopenmpt to the host's wave output. The four entry points keep the names the Windows library
// exports (qvmmp.cpp), so the two builds read alike.

// Non-zero while DoMMPlay is playing a module.
int IsInMMPlay();
// The tempo of the module playing (or last played), in beats per minute.
unsigned char GetMmpBpm();
// Plays the module named in the block on the calling thread (see modlib::PlayModule). The block's
// mutex is the std::mutex that CreatePlaybackMutex hands out.
int DoMMPlay(_MODARGS* args);
// The device the library plays on (the one given to SetWaveOutput), as the player steers it.
showsaver::platform::IWaveControl* MMPGetModHWavOut();

namespace showsaver::modlib {

// The device the next playback plays on; set by the host before it first plays (null plays
// into nothing). The device must outlive every playback that uses it.
void SetWaveOutput(platform::IWaveOutput* output);

// The process's mutex of that name: the stand-in for a named system mutex, shared by every
// playback of the process.
[[nodiscard]] std::mutex& NamedMutex(std::string_view name);

// The library as the player loads it: the four entry points behind the host seam, with the
// playback mutex "qvmod" that DoMMPlay expects.
[[nodiscard]] std::unique_ptr<platform::IMusicLibrary> CreateLinkedMusicLibrary();

} // namespace showsaver::modlib
