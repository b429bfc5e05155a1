#pragma once

#include <string_view>

namespace showsaver::platform {

enum class MessageIcon { Error, Warning, Information };

// Talking to the user and to the desktop.
class IShell {
public:
    virtual ~IShell() = default;
    // A modal message box with an OK button; returns when the user closed it.
    virtual void MessageBox(std::string_view text, MessageIcon icon) = 0;
};

} // namespace showsaver::platform
