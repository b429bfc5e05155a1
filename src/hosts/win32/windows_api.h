#pragma once

// <windows.h> for the Windows host. The seam's methods share names with functions that
// <windows.h> turns into macros (DeleteFile, DrawText, FindResource, MessageBox), so those macros
// are removed here and the host calls the ANSI functions by their full names.
#include <windows.h>

#undef DeleteFile
#undef DrawText
#undef FindResource
#undef MessageBox
