#pragma once

#include "hosts/linux/command_line.h"

#include <cstdint>
#include <optional>

namespace showsaver::linux_host {

// What the tests fix from outside: the generator's seed (the clock's reading at window
// creation) and a tick after which the show timer stops, so that a screenshot catches a known
// frame.
struct TestSwitches {
    std::optional<std::uint64_t> seed;
    std::optional<std::uint32_t> tickLimit;
};

// Plays the package as the command line says until input, SIGTERM or SIGINT ends it; returns the
// process's exit code. SDL's video must be initialised.
[[nodiscard]] int PlayShow(const CommandLine& line, std::uint64_t packageOffset,
                           const TestSwitches& switches);

} // namespace showsaver::linux_host
