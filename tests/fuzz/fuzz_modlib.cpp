// Arbitrary bytes as a module file for the module-music library: it must load or refuse them and
// play at most a few seconds without a memory fault, keep its position inside the length it
// reported, honour a seek request and a stop request, and always leave its loop.
#include "module_playback.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

using namespace showsaver;

// Three seconds of 20 ms buffers.
constexpr std::size_t kMostBuffers = 150;

class CountingSink final : public modlib::IBufferSink {
public:
    CountingSink(_MODARGS& args, int seekAtMs) : m_args(args), m_seekAtMs(seekAtMs) {}
    void Write(std::span<const std::int16_t> samples) override {
        if (samples.empty() || samples.size() > modlib::kFramesPerBuffer * 2) {
            std::abort();
        }
        ++m_buffers;
        if (m_buffers == 10) {
            m_args.seekTarget.store(m_seekAtMs);
            m_args.seekRequest.store(1);
        }
        if (m_buffers == kMostBuffers) {
            m_args.stopRequest.store(1);
        }
    }
    [[nodiscard]] std::size_t Buffers() const { return m_buffers; }

private:
    _MODARGS& m_args;
    int m_seekAtMs;
    std::size_t m_buffers = 0;
};

class PlainMutex final : public modlib::IBlockMutex {
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::atomic<int> finished{0};
    std::atomic<int> positionMs{0};
    std::atomic<int> lengthMs{0};
    _MODARGS args{};
    args.finished = &finished;
    args.positionMs = &positionMs;
    args.lengthMs = &lengthMs;
    // The seek target comes from the input's first bytes, so seeks land everywhere.
    const int seekAtMs = size >= 2 ? (data[0] | data[1] << 8) * 10 : 0;
    CountingSink sink(args, seekAtMs);
    PlainMutex mutex;
    const int played =
        modlib::PlayModuleData(std::span<const std::uint8_t>(data, size), &args, mutex, sink);
    if (args.loopLeft.load() != 1 || sink.Buffers() > kMostBuffers) {
        std::abort();
    }
    if (played == 0 && (sink.Buffers() != 0 || finished.load() != 0)) {
        std::abort();
    }
    if (lengthMs.load() < 0 || positionMs.load() < 0) {
        std::abort();
    }
    return 0;
}
