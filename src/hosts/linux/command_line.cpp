/*
 * Turns the program's argument list into a CommandLine or an error text, accepting both long
 * options and Windows screen-saver switches. Each argument is lowercased for matching, options
 * that take a value consume the next argument, and several mode options may be given only if they
 * name the same mode. After the loop, the text of $XSCREENSAVER_WINDOW, passed in by the caller,
 * supplies a foreign-window mode when no mode was given or -root asked for it. A package is
 * required for every result except help.
 */
#include "hosts/linux/command_line.h"

#include "hosts/posix/size_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace showsaver::linux_host {

namespace {

// A window id, decimal or 0x-hexadecimal, never zero.
[[nodiscard]] std::optional<std::uint64_t> ParseWindowId(const std::string& text) {
    // Signs are refused because strtoull would take them and negate the value; base 0 reads
    // decimal, 0x hexadecimal and a leading 0 as octal, so "0x2a" and "052" both give 42.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // Trailing text or a zero fails: "12a" and "0" both give nullopt.
    if (end == nullptr || *end != '\0' || value == 0) {
        return std::nullopt;
    }
    return value;
}

[[nodiscard]] std::optional<std::uint64_t> ParseOffset(const std::string& text) {
    // It must begin with a digit, so an empty string, a sign or leading space is refused; base 0
    // applies here too, so "0x100" is 256.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// Only decides whether --window consumes the next argument; the parsed size is thrown away.
[[nodiscard]] bool IsSize(const std::string& text) {
    int w = 0;
    int h = 0;
    return posix::ParseSizeText(text, w, h);
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                                   const std::string& xscreensaverWindow) {
    CommandLine line;
    bool modeGiven = false;
    bool rootAsked = false;
    // Repeating the same mode is allowed; a second, different mode fails.
    const auto setMode = [&](PlayMode mode) -> bool {
        if (modeGiven && line.mode != mode) {
            return false;
        }
        modeGiven = true;
        line.mode = mode;
        return true;
    };
    const auto fail = [](std::string text) { return ParsedCommandLine{std::nullopt, text}; };

    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& arg = arguments[at];
        const bool hasNext = at + 1 < arguments.size();
        // The Windows switches are case-insensitive and may carry their number after a colon.
        std::string lower;
        for (const char c : arg) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Help returns at once, so later arguments, even bad ones, and the package check are
        // skipped.
        if (lower == "--help" || lower == "-h") {
            line.mode = PlayMode::Help;
            return {line, {}};
        }
        if (lower == "--fullscreen" || lower == "/s" || lower == "-s") {
            if (!setMode(PlayMode::FullScreen)) {
                return fail("choose one of --fullscreen, --window, --preview, --window-id");
            }
        } else if (lower == "--window") {
            if (!setMode(PlayMode::Window)) {
                return fail("choose one of --fullscreen, --window, --preview, --window-id");
            }
            // The size is optional: a next argument that is not a size is left for the next round,
            // for example as the package.
            if (hasNext && IsSize(arguments[at + 1])) {
                (void)posix::ParseSizeText(arguments[++at], line.width, line.height);
            }
        } else if (lower == "--preview" || lower == "/p" || lower.starts_with("/p:") ||
                   lower == "--window-id" || lower == "-window-id") {
            // "/p" and "/p:…" count as preview because both start with "/p"; both window-id
            // spellings draw into a foreign window.
            const bool preview = lower == "--preview" || lower.starts_with("/p");
            std::string id;
            if (lower.starts_with("/p:")) {
                // Taken from the original argument, not the lowercased one.
                id = arg.substr(3);
            } else if (hasNext) {
                id = arguments[++at];
            }
            // With no next argument the id stays empty, which ParseWindowId rejects.
            const auto window = ParseWindowId(id);
            if (!window) {
                return fail(arg + " wants a window id, decimal or 0x hexadecimal");
            }
            if (!setMode(preview ? PlayMode::Preview : PlayMode::ForeignWindow)) {
                return fail("choose one of --fullscreen, --window, --preview, --window-id");
            }
            line.windowId = *window;
        } else if (lower == "-root" || lower == "--root") {
            // Only noted here; the environment decides it after the loop.
            rootAsked = true;
        } else if (lower == "--settings" || lower == "/c" || lower.starts_with("/c:") ||
                   lower == "-c") {
            // Any number after "/c:" is ignored.
            if (!setMode(PlayMode::Settings)) {
                return fail("--settings opens the settings, not the show");
            }
        } else if (lower == "--mute" || lower == "-mute") {
            line.mute = true;
        } else if (lower == "--offset") {
            const auto offset = hasNext ? ParseOffset(arguments[++at]) : std::nullopt;
            if (!offset) {
                return fail("--offset wants the package's place in bytes");
            }
            line.offset = offset;
        } else if (arg.size() > 1 && (arg[0] == '-' || (arg[0] == '/' && arg.size() == 2))) {
            return fail("unknown option " + arg + " (see --help)");
        } else if (line.package.empty()) {
            line.package = arg;
        } else {
            return fail("one package at a time: " + arg);
        }
    }
    // XScreenSaver names its window in the environment; an explicit mode wins over it.
    if (!modeGiven || rootAsked) {
        // An explicit --window-id given together with -root keeps its mode but takes the
        // environment's id in place of its own; without -root, an unset or unreadable variable
        // leaves the default mode.
        if (const auto window = ParseWindowId(xscreensaverWindow)) {
            if (modeGiven && line.mode != PlayMode::ForeignWindow) {
                return fail("-root draws into $XSCREENSAVER_WINDOW; it takes no other mode");
            }
            line.mode = PlayMode::ForeignWindow;
            line.windowId = *window;
            modeGiven = true;
        } else if (rootAsked) {
            return fail("-root needs $XSCREENSAVER_WINDOW (run it from XScreenSaver)");
        }
    }
    // Reached even when a mode was found, so every mode but help needs a package.
    if (line.package.empty()) {
        return fail("which package? (see --help)");
    }
    return {line, {}};
}

// Lists the slash switches but not their dash forms -s and -c, which ParseCommandLine also
// accepts.
std::string UsageText() {
    return "Usage: showsaver PACKAGE_OR_SCR [MODE] [--offset N]\n"
           "\n"
           "Plays a screen-saver package: a bare package, or a finished .scr with its package\n"
           "behind the program.\n"
           "\n"
           "Modes (one of):\n"
           "  --window [WxH]    a window of its own, 640x480 unless given (the default)\n"
           "  --fullscreen, /s  full screen over every monitor\n"
           "  --preview ID, /p ID\n"
           "                    the live preview, scaled into the X window ID\n"
           "  --window-id ID    the show drawn into the X window ID (XScreenSaver's hack\n"
           "                    window; $XSCREENSAVER_WINDOW is used when no mode is given,\n"
           "                    and by -root)\n"
           "  --settings, /c    the settings dialog\n"
           "\n"
           "Options:\n"
           "  --mute            no sound for this run (the stored setting stays)\n"
           "  --offset N        where the package starts in the file (default: found as\n"
           "                    showsaver-render finds it)\n"
           "  --help            this text\n"
           "\n"
           "In a window or full screen, any key, a click or a pointer move ends the show;\n"
           "with news, Space and the arrow keys steer the news box. Window ids are decimal\n"
           "or 0x hexadecimal. The settings live in $XDG_CONFIG_HOME/showsaver/showsaver.conf.\n";
}

} // namespace showsaver::linux_host
