#pragma once

// <windows.h> for the Windows host. The seam's methods share names with functions that
// <windows.h> turns into macros (DeleteFile, FindResource, MessageBox), so those macros are
// removed here and the host calls the ANSI functions by their full names.
#include <windows.h>

#undef DeleteFile
#undef FindResource
#undef MessageBox
