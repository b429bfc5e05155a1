#pragma once

#include <string_view>

namespace showsaver::platform {

// The icon a message box shows; None shows the text alone.
enum class MessageIcon { Error, Warning, Information, None };

// Talking to the user and to the desktop.
class IShell {
public:
    virtual ~IShell() = default;
    // A modal message box with an OK button; returns when the user closed it.
    virtual void MessageBox(std::string_view text, MessageIcon icon) = 0;
    // Hands a web or mail address, already checked by the caller, to the system's opener (the
    // browser or mail program) as one argument, never through a command line or a shell; does
    // not wait for it. False when the opener could not be started.
    [[nodiscard]] virtual bool OpenAddress(std::string_view address) = 0;
};

} // namespace showsaver::platform
