// showsaver: the native Linux player. Plays a package (or a finished .scr) in a window, full
// screen, as the live preview in a foreign window, or inside XScreenSaver's window.
#include "core/package/pe_overlay.h"
#include "hosts/linux/command_line.h"
#include "hosts/linux/gtk_settings_dialog.h"
#include "hosts/linux/linux_player.h"
#include "hosts/posix/posix_file_system.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// Xlib's default error handler ends the process. A request about a window the server has already
// destroyed (the toolkit can wake its event loop through the show window while that window
// closes) is harmless, so errors are reported and the player goes on to end cleanly.
int ReportXError(Display* display, XErrorEvent* event) {
    char text[160] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::cerr << "showsaver: X error ignored: " << text << " (request "
              << static_cast<int>(event->request_code) << ")\n";
    return 0;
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

int Run(int argc, char** argv) {
    using namespace showsaver;
    using namespace showsaver::linux_host;
    const char* xscreensaverWindow = std::getenv("XSCREENSAVER_WINDOW");
    const ParsedCommandLine parsed =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                         xscreensaverWindow != nullptr ? xscreensaverWindow : "");
    if (!parsed.line) {
        std::cerr << "showsaver: " << parsed.error << "\n";
        return 2;
    }
    const CommandLine& line = *parsed.line;
    if (line.mode == PlayMode::Help) {
        std::cout << UsageText();
        return 0;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(line.package, error)) {
        std::cerr << "showsaver: can't read the package " << line.package << "\n";
        return 1;
    }
    std::uint64_t offset = 0;
    if (line.offset) {
        offset = *line.offset;
    } else {
        posix::PosixFileSystem files;
        const auto file = files.OpenRead(line.package);
        PackageOffsetError offsetError = PackageOffsetError::CannotRead;
        const auto found = file ? FindPackageOffset(*file, &offsetError) : std::nullopt;
        if (!found) {
            std::cerr << "showsaver: " << DescribePackageOffsetError(offsetError) << " in "
                      << line.package << " (give the package's place with --offset)\n";
            return 1;
        }
        offset = *found;
    }
    if (line.mode == PlayMode::Settings) {
        return RunGtkSettings(line.package, offset);
    }

    // Installed before the video system starts, so its own handler passes errors on to this one.
    XSetErrorHandler(ReportXError);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "showsaver: no display to play on (" << SDL_GetError() << ")\n";
        return 1;
    }
    TestSwitches switches;
    switches.seed = NumberFromEnvironment("SHOWSAVER_TEST_SEED");
    if (const auto limit = NumberFromEnvironment("SHOWSAVER_TEST_TICKS")) {
        switches.tickLimit = static_cast<std::uint32_t>(*limit);
    }
    const int code = PlayShow(line, offset, switches);
    SDL_Quit();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    return Run(argc, argv);
}
