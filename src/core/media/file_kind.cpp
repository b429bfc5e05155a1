/*
 * Maps a file name to a numeric kind by its extension. It scans a fixed table of capitalised
 * extensions with case-insensitive comparisons, then falls back to a prefix rule for extensions
 * starting with "SAU". Network addresses are recognised the same way, by case-insensitive
 * prefixes. The case folding only covers ASCII a to z, so every table entry and prefix must
 * already be in capitals to match.
 */
#include "core/media/file_kind.h"

#include <array>
#include <cstddef>

namespace showsaver {
namespace {

// Several extensions may share one kind, for example JPG, JPE and JPEG all map to 12.
struct KindEntry {
    std::string_view extension;
    int kind;
};

// The extensions are kept in capitals; names are compared without regard to case.
constexpr std::array kKindTable{
    KindEntry{"ANI", 2},   KindEntry{"ASF", 3},    KindEntry{"ASX", 3},   KindEntry{"AVI", 4},
    KindEntry{"BMP", 5},   KindEntry{"DIB", 5},    KindEntry{"RLE", 5},   KindEntry{"CUR", 6},
    KindEntry{"FLC", 7},   KindEntry{"FLI", 8},    KindEntry{"GIF", 9},   KindEntry{"ICO", 10},
    KindEntry{"IFF", 11},  KindEntry{"JPG", 12},   KindEntry{"JPE", 12},  KindEntry{"JPEG", 12},
    KindEntry{"LBM", 13},  KindEntry{"MID", 14},   KindEntry{"MIDI", 14}, KindEntry{"MOD", 15},
    KindEntry{"MOV", 16},  KindEntry{"MP3", 17},   KindEntry{"MP2", 17},  KindEntry{"MPG", 18},
    KindEntry{"MPEG", 18}, KindEntry{"PCD", 19},   KindEntry{"PCX", 20},  KindEntry{"PICT", 21},
    KindEntry{"PIC", 21},  KindEntry{"PCT", 21},   KindEntry{"PNG", 22},  KindEntry{"QT", 23},
    KindEntry{"RA", 24},   KindEntry{"RAM", 25},   KindEntry{"RM", 26},   KindEntry{"RT", 27},
    KindEntry{"S3M", 28},  KindEntry{"SMI", 29},   KindEntry{"KTO", 30},  KindEntry{"TGA", 31},
    KindEntry{"TIF", 32},  KindEntry{"TIFF", 32},  KindEntry{"WMF", 33},  KindEntry{"WAV", 34},
    KindEntry{"XM", 35},   KindEntry{"PSD", 36},   KindEntry{"FPX", 37},  KindEntry{"FPIX", 37},
    KindEntry{"QTI", 38},  KindEntry{"QTIF", 38},  KindEntry{"ICL", 39},  KindEntry{"ACL", 40},
    KindEntry{"SND", 41},  KindEntry{"AIF", 43},   KindEntry{"AIFC", 43}, KindEntry{"AIFF", 43},
    KindEntry{"WM", 44},   KindEntry{"WMA", 45},   KindEntry{"WMV", 46},  KindEntry{"RMI", 47},
    KindEntry{"HTM", 48},  KindEntry{"HTML", 48},  KindEntry{"HTX", 48},  KindEntry{"ALX", 48},
    KindEntry{"STM", 48},  KindEntry{"SHTML", 48}, KindEntry{"SHTM", 48}, KindEntry{"DHTML", 48},
    KindEntry{"ASP", 49},  KindEntry{"SWF", 50},   KindEntry{"IT", 51},   KindEntry{"DEL", 100},
};

// Kind 42 takes every extension that starts with these letters ("SAU", "SAU2", ...).
constexpr std::string_view kSauPrefix = "SAU";

// Only ASCII lower-case letters are raised; every other byte, including non-ASCII ones, is left as
// it is.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares text with a capitalised entry, ignoring the case of text.
bool EqualsUpper(std::string_view text, std::string_view upper) {
    // Comparing lengths first stops "JPE" from matching the "JPEG" entry or the reverse.
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Upper(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

bool StartsWithUpper(std::string_view text, std::string_view upper) {
    // The size check comes first, so substr never asks for more than text holds.
    return text.size() >= upper.size() && EqualsUpper(text.substr(0, upper.size()), upper);
}

} // namespace

int GetFileKind(std::string_view name) {
    if (name.empty()) {
        return kFileKindUnknown;
    }
    // The last dot wins: "a.b.jpg" gives "jpg" and kind 12. A name ending in '.' gives an empty
    // extension, which matches no entry or prefix and yields 0.
    const std::size_t dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
    // A linear scan that returns the first entry whose extension matches.
    for (const KindEntry& entry : kKindTable) {
        if (EqualsUpper(extension, entry.extension)) {
            return entry.kind;
        }
    }
    // The prefix rule runs only after the table finds nothing, so "SAU" and "SAU2" both give 42,
    // and an exact table entry always takes precedence.
    if (StartsWithUpper(extension, kSauPrefix)) {
        return kFileKindSau;
    }
    return kFileKindUnknown;
}

bool IsNetworkAddress(std::string_view name) {
    constexpr std::array<std::string_view, 5> kPrefixes{"HTTP://", "HTTPS://", "FTP://", "FTP.",
                                                        "WWW."};
    for (std::string_view prefix : kPrefixes) {
        if (StartsWithUpper(name, prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace showsaver
