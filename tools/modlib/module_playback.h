#pragma once

#include "platform/music_library.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The playback loop the module-music library's entry points share, whichever way the library is
// built: linked into a player (playing on the host's wave output) or as the Windows library
// (playing on its own waveOut device).
namespace showsaver::modlib {

// Every buffer holds 20 ms of sound: 882 stereo sample frames at 44,100 Hz.
inline constexpr std::size_t kFramesPerBuffer = 882;

// Where the loop's sound goes.
class IBufferSink {
public:
    virtual ~IBufferSink() = default;
    // Plays one buffer of interleaved stereo samples; returns once the device has taken it, waiting
    // while the device is paused or full.
    virtual void Write(std::span<const std::int16_t> samples) = 0;
};

// The block's playback mutex, held while a buffer is made and never while the device is waited
// for, so that a stopping player always gets it within one buffer.
class IBlockMutex {
public:
    virtual ~IBlockMutex() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// Non-zero while a module plays.
[[nodiscard]] int IsPlaying();
// The tempo of the module playing (or last played), in beats per minute.
[[nodiscard]] unsigned char CurrentBpm();

// Plays the module named in the block, one buffer at a time, until it ends or the stop request
// is seen. Keeps the position, the length and the finished flag current through the block's
// pointers, honours seek requests, sets the loop-left flag when it leaves its loop and publishes
// a record of the module. A file that is no module the library can play returns 0 at once with
// only the loop-left flag set: the music stays silent, it has not ended. Returns 0 as well when
// another module is playing, else 1.
int PlayModule(_MODARGS* args, IBlockMutex& mutex, IBufferSink& sink);
// The same with the module file's bytes already read (the block's path is not used).
int PlayModuleData(std::span<const std::uint8_t> file, _MODARGS* args, IBlockMutex& mutex,
                   IBufferSink& sink);

} // namespace showsaver::modlib
