// Exercises the Windows player's registry preferences for the end-to-end tests: the proxy
// password goes through the same store the player uses, so the tests can see how it is kept.
//
//   preferences_probe.exe write TEXT   stores TEXT as the proxy password; prints "written 1|0"
//   preferences_probe.exe read         prints "read TEXT", or "read none" when there is none
#include "hosts/win32/win32_services.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSharedKey = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
constexpr const char* kPasswordValue = "ProxyAuthenticationPassword";

} // namespace

int main(int argc, char** argv) {
    showsaver::win32::RegistryPreferenceStore store;
    const auto hive = showsaver::platform::Hive::LocalMachine;
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        const bool written = store.WriteString(hive, kSharedKey, kPasswordValue, argv[2]);
        std::printf("written %d\n", written ? 1 : 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
        const auto text = store.ReadString(hive, kSharedKey, kPasswordValue);
        std::printf("read %s\n", text ? text->c_str() : "none");
        return 0;
    }
    std::fprintf(stderr, "usage: preferences_probe write TEXT | read\n");
    return 2;
}
