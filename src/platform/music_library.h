#pragma once

#include "platform/wave_output.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// The argument block of the module-music library. Its name and its place in the global namespace
// are part of the library's decorated entry point names, so it is declared exactly as the library
// knows it. On a 32-bit build its fields sit at the block's documented offsets (300 bytes).
struct _MODARGS {
    // NUL-terminated path of the module file.
    char path[256];
    // The player's flags the library keeps current: set at the module's end, the position and
    // the length in milliseconds.
    std::atomic<int>* finished;
    std::atomic<int>* positionMs;
    std::atomic<int>* lengthMs;
    // The music window, for hosts whose library notifies it; ours does not.
    void* notifyWindow;
    // The playback mutex (see IPlaybackMutex::Handle); the library holds it while it renders.
    void* mutex;
    // Written by the player: 1 asks the playback loop to end.
    std::atomic<int> stopRequest;
    // Written by the library: non-zero once its playback loop has been left.
    std::atomic<int> loopLeft;
    int reserved;
    // Written by the player: 1 asks the library to jump to seekTarget (milliseconds); the
    // library clears the request when it has jumped.
    std::atomic<int> seekRequest;
    std::atomic<int> seekTarget;
    // Written by the library: its record of the loaded module, null until there is one.
    std::atomic<const struct MMPMODINFO*> moduleInfo;
};

static_assert(sizeof(void*) != 4 || sizeof(_MODARGS) == 300,
              "the argument block keeps its 300-byte layout on 32-bit builds");
static_assert(sizeof(void*) != 4 ||
                  (offsetof(_MODARGS, mutex) == 272 && offsetof(_MODARGS, stopRequest) == 276 &&
                   offsetof(_MODARGS, seekRequest) == 288 && offsetof(_MODARGS, moduleInfo) == 296),
              "the library finds every field at its documented offset on 32-bit builds");

// The library's module record. The player reads only the two names at its end (offsets 304 and
// 308 on a 32-bit build); the bytes before them are the library's own.
struct MMPMODINFO {
    std::uint8_t libraryPrivate[304];
    const char* name;
    const char* typeName;
};

namespace showsaver::platform {

// The mutex that serialises a stop request against the library's playback loop, created unowned
// for each playback under the name "qvmod".
class IPlaybackMutex {
public:
    virtual ~IPlaybackMutex() = default;
    // The value handed to the library in _MODARGS::mutex.
    [[nodiscard]] virtual void* Handle() = 0;
    // Waits without time limit until the mutex is ours.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// A loaded module-music library: its four entry points, and the mutex of the kind it expects.
class IMusicLibrary {
public:
    virtual ~IMusicLibrary() = default;
    // Non-zero while the library is already playing a module.
    [[nodiscard]] virtual int IsInMMPlay() = 0;
    // The current tempo in beats per minute.
    [[nodiscard]] virtual unsigned char GetMmpBpm() = 0;
    // Plays the module named in the block on the calling thread; returns when the module ends
    // or a stop is requested.
    virtual int DoMMPlay(_MODARGS* args) = 0;
    // The wave device the library plays on, as the player pauses, restarts and resets it. The
    // object stays valid as long as the library; it acts on whatever device the library has
    // open at the time of each call.
    [[nodiscard]] virtual IWaveControl* MMPGetModHWavOut() = 0;
    // A new unowned playback mutex named "qvmod"; null when none can be made.
    [[nodiscard]] virtual std::unique_ptr<IPlaybackMutex> CreatePlaybackMutex() = 0;
};

} // namespace showsaver::platform
