#pragma once

#include <cstdint>

namespace showsaver::platform {

// Time as the host keeps it.
class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since the epoch, for seeding the show's generator.
    [[nodiscard]] virtual std::uint64_t NowSeconds() const = 0;
    // Blocks the calling thread; used only where the player must wait for another process
    // (a media engine letting go of a file at shutdown).
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

} // namespace showsaver::platform
