#pragma once

#include "platform/music_library.h"
#include "platform/wave_output.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

// The module-music library: plays module files to a wave output device. Linked into the native
// players it plays MOD, S3M, XM and IT through libopenmpt (modlib.cpp); the Windows library
// qvmmp.dll is still built on libxmp (qvmmp_xmp.cpp). Its four entry points stay in the global
// namespace with these exact names and signatures, because a build as a separate library exports
// them under their decorated names.

// Non-zero while DoMMPlay is playing a module.
int IsInMMPlay();
// The tempo of the module playing (or last played), in beats per minute.
unsigned char GetMmpBpm();
// Plays the module named in the block on the calling thread, one mixing frame per buffer, until
// the module ends or the stop request is seen. Keeps the position, the length and the finished
// flag current through the block's pointers, honours seek requests, sets the loop-left flag
// when it leaves its loop and publishes a record of the module. Returns 0 when the module could
// not be played, with the loop-left flag set at once (the linked library leaves the finished
// flag clear: nothing was played, so nothing ended; the Windows library sets it), else 1.
int DoMMPlay(_MODARGS* args);
// Where the library keeps the device it plays on. A player that loads the library as a DLL
// (qvmmp.dll, built by the same compiler) stores its own device here before the first playback,
// and the library writes to it through its virtual calls; the block's mutex is then a system
// mutex handle rather than a std::mutex (SHOWSAVER_MODLIB_SYSTEM_MUTEX).
std::atomic<showsaver::platform::IWaveOutput*>* MMPGetModHWavOut();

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
