/*
 * Tests how GetFileKind maps the text after a name's last dot to an integer kind, how IsModuleKind
 * picks out the tracker kinds, and how IsNetworkAddress recognises names that begin with an
 * internet prefix. Most tests are tables whose cases carry a reason that is printed when a check
 * fails.
 */
#include "core/media/file_kind.h"

#include <gtest/gtest.h>

namespace showsaver {
namespace {

// One table row: the name passed in, the kind expected as a plain integer, and the reason shown on
// failure.
struct KindCase {
    const char* name;
    int kind;
    const char* why;
};

TEST(FileKind, NamesAreSortedByTheTextAfterTheirLastDot) {
    // Kinds are compared as bare numbers here; the named constants are checked in the next test.
    const KindCase cases[] = {
        {"clip.Mpeg", 18, "case does not matter"},
        {"movie.qt", 23, "two-letter extension"},
        {"anim.flc", 7, "FLC animation"},
        {"readme", 0, "a name without dot is compared whole and matches nothing"},
        {"wav", 34, "a name without dot that is itself an extension"},
        {"archive.tar.SWF", 50, "only the text after the last dot counts"},
        {"x.sau2", 42, "kind 42 compares only its first three letters"},
        {"x.SAU", 42, "the three letters alone"},
        {"x.sa", 0, "fewer than three letters is not kind 42"},
        {"", 0, "the empty name"},
        {"picture.", 0, "a name ending in a dot has an empty extension"},
        {"photo.jpe", 12, "every spelling of a kind"},
        {"photo.jpegx", 0, "other extensions must match whole"},
        {"photo.jp", 0, "a prefix of an extension is not that extension"},
        {"PAGE.DHTML", 48, "the longest web extension"},
        {"old.del", 100, "the deleted-file kind"},
        {"song.It", 51, "Impulse Tracker modules have a kind of their own"},
        {"song.itx", 0, "and only the whole extension is one"},
        {"c:\\shows.v2\\sprite", 0, "a dot in a folder name leaves an unknown extension"},
    };
    for (const auto& c : cases) {
        // The name and its reason are both printed, so a failing row is easy to find.
        EXPECT_EQ(GetFileKind(c.name), c.kind) << c.name << ": " << c.why;
    }
}

TEST(FileKind, PicturesAndMusicHaveTheKindsTheLoadersDispatchOn) {
    EXPECT_EQ(GetFileKind("a.bmp"), kFileKindBmp);
    // Two extensions can share one kind, as .rle does with .bmp.
    EXPECT_EQ(GetFileKind("a.rle"), kFileKindBmp);
    EXPECT_EQ(GetFileKind("a.JPG"), kFileKindJpeg);
    EXPECT_EQ(GetFileKind("a.png"), kFileKindPng);
    EXPECT_EQ(GetFileKind("a.mod"), kFileKindMod);
    EXPECT_EQ(GetFileKind("a.s3m"), kFileKindS3m);
    EXPECT_EQ(GetFileKind("a.xm"), kFileKindXm);
    EXPECT_EQ(GetFileKind("a.it"), kFileKindIt);
}

TEST(FileKind, OnlyTheTrackerKindsAreModuleMusic) {
    const std::pair<const char*, bool> cases[] = {
        {"a.mod", true},  {"a.S3M", true},  {"a.xm", true},   {"a.IT", true},   {"a.mid", false},
        {"a.wav", false}, {"a.mp3", false}, {"a.rmi", false}, {"a.swf", false}, {"a", false},
    };
    for (const auto& [name, module] : cases) {
        // IsModuleKind gets the kind from GetFileKind, so a name without an extension is never
        // module music.
        EXPECT_EQ(IsModuleKind(GetFileKind(name)), module) << name;
    }
}

TEST(FileKind, OnlyNamesThatBeginWithAnInternetPrefixAreNetworkAddresses) {
    // Only the very start of the name counts, in either case; a prefix later in a path, a bare
    // "www" or "httpsfoo" is not an address.
    const std::pair<const char*, bool> cases[] = {
        {"HTTP://example.com/clip.asf", true}, // prefixes in capitals
        {"FTP://host/file", true},
        {"FTP.host.org/file", true},
        {"WWW.example.com", true},
        {"http://example.com", true},
        {"c:\\media\\http://clip.asf", false}, // a prefix further on does not count
        {"/home/www.site/clip.mpg", false},
        {"https://example.com", true}, // secure addresses are network addresses too
        {"HTTPS://EXAMPLE.COM/feed", true},
        {"httpsfoo", false},
        {"", false},
        {"www", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsNetworkAddress(name), expected) << name;
    }
}

} // namespace
} // namespace showsaver
