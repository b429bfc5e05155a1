/*
 * Gives the Linux player its platform services and installs them process-wide. The constructor
 * reads the locale, picks the matching code page, and points every service slot at a member of
 * this object or at itself through its interfaces. The destructor puts the earlier services back.
 * So each platform::Host() user sees this host only while it lives. Monitors come from RandR where
 * an X display opens, else from SDL. A window's client area replaces them when windowAsMonitor is
 * set.
 */
#include "hosts/linux/linux_host.h"

#include "core/news/news_box.h"
#include "core/news/proxy.h"
#include "core/package/language.h"
#include "core/show/builtin_background.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace showsaver::linux_host {

// Takes the leading letters, lowercased, and looks them up in the table. For example, "pt_BR@euro"
// stops at '_' and gives "pt", which is 0x0816.
std::uint16_t LanguageIdFromLocale(std::string_view locale) {
    // The language part of "de_DE.UTF-8" or "pt_BR@euro", with Windows' primary language ids
    // and their default sublanguage.
    struct Row {
        std::string_view code;
        std::uint16_t languageId;
    };
    constexpr std::array<Row, 8> kRows{{{"en", 0x0409},
                                        {"fr", 0x040C},
                                        {"de", 0x0407},
                                        {"es", 0x0C0A},
                                        {"it", 0x0410},
                                        {"nl", 0x0413},
                                        {"pt", 0x0816},
                                        {"ru", 0x0419}}};
    std::string code;
    // "DE" matches "de" after lowercasing. "C" and "POSIX" read as "c" and "posix", match no row
    // and fall back to English, as does an empty locale.
    for (const char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Row& row : kRows) {
        if (code == row.code) {
            return row.languageId;
        }
    }
    // Any language not in the table gets the English id, the same as the first row.
    return 0x0409;
}

