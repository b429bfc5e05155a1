// Exercises the Windows player's registry preferences for the end-to-end tests: the proxy
// password goes through the same store the player uses, so the tests can see how it is kept.
//
//   preferences_probe.exe write TEXT   stores TEXT as the proxy password; prints "written 1|0"
//   preferences_probe.exe read         prints "read TEXT", or "read none" when there is none
//   preferences_probe.exe locked-save  denies writes to the machine's keys, saves the settings
//                                      through the player's code and reads them back; prints
//                                      "machine-refused 1|0", "user-copy 1|0", "read-back 1|0"
#include "core/package/package_header.h"
#include "core/saver/monitor_table.h"
#include "core/saver/preferences.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"
#include "platform/services.h"

#include <cstdio>
#include <cstring>
#include <string>

// After the system headers it builds on.
#include <sddl.h>

namespace {

constexpr const char* kSharedKey = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\prefs";
constexpr const char* kSaverKey = "SOFTWARE\\Brenvik\\Compiled ScreenSaver\\Probe Saver";
constexpr const char* kPasswordValue = "ProxyAuthenticationPassword";

// Sets the security of a local machine key to sddl; false when the key or its security can't
// be set.
bool SetMachineKeySecurity(const char* path, const char* sddl) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, WRITE_DAC, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool set = ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                    &descriptor, nullptr) != 0;
    set = set && RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    LocalFree(descriptor);
    RegCloseKey(key);
    return set;
}

// Denies setting values and making subkeys (0x6) to everybody, as Windows denies a standard
// user the local machine's keys; reading and changing the security stay allowed. (KEY_WRITE
// would also deny READ_CONTROL, which every read and the unlocking need.)
constexpr const char* kWritesDenied = "D:(D;;0x6;;;WD)(A;;KA;;;WD)";
constexpr const char* kEverythingAllowed = "D:(A;;KA;;;WD)";

// The settings dialog's OK with the machine's keys locked, through the player's own code.
int LockedSave(showsaver::win32::RegistryPreferenceStore& store) {
    using showsaver::platform::Hive;
    const bool locked = SetMachineKeySecurity(kSharedKey, kWritesDenied) &&
                        SetMachineKeySecurity(kSaverKey, kWritesDenied);
    const bool refused = locked && !store.WriteString(Hive::LocalMachine, kSharedKey, "Probe", "1");
    std::printf("machine-refused %d\n", refused ? 1 : 0);

    showsaver::platform::Host().preferences = &store;
    showsaver::ThePackageHeader().saverName = "Probe Saver";
    showsaver::MonitorTable monitors;
    monitors.count = 1;
    showsaver::TheMonitorTable() = monitors;
    showsaver::Preferences& prefs = showsaver::ThePreferences();
    prefs.muteSound = true;
    prefs.proxyAddress = "proxy.example";
    prefs.proxyPassword = "user pw";
    prefs.useRss = false;
    showsaver::SavePreferences();

    const auto userMute = store.ReadString(Hive::CurrentUser, kSharedKey, "bMuteSound");
    std::printf("user-copy %d\n", userMute && *userMute == "1" ? 1 : 0);

    showsaver::ThePreferences() = showsaver::Preferences{};
    showsaver::LoadPreferences();
    const showsaver::Preferences& read = showsaver::ThePreferences();
    const bool same = read.muteSound && read.proxyAddress == "proxy.example" &&
                      read.proxyPassword == "user pw" && !read.useRss;
    std::printf("read-back %d\n", same ? 1 : 0);

    SetMachineKeySecurity(kSharedKey, kEverythingAllowed);
    SetMachineKeySecurity(kSaverKey, kEverythingAllowed);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    showsaver::win32::RegistryPreferenceStore store;
    if (argc == 2 && std::strcmp(argv[1], "locked-save") == 0) {
        return LockedSave(store);
    }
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
    std::fprintf(stderr, "usage: preferences_probe write TEXT | read | locked-save\n");
    return 2;
}
