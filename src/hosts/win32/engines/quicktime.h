#pragma once

#include "hosts/win32/engines/engine_wnd.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace showsaver::win32 {

namespace quicktime {

// QuickTime's rectangle, in its own field order.
struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

// QuickTime's event record, made from a window message by the library.
struct EventRecord {
    std::uint16_t what = 0;
    std::uint32_t message = 0;
    std::uint32_t when = 0;
    std::int16_t whereV = 0;
    std::int16_t whereH = 0;
    std::uint16_t modifiers = 0;
};

// The routines, as the dispatcher knows them: the group in the high half, the selector in the
// low half.
inline constexpr std::uint32_t kEnterMovies = 0x00020001;
inline constexpr std::uint32_t kSetMovieActive = 0x00020009;
inline constexpr std::uint32_t kDisposeMovie = 0x00020023;
inline constexpr std::uint32_t kGetMovieDuration = 0x0002002b;
inline constexpr std::uint32_t kCloseMovieFile = 0x000200d5;
inline constexpr std::uint32_t kNewMovieFromFile = 0x000200f0;
// Called on the movie before each start; its result is not used.
inline constexpr std::uint32_t kPrepareMovieStart = 0x000200f3;
inline constexpr std::uint32_t kGetMovieBox = 0x000200f9;
inline constexpr std::uint32_t kNewMovieController = 0x0002018a;
inline constexpr std::uint32_t kDisposeMovieController = 0x0002018b;
inline constexpr std::uint32_t kOpenMovieFile = 0x00020192;
inline constexpr std::uint32_t kMakeFileSpec = 0x000f00e2;
inline constexpr std::uint32_t kMacSetPort = 0x001c0007;
inline constexpr std::uint32_t kCreatePortAssociation = 0x001d0001;
inline constexpr std::uint32_t kDestroyPortAssociation = 0x001d0002;
inline constexpr std::uint32_t kGetNativeWindowPort = 0x001d0003;
inline constexpr std::uint32_t kWinEventToMacEvent = 0x001d000a;
inline constexpr std::uint32_t kMacOffsetRect = 0x001e0026;
inline constexpr std::uint32_t kC2PStr = 0x00280017;
inline constexpr std::uint32_t kP2CStr = 0x00280018;

// The movie controller's component selectors.
inline constexpr std::int32_t kMCIsPlayerEvent = 0x07;
inline constexpr std::int32_t kMCDoAction = 0x09;
inline constexpr std::int32_t kMCSetVisible = 0x0E;
inline constexpr std::int32_t kMCGetControllerBoundsRect = 0x10;
inline constexpr std::int32_t kMCSetControllerBoundsRect = 0x11;
inline constexpr std::int32_t kMCEnableEditing = 0x1D;
inline constexpr std::int32_t kMCGetCurrentTime = 0x16;

// The controller's actions.
inline constexpr std::intptr_t kActionPlay = 8;
inline constexpr std::intptr_t kActionSetVolume = 14;
inline constexpr std::intptr_t kActionSetLooping = 21;

// The dispatcher's entry points, as the library exports them. Each takes the routine's
// arguments as a row of pointer-sized words, in the routine's order.
using Dispatcher = std::intptr_t(__cdecl*)(std::uint32_t routine, const std::uintptr_t* args);
using ComponentCall = std::intptr_t(__cdecl*)(void* instance, std::int32_t selector,
                                              const std::uintptr_t* args);
using ComponentCallWithStorage = std::intptr_t(__cdecl*)(void* storage, const std::uintptr_t* args,
                                                         void* function);

template <typename T>
[[nodiscard]] std::uintptr_t Word(T value) {
    if constexpr (std::is_null_pointer_v<T>) {
        return 0;
    } else if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<std::uintptr_t>(value);
    } else {
        return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
    }
}

// The client glue: QuickTime's library and its dispatcher, loaded once per process and never
// unloaded (QuickTime is not shut down while the process runs).
class Glue {
public:
    [[nodiscard]] static Glue& Instance();

    // Loads the library and resolves its dispatcher; 0 on success. Once loaded, later calls
    // succeed at once.
    [[nodiscard]] long InitializeQTML(long flags);
    [[nodiscard]] bool Loaded() const { return m_dispatcher != nullptr; }
    // EnterMovies has been called once the library loaded.
    bool m_moviesEntered = false;

    template <typename... Args>
    std::intptr_t Call(std::uint32_t routine, Args... args) {
        const std::uintptr_t words[] = {Word(args)..., 0};
        return m_dispatcher != nullptr ? m_dispatcher(routine, words) : -1;
    }
    template <typename... Args>
    std::intptr_t CallComponent(void* instance, std::int32_t selector, Args... args) {
        const std::uintptr_t words[] = {Word(args)..., 0};
        return m_component != nullptr ? m_component(instance, selector, words) : -1;
    }

private:
    HMODULE m_library = nullptr;
    Dispatcher m_dispatcher = nullptr;
    ComponentCall m_component = nullptr;
    ComponentCallWithStorage m_componentWithStorage = nullptr;
};

} // namespace quicktime

// A QuickTime movie: opened through the Movie Toolbox into the clip window's port, a hidden
// controller draws it and plays, pauses and loops it, the window's messages keep it running,
// and a movie played once ends when the controller's time reaches the movie's duration.
class CQuickTimeWnd final : public CEngineWnd {
public:
    CQuickTimeWnd(std::unique_ptr<Win32ClipWindow> window, platform::IMediaEngines& engines);
    ~CQuickTimeWnd() override;

    void CloseFile() override;
    void Tick() override;
    void AfterCreate() override;
    void Relayout() override;
    void OnPaint() override;

private:
    // What the window keeps of its movie.
    struct MovieRecord {
        // The path as given, at most 255 bytes (the length a converted path can carry).
        char path[256] = {};
        void* movie = nullptr;
        void* controller = nullptr;
        bool open = false;
        HWND window = nullptr;
    };

    [[nodiscard]] bool OpenMovie();
    void FeedMessage(const MSG& message);

    platform::IMediaEngines& m_engines;
    std::unique_ptr<MovieRecord> m_pMovieRec;
    std::int32_t m_rate = 0;
    int m_firstPaint = 1;
    int m_durationHundreds = 0;
    int m_isPlaying = 0;
};

} // namespace showsaver::win32
