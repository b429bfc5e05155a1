// showsaver-render: plays a package on the headless host, tick by tick, and writes what the
// screen shows as PNG files, and on request as one animation.
#include "animation.h"
#include "core/package/pe_overlay.h"
#include "core/saver/preferences.h"
#include "hosts/headless/headless_player.h"
#include "hosts/posix/size_text.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace showsaver::render {

namespace {

namespace fs = std::filesystem;

// A private scratch folder for one run, removed when the run ends.
class ScratchFolder {
public:
    // mkdtemp fills in the six X's of pattern in place, which is why the string's own buffer is
    // passed. On failure m_path stays empty, and Run checks for that through Path(). The trailing
    // "/" lets callers add a file name by plain concatenation.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "showsaver-render-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern + "/";
        }
    }
    // Removes the folder and everything the player left in it. Errors are collected and dropped so
    // that destruction cannot throw. Nothing is removed when the folder was never made.
    ~ScratchFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    // Copies are deleted because each copy would try to remove the same folder when it is
    // destroyed.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// "WxH" as two positive sides; false when the text is not such a size.
bool ParseSize(const std::string& text, int& width, int& height) {
    return posix::ParseSizeText(text, width, height);
}

// A signed coordinate that starts with its sign ("+0", "-1024"); pos moves past it. False when
// there is none or it lies beyond 16384 either way.
bool ParseSignedCoordinate(const std::string& text, std::size_t& pos, int& value) {
    // The sign is required, so in "WxH+X+Y" a coordinate can only start at '+' or '-'. A bare
    // digit after the size is rejected here.
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
        return false;
    }
    int read = 0;
    int consumed = 0;
    // %n stores how many characters %d used and does not count toward sscanf's result of 1. For
    // "+0-5" at pos 0, read is 0 and consumed is 2, so pos lands on "-5" for the second
    // coordinate.
    if (std::sscanf(text.c_str() + pos, "%d%n", &read, &consumed) != 1 || read < -16384 ||
        read > 16384) {
        return false;
    }
    pos += static_cast<std::size_t>(consumed);
    value = read;
    return true;
}

// Monitors, the primary first: "WxH" goes right of the previous monitor, at the top;
// "WxH+X+Y" (either sign: "WxH-1024+0") puts its top-left corner at (X, Y), so monitors may
// lie left of or above the primary. The desktop they make is at most 16384 pixels each way.
bool ParseMonitors(const std::string& text, std::vector<Rect>& monitors) {
    monitors.clear();
    int nextLeft = 0;
    std::size_t start = 0;
    // The test uses <= so that the text after the last comma is still read. The loop always runs
    // at least once, and each pass either returns false or pushes a monitor. So monitors is never
    // empty when front() is taken below.
    while (start <= text.size()) {
        // When no comma is left, find gives npos, and this clamps it to the text's end. The last
        // entry then runs to the end, and start becomes size()+1, which ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string entry = text.substr(start, comma - start);
        // The size part ends at the first sign. For "800x600-1024+0", sizeEnd is 7, so "800x600"
        // is parsed as the size and "-1024+0" as the place.
        const std::size_t sizeEnd = std::min(entry.find_first_of("+-"), entry.size());
        int width = 0;
        int height = 0;
        if (!ParseSize(entry.substr(0, sizeEnd), width, height)) {
            return false;
        }
        // Without coordinates, a monitor sits right of the previous one at the top.
        // "640x480,800x600" gives monitors from x 0 to 640 and from x 640 to 1440.
        int left = nextLeft;
        int top = 0;
        std::size_t pos = sizeEnd;
        // Once a sign follows the size, both coordinates must be present and nothing may trail
        // them. "800x600+10" fails on the missing top coordinate.
        if (pos < entry.size() &&
            (!ParseSignedCoordinate(entry, pos, left) || !ParseSignedCoordinate(entry, pos, top) ||
             pos != entry.size())) {
            return false;
        }
        // The last two values are the far edges, left+width and top+height, not the width and
        // height.
        monitors.push_back(Rect{left, top, left + width, top + height});
        // The next unplaced monitor follows this one's right edge, even when this one was placed
        // with explicit coordinates.
        nextLeft = left + width;
        start = comma + 1;
    }
    // The limit applies to the union of all monitors, not to each one. "1024x768-1024+0,16384x768"
    // spans 1024+16384 = 17408 pixels across, so it fails.
    Rect desktop = monitors.front();
    for (const Rect& monitor : monitors) {
        desktop = Union(desktop, monitor);
    }
    return desktop.Width() <= 16384 && desktop.Height() <= 16384;
}

