#pragma once

#include <optional>

namespace showsaver::platform {

// The mute switch of the computer's master output (the speakers line of the first mixer).
class IMasterMixer {
public:
    virtual ~IMasterMixer() = default;
    // Opens the first mixer device and finds the mute control of its speakers line; false
    // (and nothing held open) when there is no device or no such control.
    [[nodiscard]] virtual bool Open() = 0;
    // The mute control's value; nothing when it can't be read. Only after Open succeeded.
    [[nodiscard]] virtual std::optional<bool> ReadMute() = 0;
    // Sets the mute control; false when the mixer refused. Only after Open succeeded.
    [[nodiscard]] virtual bool WriteMute(bool muted) = 0;
    // Lets go of what Open opened. Only after Open succeeded.
    virtual void Close() = 0;
};

} // namespace showsaver::platform
