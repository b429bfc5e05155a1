#include "hosts/headless/recording_wave_output.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace showsaver {
namespace {

using headless::RecordingWaveOutput;
using namespace std::chrono_literals;

// 50 ms of interleaved stereo samples at 44,100 samples a second.
constexpr std::size_t kTickOfSamples = 4410;

// Waits (at most ten seconds) until the device has taken count buffers.
bool TakesBuffers(const RecordingWaveOutput& device, std::size_t count) {
    for (int i = 0; i < 10000 && device.BufferCount() < count; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return device.BufferCount() == count;
}

// Playing in time, a device takes a buffer only once the clock has passed the buffer's length;
// the second a device keeps while nobody writes does not let a later tune rush; a reset
// releases a writer that waits for time.
TEST(RecordingWaveOutput, PlayingInTimeTakesBuffersAsTheClockMoves) {
    RecordingWaveOutput device;
    device.PlayInTime();
    device.AdvanceTime(5000); // nobody writes: one second is kept
    std::vector<bool> results;
    std::thread writer([&] {
        const std::vector<std::int16_t> buffer(kTickOfSamples, 7);
        for (int i = 0; i < 24; ++i) {
            results.push_back(device.Write(buffer));
        }
    });
    ASSERT_TRUE(TakesBuffers(device, 20)); // the kept second
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(device.BufferCount(), 20u);
    device.AdvanceTime(50);
    EXPECT_TRUE(TakesBuffers(device, 21));
    device.AdvanceTime(100);
    EXPECT_TRUE(TakesBuffers(device, 23));
    device.Reset();
    writer.join();
    ASSERT_EQ(results.size(), 24u);
    EXPECT_FALSE(results.back());
    EXPECT_EQ(device.BufferCount(), 23u);
    EXPECT_EQ(device.SampleCount(), 23u * kTickOfSamples);
}

// Not playing in time, a writer is never held by time.
TEST(RecordingWaveOutput, WithoutTheClockEveryBufferIsTakenAtOnce) {
    RecordingWaveOutput device;
    const std::vector<std::int16_t> buffer(kTickOfSamples, 7);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(device.Write(buffer));
    }
    EXPECT_EQ(device.BufferCount(), 50u);
}

} // namespace
} // namespace showsaver
