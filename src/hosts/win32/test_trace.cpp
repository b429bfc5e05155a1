/*
 * Appends one line per call to the file named by SHOWSAVER_TEST_TRACE, opening and closing it each
 * time.
 */
#include "hosts/win32/test_trace.h"

#include "hosts/win32/windows_api.h"

#include <string>

namespace showsaver::win32 {

void TestTrace(std::string_view line) {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableA("SHOWSAVER_TEST_TRACE", path, MAX_PATH);
    // A length of 0 means the variable is unset; MAX_PATH or more means the path didn't fit, so
    // nothing is written.
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    // OPEN_ALWAYS creates a missing file, and the shared access lets several writers append to it.
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = std::string(line) + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace showsaver::win32
