// The program's side of the screen-saver framework: ScreenSaverProc turns the saver window's
// messages into calls on the portable saver session, and the process entry installs the
// Windows services before the framework runs.
#include "core/imaging/picture_file.h"
#include "core/media/media_wnd.h"
#include "core/news/news_reader.h"
#include "core/news/proxy.h"
#include "core/package/package_header.h"
#include "core/saver/saver_app.h"
#include "core/saver/saver_session.h"
#include "core/show/session_show_view.h"
#include "hosts/win32/engines/control_host.h"
#include "hosts/win32/gdi_presenter.h"
#include "hosts/win32/saver_framework.h"
#include "hosts/win32/saver_windows.h"
#include "hosts/win32/splash_window.h"
#include "hosts/win32/win32_media_engines.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"
#include "platform/media_engines.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace showsaver::win32 {

namespace {

// Everything one saver window needs, made at its creation and freed after its destruction.
struct SaverRuntime {
    explicit SaverRuntime(HWND window, Win32Desktop& desktop)
        : saverWindow(window, presenter, desktop), media(window, presenter),
          show(presenter, presenter, media), news(show),
          session(desktop, saverWindow, show, &news) {
        presenter.Attach(window);
    }

    GdiPresenter presenter;
    Win32SaverWindow saverWindow;
    Win32MediaEngines media;
    SessionShowView show;
    // The news feed downloads on a detached thread of its own, as the saver always did.
    NewsReader news;
    SaverSession session;
};

Win32Desktop& Desktop() {
    return TheDesktop();
}

std::unique_ptr<SaverRuntime>& Runtime() {
    static std::unique_ptr<SaverRuntime> runtime;
    return runtime;
}

// A switch for the end-to-end tests only: SHOWSAVER_TEST_TICKS=N stops the show timer's ticks
// after the Nth, so that a screenshot catches a known frame. It changes nothing else.
std::optional<std::uint32_t>& TickLimit() {
    static std::optional<std::uint32_t> limit;
    return limit;
}

[[nodiscard]] std::optional<std::uint64_t> NumberFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

[[nodiscard]] SaverKey KeyOf(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_SPACE:
        return SaverKey::Space;
    case VK_END:
        return SaverKey::End;
    case VK_HOME:
        return SaverKey::Home;
    case VK_LEFT:
        return SaverKey::Left;
    case VK_UP:
        return SaverKey::Up;
    case VK_RIGHT:
        return SaverKey::Right;
    case VK_DOWN:
        return SaverKey::Down;
    case VK_F2:
        return SaverKey::F2;
    default:
        return SaverKey::Other;
    }
}

// The application object's construction: what the saver does before the framework makes a
// window or runs the settings dialog.
void StartUp(SaverMode) {
    StartUpSaver(Desktop());
    UseSystemProxyAsFallback();
    // COM and control hosting on the window thread, when the saver loads.
    TheApp().prepareMediaHosting = PrepareMediaHosting;
}

// The answer of a session call, or the default saver procedure's when it left the message.
LRESULT Answer(const MessageAnswer& answer, HWND window, UINT message, WPARAM wParam,
               LPARAM lParam) {
    if (answer.handled) {
        return answer.result;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}

} // namespace

} // namespace showsaver::win32

using namespace showsaver;
using namespace showsaver::win32;

LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<SaverRuntime>& runtime = Runtime();
    if (message == WM_CREATE) {
        runtime = std::make_unique<SaverRuntime>(window, Desktop());
        runtime->saverWindow.SetCreateParameters(wParam, lParam);
        return Answer(runtime->session.OnCreate(Framework().childPreview), window, message, wParam,
                      lParam);
    }
    if (!runtime) {
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
    SaverSession& session = runtime->session;
    switch (message) {
    case WM_TIMER:
        if (wParam != 1) {
            break;
        }
        if (TickLimit() && session.ShowTicks() >= *TickLimit()) {
            return 0;
        }
        return Answer(session.OnTimer(), window, message, wParam, lParam);
    case WM_KEYDOWN:
        return Answer(session.OnKeyDown(KeyOf(wParam)), window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        return Answer(session.OnMouseMove(LOWORD(lParam)), window, message, wParam, lParam);
    case WM_PAINT: {
        // The show draws through the paint's context, so only the update area is drawn; the
        // default handling afterwards finds nothing left to paint.
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        runtime->presenter.SetPaintContext(dc);
        const MessageAnswer answer = session.OnPaint();
        runtime->presenter.SetPaintContext(nullptr);
        EndPaint(window, &paint);
        return Answer(answer, window, message, wParam, lParam);
    }
    case WM_QUERYNEWPALETTE:
        return Answer(session.OnQueryNewPalette(), window, message, wParam, lParam);
    case WM_DESTROY: {
        const LRESULT result = Answer(session.OnDestroy(), window, message, wParam, lParam);
        runtime.reset();
        return result;
    }
    default:
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}

BOOL WINAPI RegisterDialogClasses(HANDLE) {
    return TRUE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    TickLimit() = NumberFromEnvironment("SHOWSAVER_TEST_TICKS");
    InstallWin32Services(NumberFromEnvironment("SHOWSAVER_TEST_SEED"));
    // The package's side pictures (the fixed preview's, the splash's) decode by their kind.
    SetPictureFileDecoder(ReadPictureByKind);
    return RunScreenSaver(instance, GetCommandLineA(), StartUp);
}
