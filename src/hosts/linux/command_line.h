#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace showsaver::linux_host {

// How the player shows the package.
enum class PlayMode {
    // A window of its own (the default), WxH of the show's screen.
    Window,
    // Borderless over every monitor, the pointer hidden.
    FullScreen,
    // The live preview: the 640 × 480 show scaled into a foreign window.
    Preview,
    // The full show drawn into a foreign window (XScreenSaver's hack window), input left alone.
    ForeignWindow,
    // The settings dialog.
    Settings,
    // --help.
    Help,
};

struct CommandLine {
    PlayMode mode = PlayMode::Window;
    std::string package;
    // The window's size in Window mode.
    int width = 640;
    int height = 480;
    // The foreign X window in Preview and ForeignWindow modes.
    std::uint64_t windowId = 0;
    std::optional<std::uint64_t> offset;
    // Silence for this run, whatever the stored setting says.
    bool mute = false;
};

// The arguments after the program name, with $XSCREENSAVER_WINDOW's value (empty when unset):
// the GNU-style options, the Windows-style /s, /p ID and /c, and XScreenSaver's -window-id ID
// and -root. Nothing and a message on stderr-worthy error text when the arguments are wrong.
struct ParsedCommandLine {
    std::optional<CommandLine> line;
    std::string error;
};
[[nodiscard]] ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                                 const std::string& xscreensaverWindow);

// The text --help prints.
[[nodiscard]] std::string UsageText();

} // namespace showsaver::linux_host