// The tick is zero-padded to four digits, so names sort in tick order up to tick 9999. Tick 20
// gives "frame-0020.png".
std::string FrameName(std::uint32_t tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04u.png", tick);
    return name;
}

// How fast the ticks ran beside the saver's own timer (20 ticks a second): "speed: N ticks a
// second, R× real time". Only the ticks count, not the writing of frames.
std::string SpeedLine(std::uint32_t ticks, std::chrono::steady_clock::duration spent) {
    const double seconds = std::chrono::duration<double>(spent).count();
    // This guards the division below when nothing ran or the clock measured no time.
    if (ticks == 0 || seconds <= 0.0) {
        return "speed: no ticks timed";
    }
    constexpr double kRealTicksPerSecond = 20.0;
    // For example, 200 ticks in 0.5 s gives 400 ticks a second, and 400 / 20 prints as 20.00x real
    // time.
    const double perSecond = ticks / seconds;
    char text[96];
    std::snprintf(text, sizeof text,
                  "speed: %.0f ticks a second, %.2fx real time (20 ticks a second)", perSecond,
                  perSecond / kRealTicksPerSecond);
    return text;
}

std::string Hex(std::uint64_t value) {
    char text[20];
    // The value is printed as sixteen zero-padded hex digits. The 20-byte buffer holds those and
    // the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Returns 2 for unusable arguments, 1 when a file, the package or the player fails, and 0 after a
// full run.
int Run(int argc, char** argv) {
    CLI::App app{"Plays a screen-saver package without a display and writes its frames as PNG."};
    std::string package;
    std::string size = "640x480";
    int depth = 32;
    std::uint32_t ticks = 200;
    std::uint32_t every = 20;
    std::uint32_t seed = 1;
    std::optional<std::uint64_t> offset;
    bool preview = false;
    std::string monitorsText;
    bool singleMonitor = false;
    bool noFrames = false;
    std::string outDir = "out/render";
    bool quiet = false;
    app.add_option("PACKAGE", package, "the package file (or a player with its package)")
        ->required();
    CLI::Option* sizeOption =
        app.add_option("--size", size, "the screen's size, WxH")->capture_default_str();
    // --monitors excludes --size, so size keeps its default and is still parsed into the options
    // below.
    app.add_option("--monitors", monitorsText,
                   "several monitors, the primary first: WxH,WxH,... side by side, or "
                   "WxH+X+Y each at its own top-left corner (signed: WxH-1024+0)")
        ->excludes(sizeOption);
    app.add_flag("--single-monitor", singleMonitor,
                 "switch the show's multi-monitor support off, as the user's setting does");
    app.add_option("--depth", depth, "the screen's bits per pixel")
        ->check(CLI::IsMember({8, 16, 32}))
        ->capture_default_str();
    app.add_option("--ticks", ticks, "50 ms timer ticks to run, the splash included")
        ->capture_default_str();
    app.add_option("--every", every, "write the screen every K ticks")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--seed", seed, "the random generator's seed")->capture_default_str();
    app.add_option("--offset", offset,
                   "where the package starts in the file (default: found as the player finds it)");
    app.add_flag("--preview", preview,
                 "play the live preview instead of full screen: the 640x480 show scaled into a "
                 "--size window");
    app.add_option("--out", outDir, "the folder the frames go to")->capture_default_str();
    CLI::Option* noFramesOption =
        app.add_flag("--no-frames", noFrames,
                     "write no frames and keep no record of what was presented or played, only its "
                     "count (long runs)");
    std::string animationPath;
    int scale = 100;
    // --animation excludes --no-frames because animation frames are taken only on ticks where a
    // PNG is written, and --no-frames writes none.
    app.add_option("--animation", animationPath,
                   "also write the frames as one looping animation, OUT.png (animated PNG) or "
                   "OUT.gif, each frame shown K x 50 ms")
        ->excludes(noFramesOption);
    app.add_option("--scale", scale, "the animation's size in percent of the screen's")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "leave out the line for each frame written");
    // On --help or bad arguments, this macro returns from Run with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    std::unique_ptr<AnimationWriter> animation;
    // The animation is opened before any playing, so a wrong extension or an unwritable path stops
    // the run at once. The default 200 ticks with every 20 asks for 10 frames, each shown 20 × 50
    // = 1000 ms.
    if (!animationPath.empty()) {
        const std::optional<AnimationFormat> format = AnimationFormatOfPath(animationPath);
        // The message is preset for a bad extension. Open writes its own reason into it when it
        // fails, so one print covers both cases.
        std::string error = "--animation wants a file ending in .png or .gif, got " + animationPath;
        if (format) {
            animation =
                AnimationWriter::Open(animationPath, *format, static_cast<int>(ticks / every),
                                      static_cast<int>(every * 50), error);
        }
        if (!animation) {
            std::cerr << "error: " << error << "\n";
            return 2;
        }
    }

    headless::PlayerOptions options;
    if (!ParseSize(size, options.width, options.height)) {
        std::cerr << "error: --size wants WxH, got " << size << "\n";
        return 2;
    }
    if (!monitorsText.empty()) {
        if (preview) {
            std::cerr << "error: --monitors plays the full-screen saver, not the preview\n";
            return 2;
        }
        if (!ParseMonitors(monitorsText, options.monitors)) {
            std::cerr << "error: --monitors wants WxH or WxH+X+Y, comma-separated, got "
                      << monitorsText << "\n";
            return 2;
        }
    }
    // This error_code is reused below by create_directories and by the scratch-folder listing.
    std::error_code error;
    if (!fs::is_regular_file(package, error)) {
        std::cerr << "error: can't read the package " << package << "\n";
        return 1;
    }
    headless::HeadlessHost host;
    // Module music plays in show time, as on a real device: a looping tune ends and starts again
    // after its own length, not every few ticks.
    host.waveOutput.PlayInTime();
    if (singleMonitor) {
        // The user's switch lives with the shared preferences, where the saver reads it.
        (void)host.preferences.WriteString(platform::Hive::LocalMachine, SharedPreferencesKey(),
                                           "bMultiMonitorEnabled", "0");
    }
    // The package is searched for in the file only when --offset was not given.
    if (!offset) {
        const std::unique_ptr<platform::IReadableFile> file = host.files.OpenRead(package);
        PackageOffsetError offsetError = PackageOffsetError::CannotRead;
        offset = file ? FindPackageOffset(*file, &offsetError) : std::nullopt;
        if (!offset) {
            std::cerr << "error: " << DescribePackageOffsetError(offsetError) << " in " << package
                      << " (give the package's place with --offset)\n";
            return 1;
        }
    }
    if (!noFrames) {
        fs::create_directories(outDir, error);
    }
    if (error) {
        std::cerr << "error: can't make the folder " << outDir << "\n";
        return 1;
    }
    // The scratch folder is made after the early exits. It is removed when Run returns, after its
    // leftover files have been counted.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        std::cerr << "error: can't make a scratch folder\n";
        return 1;
    }
    options.modulePath = fs::absolute(package).string();
    options.packageOffset = *offset;
    options.bitsPerPixel = depth;
    options.seed = seed;
    options.preview = preview;
    options.scratchFolder = scratch.Path();

    headless::HeadlessPlayer player(host, options);
    // The host's messages are printed before success is checked, so a failed Create still shows
    // its reasons.
    const bool created = player.Create();
    for (const headless::RecordedMessage& message : host.messages) {
        std::cerr << message.text << "\n";
    }
    if (!created) {
        return 1;
    }

    std::uint32_t written = 0;
    std::size_t presented = 0;
    std::size_t sounds = 0;
    std::chrono::steady_clock::duration ticking{};
    for (std::uint32_t tick = 1; tick <= ticks; ++tick) {
        // Only Tick is timed, so the speed line leaves out PNG and animation writing.
        const auto tickStart = std::chrono::steady_clock::now();
        player.Tick();
        ticking += std::chrono::steady_clock::now() - tickStart;
        if (noFrames) {
            // The host records every rectangle, sound and music call for the tests; a long run
            // keeps only the counts it prints.
            presented += player.Screen().presented.size();
            sounds += host.playedSounds.size();
            player.Screen().presented.clear();
            host.playedSounds.clear();
            host.musicCalls.clear();
            continue;
        }
        // Frames are written on ticks every, 2×every and so on. With 200 ticks and every 20, that
        // is ticks 20 to 200, the same 10 frames the animation was opened for.
        if (tick % every != 0) {
            continue;
        }
        const std::string path = (fs::path(outDir) / FrameName(tick)).string();
        if (!player.Screen().WritePng(path)) {
            std::cerr << "error: can't write " << path << "\n";
            return 1;
        }
        // The screen is scaled by --scale before it is added. A 640x480 screen at 50 becomes a
        // 320x240 frame.
        if (animation &&
            !animation->Add(FrameFromBgrx(player.Screen().Pixels().data(), player.Screen().Width(),
                                          player.Screen().Height(), scale))) {
            std::cerr << "error: " << animation->Error() << "\n";
            return 1;
        }
        ++written;
        if (quiet) {
            continue;
        }
        // The presented count covers every rectangle since the start, because the record is
        // cleared only under --no-frames.
        std::cout << path << "  tick " << tick << "  hash " << Hex(player.Screen().Hash())
                  << "  presented " << player.Screen().presented.size() << "\n";
    }
    // This adds what the record still holds. Under --no-frames each tick cleared it after
    // counting, so nothing is counted twice. Otherwise it is the whole run's record.
    presented += player.Screen().presented.size();
    sounds += host.playedSounds.size();
    // The player is destroyed before the scratch folder is listed, so the count shows what closing
    // the show left behind.
    player.Destroy();
    if (animation) {
        if (!animation->Finish()) {
            std::cerr << "error: " << animation->Error() << "\n";
            return 1;
        }
        std::cout << "animation of " << written << " frames written to " << animationPath << "\n";
    }
    // Whatever the player left in its scratch folder after closing the show.
    std::size_t leftBehind = 0;
    // If the folder can't be listed, error is set and the iteration is empty, so leftBehind stays
    // 0.
    for (const auto& entry : fs::directory_iterator(scratch.Path(), error)) {
        static_cast<void>(entry);
        ++leftBehind;
    }
    std::cout << written << " frames of " << player.Screen().Width() << "x"
              << player.Screen().Height() << " at " << depth << " bits, " << ticks << " ticks, "
              << presented << " rectangles presented, sounds " << sounds;
    // The output folder is named only when at least one frame went into it.
    if (written > 0) {
        std::cout << ", written to " << outDir;
    }
    std::cout << ", scratch files left " << leftBehind << "\n";
    std::cout << SpeedLine(ticks, ticking) << "\n";
    return 0;
}

} // namespace

} // namespace showsaver::render

// All work happens in Run, whose result becomes the process exit code.
int main(int argc, char** argv) {
    return showsaver::render::Run(argc, argv);
}
