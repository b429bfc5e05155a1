#pragma once

#include <string_view>

namespace showsaver::win32 {

// For the end-to-end tests only: with SHOWSAVER_TEST_TRACE naming a file, appends the line to
// it (the mixer's steps), so that a test can see which path ran. Nothing otherwise. The player
// and its module-music library both write there.
void TestTrace(std::string_view line);

} // namespace showsaver::win32