namespace {

// The value of the first of the variables that is set and not empty; empty when none is.
[[nodiscard]] std::string FirstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset, so LC_ALL="" falls through to
        // LC_MESSAGES and then LANG.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace

std::string TrustedCertificatesFromEnvironment() {
    // When both are set, CURL_CA_BUNDLE wins because it is listed first.
    return FirstSetVariable({"CURL_CA_BUNDLE", "SSL_CERT_FILE"});
}

// m_codePage is initialised from m_languageId, so m_languageId must stay declared before it.
// m_previous copies the services in place before any slot below is overwritten.
LinuxHost::LinuxHost(std::string modulePath, std::uint64_t packageOffset)
    : m_previous(platform::Host()), m_modulePath(std::move(modulePath)),
      m_packageOffset(packageOffset),
      m_languageId(LanguageIdFromLocale(FirstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"}))),
      m_codePage(CodePageForLanguage(LanguageIndexFromLanguageId(m_languageId))) {
    // The converter asks for the code page's iconv name, "windows-" followed by its number. It
    // captures the code page by value, so the shared converter keeps working even if this host is
    // gone.
    textConverter = std::make_shared<posix::IconvTextConverter>([codePage = m_codePage] {
        return "windows-" + std::to_string(static_cast<int>(codePage));
    });
    // Slots get raw pointers into this object, except the four shared_ptr members. Those are
    // shared so that a download thread keeps them alive.
    platform::Services& services = platform::Host();
    services.files = &files;
    services.module = this;
    services.preferences = &keptPreferences;
    services.shell = this;
    services.locale = this;
    services.folders = &folders;
    services.clock = this;
    services.display = this;
    services.graphics = &graphics;
    services.sharedFiles = sharedFiles;
    services.sockets = sockets;
    services.internet = internet;
    services.textConverter = textConverter;
    services.monitors = this;
    services.mixer = &mixer;
    services.sound = &sound;
    services.text = &textRenderer;
    services.memory = &memory;
    // The process's start-up, for every mode: the settings store the system's proxy they read.
    UseSystemProxyAsFallback();
}

// Restores the whole Services value captured at construction, undoing every slot set above.
LinuxHost::~LinuxHost() {
    platform::Host() = m_previous;
}

std::optional<Bytes> LinuxHost::FindResource(std::string_view type, std::string_view name) const {
    ByteView bytes;
    if (type == kBackgroundResourceType && name == kBackgroundResourceName) {
        bytes = BuiltinBackgroundJpeg();
    } else if (type == kBackgroundResourceType && name == kPreviewResourceName) {
        bytes = BuiltinPreviewJpeg();
    } else if (type == kRssBoxResourceType && name == kRssBoxResourceName) {
        bytes = BuiltinRssBoxPng();
    } else {
        return std::nullopt;
    }
    // Each call returns a fresh copy of the built-in image bytes. An unknown type or name pair
    // yields nullopt.
    return Bytes(bytes.begin(), bytes.end());
}

void LinuxHost::MessageBox(std::string_view text, platform::MessageIcon icon) {
    // The counter rises before the message is shown. PlayShow compares it across OnCreate to tell
    // whether opening the package failed.
    ++messagesShown;
    std::cerr << "showsaver: " << text << "\n";
    if (showMessage) {
        showMessage(text, icon);
    }
}

bool LinuxHost::OpenAddress(std::string_view address) {
    // The desktop's opener gets the address as its one argument, without a shell; a child of
    // its own (which the opener leaves at once) so that nothing waits for the browser.
    const std::string program = "xdg-open";
    // posix_spawnp needs mutable char pointers, so the address is copied into a string of its own.
    std::string argument(address);
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for the program. A nonzero result, such as when the program
    // cannot be found, reports failure.
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The detached thread reaps the child with waitpid, so it does not linger as a zombie. The
    // caller never blocks on it.
    std::thread([child] {
        int status = 0;
        (void)waitpid(child, &status, 0);
    }).detach();
    // True only means the opener started, not that the address opened.
    return true;
}

std::string LinuxHost::WideToAnsi(std::u16string_view text) const {
    return showsaver::WideToAnsi(text, m_codePage);
}

std::uint64_t LinuxHost::NowSeconds() const {
    // A set fixedSeconds replaces the clock entirely, so every reading is the same value.
    if (fixedSeconds) {
        return *fixedSeconds;
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

void LinuxHost::Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::vector<Rect> LinuxHost::EnumerateMonitors() {
    // A show in a window sees exactly one monitor, its client area, and X is never opened.
    if (windowAsMonitor) {
        return {*windowAsMonitor};
    }
    std::vector<Rect> monitors;
    // RandR's monitors (which include those an administrator set by hand): the primary first
    // where the server names one, then the server's order.
    if (Display* display = XOpenDisplay(nullptr)) {
        int count = 0;
        // The display is opened and closed on every call. The last argument asks for active
        // monitors only.
        XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int at = 0; info != nullptr && at < count; ++at) {
            // Edges are exclusive. For example, a monitor at x 1920 that is 1280 wide gives left
            // 1920 and right 3200.
            const Rect rect{info[at].x, info[at].y, info[at].x + info[at].width,
                            info[at].y + info[at].height};
            if (info[at].primary != 0) {
                // Inserting at the front puts the primary monitor first, while the others keep the
                // server's order.
                monitors.insert(monitors.begin(), rect);
            } else {
                monitors.push_back(rect);
            }
        }
        if (info != nullptr) {
            XRRFreeMonitors(info);
        }
        XCloseDisplay(display);
    }
    if (!monitors.empty()) {
        return monitors;
    }
    // SDL is used when no X display opens or RandR reports nothing. A display whose bounds call
    // fails is skipped, so the result can be empty.
    const int displays = SDL_GetNumVideoDisplays();
    for (int at = 0; at < displays; ++at) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(at, &bounds) == 0) {
            monitors.push_back(Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
        }
    }
    return monitors;
}

Rect LinuxHost::DesktopRect() {
    if (windowAsMonitor) {
        return *windowAsMonitor;
    }
    // The X screen: the root window's area, which holds every monitor.
    if (Display* display = XOpenDisplay(nullptr)) {
        const int screen = DefaultScreen(display);
        // The root window always starts at 0,0, so the rectangle is the screen's full size.
        const Rect rect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        XCloseDisplay(display);
        return rect;
    }
    // Reached only when no X display opens. It unions whatever EnumerateMonitors returns, which
    // then comes from SDL.
    Rect desktop;
    for (const Rect& monitor : EnumerateMonitors()) {
        desktop = Union(desktop, monitor);
    }
    return desktop;
}

} // namespace showsaver::linux_host
