/*
 * Parses a size with sscanf: exactly three conversions means nothing follows the height, because
 * the last %c would catch it. "640x480" passes; "640x480p" gives four and fails.
 */
#include "hosts/posix/size_text.h"

#include <cstdio>

namespace showsaver::posix {

bool ParseSizeText(const std::string& text, int& width, int& height) {
    int w = 0;
    int h = 0;
    char x = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

} // namespace showsaver::posix
