/*
 * Plays real media through GStreamer to check two things: GstPlayback's loading, length and
 * failure reports, and GstMusicEngine's end-of-tune behaviour. Test sounds are WAV bytes built in
 * memory by ToneWav and written into a per-test temporary folder, and the fixture skips every test
 * when playbin is missing. GstPlayback is driven as Open, then Preroll, then repeated TakeEvents
 * calls gathered by PollUntil. The music engine is driven by advancing an SdlSound's music time
 * and reading the engine's position.
 */
#include "hosts/linux/gst_playback.h"
#include "hosts/linux/sdl_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace showsaver::linux_host {
namespace {

namespace fs = std::filesystem;

// A 16-bit stereo 44.1 kHz WAV file of the given number of sample frames (a 440 Hz tone).
std::vector<char> ToneWav(std::uint32_t frames) {
    // Each frame is two channels of two bytes, so 11025 frames give 44100 data bytes, a quarter
    // second at 44100 frames per second.
    const std::uint32_t dataBytes = frames * 4;
    std::vector<char> bytes;
    // Writes lowest byte first, the little-endian order the WAV header and samples use.
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto put16 = [&bytes](std::uint16_t value) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    };
    const auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size counts everything after its own field: 4 bytes of WAVE, 24 bytes of fmt chunk
    // with its header, and 8 bytes of data header, hence 36 plus the samples.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);         // PCM
    put16(2);         // channels
    put32(44100);     // samples per second
    put32(44100 * 4); // bytes per second
    put16(4);         // block
    put16(16);        // bits
    tag("data");
    put32(dataBytes);
    for (std::uint32_t at = 0; at < frames; ++at) {
        // An amplitude of 8000 keeps the tone well inside the 16-bit range, and the same sample is
        // written to both channels below.
        const auto sample =
            static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * at / 44100.0));
        put16(static_cast<std::uint16_t>(sample));
        put16(static_cast<std::uint16_t>(sample));
    }
    return bytes;
}

class GstPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GstPlaybinAvailable()) {
            GTEST_SKIP() << "GStreamer's playbin is not installed";
        }
        // The random seed and the test's name keep the folders of different tests and runs apart.
        m_folder =
            fs::temp_directory_path() /
            ("showsaver-gst-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown, which runs
        // after a skipped SetUp too.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string Write(const std::string& name, const std::vector<char>& bytes) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Reads the bus until want says the events seen so far are enough, or about 20 s passed
    // (a bound for a broken pipeline, not a speed check).
    template <typename Want>
    static GstPlayback::Events PollUntil(GstPlayback& playback, Want want) {
        GstPlayback::Events seen;
        // want is asked before each poll, so a condition already met costs no wait; 2000 rounds of
        // 10 ms make the 20 s bound.
        for (int round = 0; round < 2000 && !want(seen); ++round) {
            const GstPlayback::Events events = playback.TakeEvents();
            // Flags are ORed in, so an event reported by one TakeEvents call stays seen after
            // later calls report nothing.
            seen.prerolled = seen.prerolled || events.prerolled;
            seen.ended = seen.ended || events.ended;
            seen.failed = seen.failed || events.failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }

    fs::path m_folder;
};

TEST_F(GstPlaybackTest, FilesLoadWithTheirLengthOrReportThatNothingPlaysThem) {
    // Plain text under a media file's name: no plugin reads it.
    std::vector<char> noise;
    // Builds 400 copies of a 41-character line, about 16 KB of text that no plugin reads as media.
    for (int line = 0; line < 400; ++line) {
        const std::string text = "this is a note, not a sound or a picture\n";
        noise.insert(noise.end(), text.begin(), text.end());
    }
    struct Case {
        const char* what;
        std::string path;
        bool loads;
        double seconds; // the length once loaded
    };
    const Case cases[] = {
        {"a quarter second of tone", Write("tone.wav", ToneWav(11025)), true, 0.25},
        {"two seconds of tone", Write("long.wav", ToneWav(88200)), true, 2.0},
        {"text named as a sound", Write("note.wav", noise), false, 0.0},
        {"text named as a video", Write("note.avi", noise), false, 0.0},
        {"a file that is not there", (m_folder / "missing.mp3").string(), false, 0.0},
    };
    for (const Case& c : cases) {
        GstPlayback playback(nullptr);
        // Open succeeds even for the missing file and the text files; whether anything plays them
        // shows only as a failed event after Preroll.
        ASSERT_TRUE(playback.Open(c.path, false)) << c.what;
        playback.Preroll();
        const GstPlayback::Events events = PollUntil(playback, [](const GstPlayback::Events& seen) {
            return seen.prerolled || seen.failed;
        });
        EXPECT_EQ(events.prerolled, c.loads) << c.what;
        EXPECT_EQ(events.failed, !c.loads) << c.what;
        if (c.loads) {
            // 11025 and 88200 frames are 0.25 s and 2.0 s, and a hundredth of a second is allowed
            // either way.
            EXPECT_NEAR(playback.DurationSeconds(), c.seconds, 0.01) << c.what;
            int width = 0;
            int height = 0;
            EXPECT_FALSE(playback.VideoSize(width, height)) << c.what << ": sound has no picture";
        }
    }
}

// What the music window hears.
class MusicEventsRecord final : public platform::IMusicEvents {
public:
    void OnMusicTimer() override {}
    // Counts OnMusicStopped calls so a test can tell an end reported once from one reported twice.
    void OnMusicStopped() override { ++stopped; }
    int stopped = 0;
};

TEST_F(GstPlaybackTest, MusicPlayedOnceReportsItsEndOnceAndEndlessMusicStartsOver) {
    const std::string tune = Write("tune.wav", ToneWav(11025));
    // The same quarter-second tune runs once as music played once and once as endless music, each
    // pass with its own SdlSound, music window and engine.
    for (const bool endless : {false, true}) {
        SdlSound sound; // no device opened: the sound is thrown away in time
        MusicEventsRecord events;
        ASSERT_TRUE(sound.CreateMusicWindow(events));
        GstMusicEngine engine(events, sound);
        engine.SetEndless(endless);
        ASSERT_TRUE(engine.Open(tune));
        engine.Start();
        // Until the end was reported (then a while longer, to see it is not reported twice) or
        // the tune came round; bounded for a pipeline that never gets there.
        double latest = 0.0;
        bool cameBack = false;
        int afterEnd = 0;
        // The loop stops when the position went back, 50 rounds after a stop was first reported,
        // or after 2000 rounds.
        for (int round = 0; round < 2000 && !cameBack && afterEnd < 50; ++round) {
            sound.AdvanceMusicTime(10);
            const double position = engine.PositionSeconds();
            // Only a drop of more than 0.1 s below the furthest position seen counts as starting
            // over, so small jitter in the reported position does not.
            cameBack = position + 0.1 < latest;
            latest = std::max(latest, position);
            // Counts rounds from the first reported stop on, so the loop keeps watching about 50
            // more rounds for a second report.
            afterEnd += events.stopped > 0 ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (endless) {
            EXPECT_EQ(events.stopped, 0) << "endless music is never over";
            EXPECT_TRUE(cameBack) << "endless music starts over at its end";
        } else {
            EXPECT_EQ(events.stopped, 1) << "music played once ends once";
            EXPECT_FALSE(cameBack) << "music played once does not start over";
        }
        // The window is destroyed before the next pass creates another one on a new SdlSound.
        sound.DestroyMusicWindow();
    }
    SdlSound sound;
    MusicEventsRecord events;
    ASSERT_TRUE(sound.CreateMusicWindow(events));
    GstMusicEngine missing(events, sound);
    // Unlike GstPlayback::Open above, the music engine refuses a missing file at Open itself.
    EXPECT_FALSE(missing.Open((m_folder / "gone.mp3").string()));
}

} // namespace
} // namespace showsaver::linux_host
