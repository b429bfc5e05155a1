// What the engine doubles share: numbers from the environment, and the log of calls, one line
// each, appended to the file SHOWSAVER_DOUBLE_LOG names.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace doubles {

inline long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// The pretend clip's picture size, SHOWSAVER_DOUBLE_SIZE (WxH); 320 x 240 when not given.
struct PictureSize {
    int width = 320;
    int height = 240;
};
inline PictureSize EnvSize() {
    PictureSize size;
    const char* text = std::getenv("SHOWSAVER_DOUBLE_SIZE");
    if (text == nullptr || std::sscanf(text, "%dx%d", &size.width, &size.height) != 2) {
        size = PictureSize{};
    }
    return size;
}

inline void Log(const std::string& line) {
    const char* path = std::getenv("SHOWSAVER_DOUBLE_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// A file the doubles can't open: a missing one, or one that begins with UNPLAYABLE.
inline bool Unplayable(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return true;
    }
    char start[10] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, start, sizeof start, &read, nullptr) != FALSE;
    CloseHandle(file);
    return ok && read == sizeof start && std::string(start, sizeof start) == "UNPLAYABLE";
}

} // namespace doubles
