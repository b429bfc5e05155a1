#pragma once

#include "hosts/headless/headless_screen.h"

#include <cstdint>
#include <string>

namespace showsaver::testing {

// Golden frames are screen hashes recorded in the tests. With SHOWSAVER_REGENERATE_GOLDEN set,
// a test prints its new table instead of checking (and should then skip itself).
[[nodiscard]] bool RegeneratingGoldenFrames();

// A hash as the tables spell it: 0x0123456789ABCDEFULL.
[[nodiscard]] std::string GoldenHex(std::uint64_t value);

// Checks the screen's hash after a tick against the recorded one and appends "{tick, hash}" to
// the table. A mismatch adds a failure and writes the frame to golden-actual/<name>-<tick>.png
// below the working folder; when regenerating, the frame is written there for a look and
// nothing is checked.
void CheckGoldenFrame(headless::HeadlessScreen& screen, const std::string& name, std::uint32_t tick,
                      std::uint64_t expected, std::string& table);

} // namespace showsaver::testing
