#include "hosts/headless/recording_wave_output.h"
#include "modlib.h"
#include "support/module_fixtures.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace showsaver {
namespace {

using authoring::ModuleSong;

// At 125 beats per minute a tick lasts 20 ms, 882 sample frames at 44,100 Hz; a row at speed 6
// is six ticks.
constexpr std::size_t kFramesPerRow = 6 * 882;
constexpr int kMsPerRow = 6 * 20;

// The block as the player fills it before a playback.
struct Playback {
    std::atomic<int> finished{0};
    std::atomic<int> positionMs{0};
    std::atomic<int> lengthMs{0};
    _MODARGS args{};

    explicit Playback(const std::string& path) {
        std::strncpy(args.path, path.c_str(), sizeof(args.path) - 1);
        args.finished = &finished;
        args.positionMs = &positionMs;
        args.lengthMs = &lengthMs;
        args.mutex = &modlib::NamedMutex("qvmod");
    }
};

void Patch16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Patch32(std::uint8_t* p, std::uint32_t v) {
    Patch16(p, static_cast<std::uint16_t>(v));
    Patch16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// The XM writer's first instrument: after the header and the unpacked patterns.
[[nodiscard]] std::size_t FirstXmInstrument(const Bytes& xm) {
    std::size_t at = 60 + LoadLE32(xm.data() + 60);
    for (int pattern = 0; pattern < LoadLE16(xm.data() + 70); ++pattern) {
        at += LoadLE32(xm.data() + at) + LoadLE16(xm.data() + at + 7);
    }
    return at;
}

[[nodiscard]] int Loudest(const std::vector<std::int16_t>& samples) {
    int loudest = 0;
    for (std::int16_t sample : samples) {
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

class ModlibTest : public ::testing::Test {
protected:
    ModlibTest() { modlib::SetWaveOutput(&m_output); }
    ~ModlibTest() override { modlib::SetWaveOutput(nullptr); }

    [[nodiscard]] std::string Write(const std::string& name, const Bytes& bytes) {
        return testing::WriteFileBytes(m_folder.Path() / name, bytes);
    }

    testing::TempFolder m_folder;
    headless::RecordingWaveOutput m_output;
};

TEST_F(ModlibTest, EachFormatPlaysToItsEndWithTheExpectedLengthAndSound) {
    struct Case {
        const char* what;
        const char* file;
        Bytes (*writer)(const ModuleSong&);
        int rows;
        // Part of the type name the library gives the format.
        const char* typeMark;
    };
    const Case cases[] = {
        // ProTracker patterns always have 64 rows.
        {"MOD", "song.mod", authoring::WriteModModule, 64, "ProTracker"},
        {"S3M", "song.s3m", authoring::WriteS3mModule, 64, "Scream Tracker 3"},
        // FastTracker and Impulse Tracker patterns choose their row count.
        {"XM", "song.xm", authoring::WriteXmModule, 32, "FastTracker 2"},
        {"IT", "song.it", nullptr, 16, "Impulse Tracker"},
    };
    for (const Case& c : cases) {
        m_output.Clear();
        const std::string path = Write(
            c.file, c.writer != nullptr ? c.writer(testing::TwoVoiceSong("modlib test", c.rows))
                                        : testing::ImpulseTrackerSong("modlib test", c.rows));
        Playback playback(path);
        EXPECT_EQ(DoMMPlay(&playback.args), 1) << c.what;

        const std::size_t frames = static_cast<std::size_t>(c.rows) * kFramesPerRow;
        EXPECT_EQ(m_output.SampleCount(), frames * 2) << c.what;
        EXPECT_GT(Loudest(m_output.Samples()), 1000) << c.what;
        EXPECT_EQ(playback.lengthMs.load(), c.rows * kMsPerRow) << c.what;
        EXPECT_EQ(playback.positionMs.load(), c.rows * kMsPerRow) << c.what;
        EXPECT_EQ(playback.finished.load(), 1) << c.what;
        EXPECT_EQ(playback.args.loopLeft.load(), 1) << c.what;
        EXPECT_EQ(IsInMMPlay(), 0) << c.what;
        EXPECT_EQ(GetMmpBpm(), 125) << c.what;
        const MMPMODINFO* info = playback.args.moduleInfo.load();
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_STREQ(info->name, "modlib test") << c.what;
        EXPECT_NE(std::string(info->typeName).find(c.typeMark), std::string::npos)
            << c.what << ": " << info->typeName;
    }
}

TEST_F(ModlibTest, StopRequestEndsPlaybackBeforeTheNextBuffer) {
    const std::string path =
        Write("song.mod", authoring::WriteModModule(testing::TwoVoiceSong("stop", 64)));
    Playback playback(path);
    // The request comes while the tenth buffer is being played, as a player's stop would.
    m_output.onBuffer = [&](std::size_t number) {
        EXPECT_EQ(IsInMMPlay(), 1);
        if (number == 10) {
            playback.args.stopRequest.store(1);
        }
    };
    EXPECT_EQ(DoMMPlay(&playback.args), 1);
    EXPECT_EQ(m_output.BufferCount(), 10u);
    EXPECT_EQ(m_output.SampleCount(), 10u * 882 * 2);
    EXPECT_EQ(playback.finished.load(), 0);
    EXPECT_EQ(playback.args.loopLeft.load(), 1);
    // The position is where the tenth tick of 20 ms ended.
    EXPECT_EQ(playback.positionMs.load(), 10 * 20);
}

TEST_F(ModlibTest, SeekRequestJumpsAndIsCleared) {
    const std::string path =
        Write("song.mod", authoring::WriteModModule(testing::TwoVoiceSong("seek", 64)));
    Playback playback(path);
    // From the first buffer on, jump to the second half (row 32, 3,840 ms).
    m_output.onBuffer = [&](std::size_t number) {
        if (number == 1) {
            playback.args.seekTarget.store(32 * kMsPerRow);
            playback.args.seekRequest.store(1);
        }
    };
    EXPECT_EQ(DoMMPlay(&playback.args), 1);
    EXPECT_EQ(playback.args.seekRequest.load(), 0);
    EXPECT_EQ(playback.finished.load(), 1);
    // One buffer before the jump, then the 32 rows left.
    EXPECT_EQ(m_output.SampleCount(), (882 + 32 * kFramesPerRow) * 2);
}

TEST_F(ModlibTest, PlayingAgainStartsFromTheBeginningWithTheSameSound) {
    const std::string path =
        Write("song.xm", authoring::WriteXmModule(testing::TwoVoiceSong("loop", 16)));
    Playback first(path);
    EXPECT_EQ(DoMMPlay(&first.args), 1);
    const std::vector<std::int16_t> once = m_output.Samples();
    Playback second(path);
    EXPECT_EQ(DoMMPlay(&second.args), 1);
    const std::vector<std::int16_t> twice = m_output.Samples();
    ASSERT_EQ(twice.size(), once.size() * 2);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin() + once.size()));
}

TEST_F(ModlibTest, ModuleRecordsGrowOnlyWithDifferentModules) {
    // Looping music plays the same module again at every end; each playback publishes a record
    // the player may read at any time, so the records are kept, but one per module.
    const std::string loop =
        Write("loop.xm", authoring::WriteXmModule(testing::TwoVoiceSong("loop", 16)));
    const std::string other =
        Write("other.xm", authoring::WriteXmModule(testing::TwoVoiceSong("other", 16)));
    Playback first(loop);
    Playback again(loop);
    Playback different(other);
    for (Playback* playback : {&first, &again, &different}) {
        EXPECT_EQ(DoMMPlay(&playback->args), 1);
    }
    const MMPMODINFO* record = first.args.moduleInfo.load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(again.args.moduleInfo.load(), record);
    ASSERT_NE(different.args.moduleInfo.load(), nullptr);
    EXPECT_NE(different.args.moduleInfo.load(), record);
    EXPECT_STREQ(record->name, "loop");
    EXPECT_STREQ(different.args.moduleInfo.load()->name, "other");
}

TEST_F(ModlibTest, SecondPlaybackWhilePlayingIsRefused) {
    const std::string path =
        Write("song.mod", authoring::WriteModModule(testing::TwoVoiceSong("busy", 64)));
    Playback playback(path);
    Playback intruder(path);
    int nested = -1;
    m_output.onBuffer = [&](std::size_t number) {
        if (number == 1) {
            nested = DoMMPlay(&intruder.args);
            playback.args.stopRequest.store(1);
        }
    };
    EXPECT_EQ(DoMMPlay(&playback.args), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(intruder.args.loopLeft.load(), 0);
}

TEST_F(ModlibTest, FileThatIsNoModuleEndsAtOnceWithoutEnding) {
    const std::string path = Write("noise.mod", Bytes(100, 0x55));
    Playback playback(path);
    EXPECT_EQ(DoMMPlay(&playback.args), 0);
    // Nothing was played, so nothing has ended: the player keeps such music silent.
    EXPECT_EQ(playback.finished.load(), 0);
    EXPECT_EQ(playback.lengthMs.load(), 0);
    EXPECT_EQ(playback.args.loopLeft.load(), 1);
    EXPECT_EQ(playback.args.moduleInfo.load(), nullptr);
    EXPECT_EQ(m_output.BufferCount(), 0u);
    EXPECT_EQ(IsInMMPlay(), 0);
}

TEST_F(ModlibTest, HostileModulesEndCleanly) {
    // Sample 1's loop of a ProTracker module starts and runs far past the sample's end (the
    // header's loop words sit at bytes 46 and 48).
    Bytes wildLoop = authoring::WriteModModule(testing::TwoVoiceSong("wild loop", 64));
    Patch16(wildLoop.data() + 46, 0xFFFF);
    Patch16(wildLoop.data() + 48, 0xFFFF);
    // The first FastTracker instrument claims sixteen samples with enormous headers and a
    // sample far longer than the file.
    Bytes wildInstrument = authoring::WriteXmModule(testing::TwoVoiceSong("wild instrument", 32));
    const std::size_t instrument = FirstXmInstrument(wildInstrument);
    Patch16(wildInstrument.data() + instrument + 27, 16);
    Patch32(wildInstrument.data() + instrument + 29, 0x7FFFFFFF);
    Patch32(wildInstrument.data() + instrument + LoadLE32(wildInstrument.data() + instrument),
            0x7FFFFFF0);
    const Bytes it = testing::ImpulseTrackerSong("cut", 16);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"MOD with a loop outside its sample", wildLoop},
        {"XM with an impossible instrument", wildInstrument},
        {"IT cut inside its sample header", Bytes(it.begin(), it.begin() + 230)},
        {"IT cut inside its pattern", Bytes(it.begin(), it.end() - 8)},
    };
    for (const Case& c : cases) {
        m_output.Clear();
        Playback playback(Write("hostile", c.bytes));
        // Three seconds at most: whatever the library makes of it, it ends and leaves its loop.
        m_output.onBuffer = [&](std::size_t number) {
            if (number == 150) {
                playback.args.stopRequest.store(1);
            }
        };
        (void)DoMMPlay(&playback.args);
        EXPECT_EQ(playback.args.loopLeft.load(), 1) << c.what;
        EXPECT_LE(m_output.BufferCount(), 150u) << c.what;
        EXPECT_EQ(IsInMMPlay(), 0) << c.what;
    }
}

} // namespace
} // namespace showsaver
