#pragma once

// <windows.h> for the Windows host. The seam's methods share names with functions that
// <windows.h> turns into macros (DeleteFile, DrawText, FindResource, MessageBox), so those macros
// are removed here and the host calls the ANSI functions by their full names.
#include <windows.h>

#undef DeleteFile
#undef DrawText
#undef FindResource
#undef MessageBox

namespace showsaver::win32 {

// An exported function of a loaded library, cast to its type; null when the library or the
// function is missing.
template <class Proc>
[[nodiscard]] Proc FindExport(HMODULE library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

} // namespace showsaver::win32
