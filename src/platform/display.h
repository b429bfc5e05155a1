#pragma once

namespace showsaver::platform {

// What the core needs to know about the screen it draws for.
class IDisplay {
public:
    virtual ~IDisplay() = default;
    // Planes × bits per pixel of the desktop (8, 15, 16, 24 or 32 on real screens). The core
    // asks once and keeps the answer for the life of the process.
    [[nodiscard]] virtual int ScreenBitsPerPixel() const = 0;
};

} // namespace showsaver::platform
