// A protocol double of QuickTime's library, for the end-to-end tests only: the player loads it as
// "QuickTime.qts" from the test prefix. It records every routine the player calls through the
// dispatcher and the controller's component calls, one line each ("qt NAME ARGS"), plays a
// pretend movie of SHOWSAVER_DOUBLE_SIZE (WxH) whose box stands at (10, 20), of
// SHOWSAVER_DOUBLE_DURATION time units at 600 units a second, refuses a file that begins with
// UNPLAYABLE, and clicks the left button on the movie's window SHOWSAVER_DOUBLE_CLICK_MS after
// the first start. When the library goes it writes how many of its ports, movies and
// controllers are still alive.
#include "double_log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <windows.h>

namespace {

using doubles::EnvNumber;
using doubles::Log;

// The player's view of the library's rectangle and event record.
struct QtRect {
    // Fields run top, left, bottom, right, while RectText prints them as left, top, right, bottom.
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};
// Only what, message and when are ever written here, by the WinEventToMacEvent case; the position
// and modifier fields are left as the caller set them.
struct QtEvent {
    std::uint16_t what;
    std::uint32_t message;
    std::uint32_t when;
    std::int16_t whereV;
    std::int16_t whereH;
    std::uint16_t modifiers;
};

constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 20;
// Height added below the movie box to form the controller's bounds.
constexpr int kBarHeight = 16;
// Written to the caller's file number by OpenMovieFile on success.
constexpr std::int16_t kFileNumber = 7;
// Returned by OpenMovieFile for a file that doubles::Unplayable rejects.
constexpr std::intptr_t kFileNotFound = -43;
// Returned for every routine or selector this double does not handle, and for any component call
// on an instance other than the current controller.
constexpr std::intptr_t kUnknownRoutine = -2;
// Time scale of the pretend movie, reported by MCGetCurrentTime and used to turn elapsed
// milliseconds into movie time.
constexpr long kUnitsPerSecond = 600;

struct Port {
    // Also the key of this port in g_ports, so DestroyPortAssociation can find and erase it.
    HWND window;
};
struct Movie {
    int width;
    int height;
};
struct Controller {
    Movie* movie;
    QtRect bounds;
    bool looping = false;
    bool playing = false;
    // The movie time when it last started, and the tick count then.
    long startTime = 0;
    DWORD startTicks = 0;
    // The movie time shown while paused, and where the next play resumes from.
    long pausedTime = 0;
};

// Live ports plus movies plus controllers, written out when the library unloads.
LONG g_objects = 0;
std::map<HWND, Port*> g_ports;
// The most recently created controller; Component accepts calls only for this one.
Controller* g_controller = nullptr;
// Window that ClickNow clicks, chosen once by ScheduleClick.
HWND g_clickWindow = nullptr;
// Set by the first scheduled click and never cleared, so at most one click happens per load of the
// library.
bool g_clickScheduled = false;

std::string Number(std::intptr_t value) {
    return std::to_string(static_cast<long long>(value));
}

std::string RectText(const QtRect& rect) {
    return Number(rect.left) + " " + Number(rect.top) + " " + Number(rect.right) + " " +
           Number(rect.bottom);
}

long Duration() {
    return EnvNumber("SHOWSAVER_DOUBLE_DURATION", 600);
}

// While playing, the time is the start time plus the ticks since start scaled to units. For
// example, startTime 300 and 500 ms later give 300 + 300 = 600. With a duration of 600, looping
// wraps that to 0, and without looping it stays capped at 600. A duration of zero or below always
// reads as 0.
long CurrentTime(const Controller& controller) {
    if (!controller.playing) {
        return controller.pausedTime;
    }
    const long elapsed =
        static_cast<long>(GetTickCount() - controller.startTicks) * kUnitsPerSecond / 1000;
    const long time = controller.startTime + elapsed;
    const long duration = Duration();
    if (duration <= 0) {
        return 0;
    }
    return controller.looping ? time % duration : (time < duration ? time : duration);
}

// The timer is thread-wide (no window), so it is killed on its first firing to make the click a
// one-shot. The posted press and release land at client point (5, 5).
void CALLBACK ClickNow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_clickWindow != nullptr && IsWindow(g_clickWindow)) {
        Log("qt click");
        PostMessageA(g_clickWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(g_clickWindow, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
}

// With SHOWSAVER_DOUBLE_CLICK_MS unset or not positive, nothing is scheduled.
void ScheduleClick(Controller& controller) {
    const long after = EnvNumber("SHOWSAVER_DOUBLE_CLICK_MS", 0);
    if (after <= 0 || g_clickScheduled) {
        return;
    }
    g_clickScheduled = true;
    // The loop leaves g_clickWindow at the last entry in map order, that is the port whose window
    // handle has the largest value, or unchanged if there are no ports.
    for (const auto& [window, port] : g_ports) {
        (void)port;
        g_clickWindow = window;
    }
    (void)controller;
    SetTimer(nullptr, 0, static_cast<UINT>(after), ClickNow);
}

// Every action is logged. Only play and looping change state, and every action returns 0.
std::intptr_t Action(Controller& controller, std::intptr_t action, std::intptr_t value) {
    Log("qt MCDoAction " + Number(action) + " " + Number(value));
    switch (action) {
    case 8: // play at a rate; 0 pauses
        // A nonzero rate while already playing, or a zero rate while paused, changes nothing.
        // Starting resumes from pausedTime and arms the click.
        if (value != 0 && !controller.playing) {
            controller.startTime = controller.pausedTime;
            controller.startTicks = GetTickCount();
            controller.playing = true;
            ScheduleClick(controller);
        } else if (value == 0 && controller.playing) {
            // The position is frozen before playing is cleared, because CurrentTime reads the
            // clock only while playing.
            controller.pausedTime = CurrentTime(controller);
            controller.playing = false;
        }
        return 0;
    case 21: // looping
        controller.looping = value != 0;
        return 0;
    default:
        return 0;
    }
}

// Routines are selected by the numeric code passed from QtDispatcher, and args holds their
// arguments as pointer-sized words in call order. Each case reads only the indices it needs.
std::intptr_t Dispatch(std::uint32_t routine, const std::uintptr_t* args) {
    const auto arg = [args](int index) { return static_cast<std::intptr_t>(args[index]); };
    const auto pointer = [args](int index) { return reinterpret_cast<void*>(args[index]); };
    switch (routine) {
    case 0x00020001:
        Log("qt EnterMovies");
        return 0;
    case 0x001d0001: {
        const HWND window = static_cast<HWND>(pointer(0));
        Log("qt CreatePortAssociation " + std::string(IsWindow(window) ? "window" : "no-window") +
            " " + Number(arg(1)) + " " + Number(arg(2)));
        // One port per window: a repeat association hands back the existing port and is not
        // counted again.
        if (g_ports.count(window) == 0) {
            g_ports[window] = new Port{window};
            InterlockedIncrement(&g_objects);
        }
        return reinterpret_cast<std::intptr_t>(g_ports[window]);
    }
    case 0x001d0003: {
        Log("qt GetNativeWindowPort");
        const auto found = g_ports.find(static_cast<HWND>(pointer(0)));
        // An unassociated window yields 0.
        return found != g_ports.end() ? reinterpret_cast<std::intptr_t>(found->second) : 0;
    }
    case 0x001d0002: {
        Port* port = static_cast<Port*>(pointer(0));
        Log(std::string("qt DestroyPortAssociation") + (port == nullptr ? " none" : ""));
        // A null port, or one no longer in g_ports, is only logged.
        if (port != nullptr && g_ports.count(port->window) != 0) {
            g_ports.erase(port->window);
            delete port;
            InterlockedDecrement(&g_objects);
        }
        return 0;
    }
    case 0x001c0007: {
        bool known = false;
        for (const auto& [window, port] : g_ports) {
            // Only compares the pointer with the live ports; nothing is stored.
            known = known || pointer(0) == port;
        }
        Log(std::string("qt MacSetPort ") + (known ? "port" : "unknown"));
        return 0;
    }
    case 0x001d000a: {
        // Argument 0 is the Windows message and argument 1 the event record to fill.
        const MSG* message = static_cast<const MSG*>(pointer(0));
        QtEvent* event = static_cast<QtEvent*>(pointer(1));
        char text[40];
        std::snprintf(text, sizeof text, "qt WinEventToMacEvent 0x%04x", message->message);
        Log(text);
        event->what = 0;
        event->message = message->message;
        event->when = message->time;
        return 0;
    }
    case 0x00280017: { // in place: C string to length-prefixed
        // The string is shifted right by one byte and its length is stored in front. For example,
        // the bytes a, b, NUL become 2, a, b.
        char* text = static_cast<char*>(pointer(0));
        const std::size_t length = std::strlen(text);
        std::memmove(text + 1, text, length);
        text[0] = static_cast<char>(length);
        Log("qt c2pstr");
        return 0;
    }
    case 0x00280018: { // in place: length-prefixed to C string
        // The reverse of the case above. For example, 2, a, b becomes a, b, NUL, which needs one
        // byte past the text for the terminator.
        char* text = static_cast<char*>(pointer(0));
        const std::size_t length = static_cast<unsigned char>(text[0]);
        std::memmove(text, text + 1, length);
        text[length] = '\0';
        Log("qt p2cstr");
        return 0;
    }
    case 0x000f00e2: { // volume, folder, name → file record (here: the name as a C string)
        // Argument 2 is a length-prefixed name. Argument 3 receives that name as a NUL-terminated
        // path, so its buffer must hold the name plus one byte. Arguments 0 and 1 are only logged.
        const unsigned char* name = static_cast<const unsigned char*>(pointer(2));
        const std::string path(reinterpret_cast<const char*>(name + 1), name[0]);
        char* spec = static_cast<char*>(pointer(3));
        std::memcpy(spec, path.c_str(), path.size() + 1);
        Log("qt FSMakeFSSpec " + Number(arg(0)) + " " + Number(arg(1)) + " " + path);
        return 0;
    }
    case 0x00020192: {
        const char* path = static_cast<const char*>(pointer(0));
        Log("qt OpenMovieFile " + Number(arg(2)));
        // The path here is the C string that FSMakeFSSpec wrote into the file record.
        if (doubles::Unplayable(path)) {
            return kFileNotFound;
        }
        *static_cast<std::int16_t*>(pointer(1)) = kFileNumber;
        return 0;
    }
    case 0x000200f0: {
        Log("qt NewMovieFromFile " + Number(arg(1)) + " " + Number(arg(4)));
        // The movie's size comes from SHOWSAVER_DOUBLE_SIZE. The new movie is written through
        // argument 0 and is owned by the caller until DisposeMovie.
        const doubles::PictureSize size = doubles::EnvSize();
        *static_cast<Movie**>(pointer(0)) = new Movie{size.width, size.height};
        InterlockedIncrement(&g_objects);
        return 0;
    }
    case 0x000200d5:
        Log("qt CloseMovieFile " + Number(arg(0)));
        return 0;
    case 0x000200f9: {
        const Movie* movie = static_cast<const Movie*>(pointer(0));
        // The box always stands at (10, 20). For example, a 320x240 movie gives top 20, left 10,
        // bottom 260 and right 330.
        QtRect* box = static_cast<QtRect*>(pointer(1));
        *box = QtRect{kBoxTop, kBoxLeft, static_cast<std::int16_t>(kBoxTop + movie->height),
                      static_cast<std::int16_t>(kBoxLeft + movie->width)};
        Log("qt GetMovieBox");
        return 0;
    }
    case 0x001e0026: {
        QtRect* rect = static_cast<QtRect*>(pointer(0));
        // The offsets are truncated to 16 bits, and the sums wrap in 16 bits as well.
        const auto dh = static_cast<std::int16_t>(arg(1));
        const auto dv = static_cast<std::int16_t>(arg(2));
        rect->left = static_cast<std::int16_t>(rect->left + dh);
        rect->right = static_cast<std::int16_t>(rect->right + dh);
        rect->top = static_cast<std::int16_t>(rect->top + dv);
        rect->bottom = static_cast<std::int16_t>(rect->bottom + dv);
        Log("qt MacOffsetRect " + Number(dh) + " " + Number(dv));
        return 0;
    }
    case 0x0002018a: {
        const QtRect* box = static_cast<const QtRect*>(pointer(1));
        Log("qt NewMovieController " + RectText(*box) + " " + Number(arg(2)));
        // The controller copies the box and extends its bottom by the bar height, so a bottom of
        // 260 becomes 276. A newer controller replaces g_controller, and any earlier one is then
        // refused by Component.
        auto* controller = new Controller{static_cast<Movie*>(pointer(0)), *box};
        controller->bounds.bottom =
            static_cast<std::int16_t>(controller->bounds.bottom + kBarHeight);
        InterlockedIncrement(&g_objects);
        g_controller = controller;
        return reinterpret_cast<std::intptr_t>(controller);
    }
    case 0x0002002b:
        Log("qt GetMovieDuration");
        return Duration();
    case 0x00020009:
        Log("qt SetMovieActive " + Number(arg(1)));
        return 0;
    case 0x000200f3:
        Log("qt 0x000200f3");
        return 0;
    case 0x0002018b:
        Log("qt DisposeMovieController");
        // The current controller is forgotten only if it is the one being disposed. The controller
        // object is deleted either way.
        if (pointer(0) == g_controller) {
            g_controller = nullptr;
        }
        delete static_cast<Controller*>(pointer(0));
        InterlockedDecrement(&g_objects);
        return 0;
    case 0x00020023:
        Log("qt DisposeMovie");
        delete static_cast<Movie*>(pointer(0));
        InterlockedDecrement(&g_objects);
        return 0;
    default: {
        char text[40];
        std::snprintf(text, sizeof text, "qt unknown 0x%08x", routine);
        Log(text);
        return kUnknownRoutine;
    }
    }
}

std::intptr_t Component(void* instance, std::int32_t selector, const std::uintptr_t* args) {
    Controller* controller = static_cast<Controller*>(instance);
    // Only the current controller's calls are served. Component calls for a disposed or replaced
    // controller are logged and refused.
    if (controller == nullptr || controller != g_controller) {
        Log("qt component call on an unknown instance");
        return kUnknownRoutine;
    }
    const auto arg = [args](int index) { return static_cast<std::intptr_t>(args[index]); };
    const auto pointer = [args](int index) { return reinterpret_cast<void*>(args[index]); };
    switch (selector) {
    // Argument 0 is the event record; only its message field is logged.
    case 0x07: {
        char text[40];
        std::snprintf(text, sizeof text, "qt MCIsPlayerEvent 0x%04x",
                      static_cast<const QtEvent*>(pointer(0))->message);
        Log(text);
        return 0;
    }
    case 0x09:
        return Action(*controller, arg(0), arg(1));
    case 0x0E:
        Log("qt MCSetVisible " + Number(arg(0)));
        return 0;
    // Copies the stored bounds, which include the bar, into the caller's rectangle.
    case 0x10:
        *static_cast<QtRect*>(pointer(0)) = controller->bounds;
        Log("qt MCGetControllerBoundsRect");
        return 0;
    case 0x11: {
        controller->bounds = *static_cast<const QtRect*>(pointer(0));
        std::string line = "qt MCSetControllerBoundsRect " + RectText(controller->bounds);
        // Each live port's window rectangle and title is appended to the same log line, so the log
        // shows where the player placed the windows when it set the bounds.
        for (const auto& [window, port] : g_ports) {
            (void)port;
            RECT placed{};
            GetWindowRect(window, &placed);
            char title[MAX_PATH] = {};
            GetWindowTextA(window, title, MAX_PATH);
            line += " window " + Number(placed.left) + " " + Number(placed.top) + " " +
                    Number(placed.right) + " " + Number(placed.bottom) + " title " + title;
        }
        Log(line);
        return 0;
    }
    case 0x16:
        // The time scale is written only when an out pointer is given; the return value is the
        // current time in units.
        if (pointer(0) != nullptr) {
            *static_cast<std::int32_t*>(pointer(0)) = kUnitsPerSecond;
        }
        Log("qt MCGetCurrentTime");
        return CurrentTime(*controller);
    case 0x1D:
        Log("qt MCEnableEditing " + Number(arg(0)));
        return 0;
    default:
        Log("qt MC unknown " + Number(selector));
        return kUnknownRoutine;
    }
}

} // namespace

// Entry point the player resolves for all library routines; it just forwards to Dispatch.
extern "C" std::intptr_t __cdecl QtDispatcher(std::uint32_t routine, const std::uintptr_t* args) {
    return Dispatch(routine, args);
}

extern "C" std::intptr_t __cdecl QtCallComponent(void* instance, std::int32_t selector,
                                                 const std::uintptr_t* args) {
    return Component(instance, selector, args);
}

// Always refused with kUnknownRoutine after logging.
extern "C" std::intptr_t __cdecl QtCallComponentWithStorage(void*, const std::uintptr_t*, void*) {
    Log("qt CallComponentFunctionWithStorage");
    return kUnknownRoutine;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_DETACH) {
        // A nonzero count means ports, movies or controllers were left undisposed.
        Log("double unloaded: objects " + std::to_string(g_objects));
    }
    return TRUE;
}
