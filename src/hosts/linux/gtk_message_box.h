#pragma once

#include "platform/shell.h"

#include <functional>
#include <string>
#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace showsaver::linux_host {

// Opens the toolkit on the display the first time it is asked; false when there is no display
// to open (the caller then keeps to stderr).
[[nodiscard]] bool GtkReady();

// A modal message box with the icon and one OK button, titled with the caption (the program's
// name, as the system's box is); returns when the user closed it, or when closeRequested (asked
// every 100 ms while the box is open, when given) answers true, as after SIGTERM. The text is
// UTF-8 and shown as it stands, never read as markup. Needs GtkReady().
void ShowGtkMessageBox(std::string_view caption, std::string_view text, platform::MessageIcon icon,
                       const std::function<bool()>& closeRequested = {});

// The window a message box belongs to while a dialog runs (it then opens over that dialog);
// null when none.
void SetMessageBoxOwner(GtkWindow* owner);

} // namespace showsaver::linux_host
