#pragma once

#include "platform/music_library.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace showsaver::platform {

// Scheduling priorities of the module-music playback thread: above normal while it plays,
// highest while it is being stopped (so that it sees the stop request at once).
enum class ThreadPriority { AboveNormal = 1, Highest = 2 };

// What the hidden music window reports, always on the user-interface thread.
class IMusicEvents {
public:
    virtual ~IMusicEvents() = default;
    // The window's polling timer fired.
    virtual void OnMusicTimer() = 0;
    // The control-based engine's music has stopped (at its end or when stopped).
    virtual void OnMusicStopped() = 0;
};

// A control-based music engine, a hidden child of the music window, for every kind of music
// that is not module music. Its stop reports go to the music window's events.
class IMusicEngine {
public:
    virtual ~IMusicEngine() = default;
    // Plays what is opened next once (false) or endlessly (true); may be changed later.
    virtual void SetEndless(bool endless) = 0;
    // Opens the file; false when the engine reports it can't play it.
    [[nodiscard]] virtual bool Open(const std::string& path) = 0;
    // The opened music's duration and the current position, in seconds.
    [[nodiscard]] virtual double DurationSeconds() = 0;
    [[nodiscard]] virtual double PositionSeconds() = 0;
    virtual void SetPositionSeconds(double seconds) = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The music's title and its descriptive text; empty when the engine has none.
    [[nodiscard]] virtual std::string Title() = 0;
    [[nodiscard]] virtual std::string Info() = 0;
};

// The show's sounds: short memory sounds, and the devices behind the background music.
class ISound {
public:
    virtual ~ISound() = default;
    // Starts playing a complete WAV file held in memory and returns at once; a new sound cuts
    // off one still playing. The bytes are copied or finished with before the call returns; a
    // sound that can't be played is silence, never the system's default sound. False when it
    // could not be started.
    [[nodiscard]] virtual bool PlayMemorySound(std::span<const std::uint8_t> wav) = 0;

    // Creates the hidden music window whose events go to the sink; false on failure.
    [[nodiscard]] virtual bool CreateMusicWindow(IMusicEvents& events) = 0;
    // Starts the music window's repeating timer; false when it can't be started.
    [[nodiscard]] virtual bool StartMusicTimer(std::uint32_t periodMs) = 0;
    virtual void KillMusicTimer() = 0;
    // Destroys the music window. An engine made inside it stays a valid object that does
    // nothing from then on, until its owner deletes it.
    virtual void DestroyMusicWindow() = 0;
    // A new control-based engine inside the music window; null when the host has none.
    [[nodiscard]] virtual std::unique_ptr<IMusicEngine> CreateMusicEngine() = 0;

    // Loads the module-music library: the file the package carries where the host runs such
    // files, the library linked into the player elsewhere. Null when it can't be loaded or one
    // of its four entry points is missing.
    [[nodiscard]] virtual std::unique_ptr<IMusicLibrary>
    LoadMusicLibrary(const std::string& path) = 0;
    // True when the default wave device takes 44.1 kHz 16-bit stereo PCM and can be opened
    // (it is closed again at once).
    [[nodiscard]] virtual bool ProbeWaveOutput() = 0;
    // Sets the scheduling priority of a thread of this process (the module-music playback
    // thread). A host whose threads can't be raised without privileges leaves them as they are.
    virtual void SetThreadPriority(std::thread::native_handle_type thread,
                                   ThreadPriority priority) {
        (void)thread;
        (void)priority;
    }
};

} // namespace showsaver::platform
