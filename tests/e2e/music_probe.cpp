// Drives the Windows player's module music (the core's module player on the host's sound seam)
// with the module-music library named on the command line, the way the show would, and adds the
// pause and resume the player offers: play, pause, resume, pause again and stop while paused.
// The library reports what it saw itself; the probe prints its own steps.
//
//   music_probe.exe LIBRARY.dll   prints "started 1|0", "paused", "resumed", "stopped"
#include "core/media/mod_music_player.h"
#include "core/media/music.h"
#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "hosts/win32/engines/engine_choice.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/win32_sound.h"
#include "hosts/win32/windows_api.h"
#include "platform/services.h"

#include <cstdio>

// The player's trace lines go to the probe's output here.
void showsaver::win32::TestTrace(std::string_view line) {
    std::printf("trace %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}

// Only module music plays here: the engines for other music are not linked into the probe.
std::unique_ptr<showsaver::platform::IMusicEngine>
showsaver::win32::CreateMusicEngine(HWND /*musicWindow*/, platform::IMusicEvents* /*events*/) {
    return nullptr;
}

namespace {

// Lets time pass while the window's messages are handled, as the show's thread would.
void Wait(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace showsaver;
    if (argc != 2) {
        std::fprintf(stderr, "usage: music_probe LIBRARY.dll\n");
        return 2;
    }
    static win32::Win32Sound sound;
    platform::Host().sound = &sound;
    ThePackageHeader().musicLibraryPath = argv[1];
    ThePreferences().muteSound = false;

    const bool started = StartMusicFile("tune.mod", false, false);
    std::printf("started %d\n", started ? 1 : 0);
    std::fflush(stdout);
    CModMusicPlayer* player = TheMusicWnd().m_pModPlayer.get();
    if (!started || player == nullptr) {
        return 1;
    }
    Wait(600);
    player->Pause();
    std::printf("paused\n");
    std::fflush(stdout);
    Wait(1000);
    (void)player->Play();
    std::printf("resumed\n");
    std::fflush(stdout);
    Wait(600);
    player->Pause();
    Wait(200);
    StopMusic();
    (void)FreeMusicLibrary();
    std::printf("stopped\n");
    return 0;
}
