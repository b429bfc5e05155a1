// The module-music library linked into the native players: the four entry points on libopenmpt's
// playback loop (module_playback.cpp), playing to the host's wave output.
#include "modlib.h"

#include "module_playback.h"

#include <map>
#include <string>

namespace {

using showsaver::platform::IWaveOutput;

// The device the host gave for the next playback, and the one the current (or last) playback
// plays on, which is where the player pauses, restarts and resets it.
std::atomic<IWaveOutput*> g_device{nullptr};
std::atomic<IWaveOutput*> g_hWavOut{nullptr};

// The block's mutex: the std::mutex the player's CreatePlaybackMutex handed over.
class LinkedBlockMutex final : public showsaver::modlib::IBlockMutex {
public:
    explicit LinkedBlockMutex(void* handle) : m_mutex(static_cast<std::mutex*>(handle)) {}
    void lock() override { (m_mutex != nullptr ? *m_mutex : m_own).lock(); }
    void unlock() override { (m_mutex != nullptr ? *m_mutex : m_own).unlock(); }

private:
    std::mutex* m_mutex;
    std::mutex m_own;
};

class WaveOutputSink final : public showsaver::modlib::IBufferSink {
public:
    explicit WaveOutputSink(IWaveOutput* out) : m_out(out) {}
    void Write(std::span<const std::int16_t> samples) override {
        if (m_out != nullptr) {
            (void)m_out->Write(samples);
        }
    }

private:
    IWaveOutput* m_out;
};

} // namespace

int IsInMMPlay() {
    return showsaver::modlib::IsPlaying();
}

unsigned char GetMmpBpm() {
    return showsaver::modlib::CurrentBpm();
}

std::atomic<IWaveOutput*>* MMPGetModHWavOut() {
    return &g_hWavOut;
}

int DoMMPlay(_MODARGS* args) {
    if (args == nullptr) {
        return 0;
    }
    LinkedBlockMutex mutex(args->mutex);
    // A playback refused because another one runs must not take that one's device away.
    if (IsInMMPlay() == 0) {
        // A player that can't call SetWaveOutput stores its device through MMPGetModHWavOut.
        IWaveOutput* out = g_device.load(std::memory_order_acquire);
        if (out == nullptr) {
            out = g_hWavOut.load(std::memory_order_acquire);
        }
        g_hWavOut.store(out, std::memory_order_release);
    }
    WaveOutputSink sink(g_hWavOut.load(std::memory_order_acquire));
    return showsaver::modlib::PlayModule(args, mutex, sink);
}

namespace showsaver::modlib {

namespace {

class LinkedPlaybackMutex final : public platform::IPlaybackMutex {
public:
    [[nodiscard]] void* Handle() override { return &m_mutex; }
    void Lock() override { m_mutex.lock(); }
    void Unlock() override { m_mutex.unlock(); }

private:
    std::mutex& m_mutex = NamedMutex("qvmod");
};

class LinkedMusicLibrary final : public platform::IMusicLibrary {
public:
    [[nodiscard]] int IsInMMPlay() override { return ::IsInMMPlay(); }
    [[nodiscard]] unsigned char GetMmpBpm() override { return ::GetMmpBpm(); }
    int DoMMPlay(_MODARGS* args) override { return ::DoMMPlay(args); }
    [[nodiscard]] std::atomic<platform::IWaveOutput*>* MMPGetModHWavOut() override {
        return ::MMPGetModHWavOut();
    }
    [[nodiscard]] std::unique_ptr<platform::IPlaybackMutex> CreatePlaybackMutex() override {
        return std::make_unique<LinkedPlaybackMutex>();
    }
};

} // namespace

void SetWaveOutput(platform::IWaveOutput* output) {
    g_device.store(output, std::memory_order_release);
    // The player may pause the device before the playback thread has picked it up.
    g_hWavOut.store(output, std::memory_order_release);
}

std::mutex& NamedMutex(std::string_view name) {
    static std::mutex registryLock;
    // Mutexes are never removed, so references handed out stay valid.
    static std::map<std::string, std::mutex, std::less<>> mutexes;
    const std::lock_guard lock(registryLock);
    auto found = mutexes.find(name);
    if (found == mutexes.end()) {
        found = mutexes.try_emplace(std::string(name)).first;
    }
    return found->second;
}

std::unique_ptr<platform::IMusicLibrary> CreateLinkedMusicLibrary() {
    return std::make_unique<LinkedMusicLibrary>();
}

} // namespace showsaver::modlib
