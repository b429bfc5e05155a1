/*
 * Mixes the show's sounds into one SDL audio callback: the module music queue, any further
 * streams, and a single converted WAV effect, each added with saturation onto a zeroed buffer.
 * SdlWaveOutput is a bounded ring under a mutex and condition variable; writer threads block in
 * Write while it is full or paused, and the callback drains it in MixInto. SdlSound also runs a
 * counted music timer and per-tick polls from AdvanceMusicTime on the show's thread. Open must
 * succeed before effects or streams do anything, and the destructor closes every queue so blocked
 * writers return before the device closes.
 */
#include "hosts/linux/sdl_sound.h"

#include "core/media/music.h"
#include "modlib.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace showsaver::linux_host {

namespace {

// Clamps a sum widened to int, e.g. 30000 + 10000 = 40000 becomes 32767, so overlapping sounds
// clip instead of wrapping around.
[[nodiscard]] std::int16_t Saturate(int value) {
    return static_cast<std::int16_t>(std::clamp(value,
                                                int{std::numeric_limits<std::int16_t>::min()},
                                                int{std::numeric_limits<std::int16_t>::max()}));
}

} // namespace

bool SdlWaveOutput::Write(std::span<const std::int16_t> samples) {
    std::unique_lock lock(m_mutex);
    // The generation captured here lets a Reset during the wait end this write with false instead
    // of queueing stale samples into the emptied ring.
    const std::uint64_t generation = m_generation;
    std::size_t done = 0;
    while (done < samples.size()) {
        // Wakes on close, on reset, or on room while playing; a paused writer keeps waiting even
        // when there is room.
        m_changed.wait(lock, [&] {
            return m_closed || generation != m_generation || (!m_paused && m_size < m_ring.size());
        });
        if (m_closed || generation != m_generation) {
            return false;
        }
        // Copies as many samples as fit at the tail (head plus size, modulo capacity), then loops
        // to wait again, so a write longer than the ring goes in several rounds as the callback
        // drains it.
        while (done < samples.size() && m_size < m_ring.size()) {
            m_ring[(m_head + m_size) % m_ring.size()] = samples[done++];
            ++m_size;
        }
    }
    return true;
}

void SdlWaveOutput::Pause() {
    const std::lock_guard lock(m_mutex);
    m_paused = true;
}

void SdlWaveOutput::Restart() {
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

void SdlWaveOutput::Reset() {
    {
        const std::lock_guard lock(m_mutex);
        m_head = 0;
        m_size = 0;
        // Bumping the generation fails every write already waiting; later Write calls capture the
        // new value and proceed.
        ++m_generation;
    }
    m_changed.notify_all();
}

void SdlWaveOutput::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

void SdlWaveOutput::MixInto(std::int16_t* out, std::size_t count) {
    {
        const std::lock_guard lock(m_mutex);
        // While paused nothing is consumed, so queued samples keep their place and the output
        // holds only what the other sources mixed.
        if (m_paused) {
            return;
        }
        const std::size_t taken = std::min(count, m_size);
        for (std::size_t at = 0; at < taken; ++at) {
            out[at] = Saturate(out[at] + m_ring[m_head]);
            m_head = (m_head + 1) % m_ring.size();
        }
        m_size -= taken;
    }
    // Notified after the lock is released so writers waiting for room can refill what was just
    // taken.
    m_changed.notify_all();
}

SdlSound::SdlSound() = default;

SdlSound::~SdlSound() {
    // Music still playing through this device is stopped before it goes.
    ResetMusicState();
    m_wave.Close();
    for (const std::shared_ptr<SdlWaveOutput>& stream : m_streams) {
        stream->Close();
    }
    // Clears the output handed to the module library by LoadMusicLibrary, since m_wave goes with
    // this object.
    modlib::SetWaveOutput(nullptr);
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
    }
}

bool SdlSound::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = platform::kWaveSamplesPerSecond;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = platform::kWaveChannels;
    wanted.samples = 1024;
    wanted.callback = &SdlSound::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The stream's format is fixed; SDL converts for the device.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        return false;
    }
    // Unpausing starts the callback; with nothing queued it writes silence.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlSound::Callback(void* self, Uint8* stream, int length) {
    auto& sound = *static_cast<SdlSound*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // Count is in 16-bit samples across both channels, e.g. 4096 bytes give 2048 samples, that is
    // 1024 stereo frames.
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    // Zeroed first because every source only adds onto out.
    std::memset(stream, 0, static_cast<std::size_t>(length));
    sound.m_wave.MixInto(out, count);
    for (const std::shared_ptr<SdlWaveOutput>& extra : sound.m_streams) {
        extra->MixInto(out, count);
    }
    // The callback runs with the device locked, as PlayMemorySound changes the effect.
    const std::size_t left = sound.m_effect.size() - sound.m_effectAt;
    // Once the effect has played out, left is 0 and nothing more is added; an empty effect behaves
    // the same.
    const std::size_t taken = std::min(count, left);
    for (std::size_t at = 0; at < taken; ++at) {
        out[at] = Saturate(out[at] + sound.m_effect[sound.m_effectAt + at]);
    }
    sound.m_effectAt += taken;
}

bool SdlSound::PlayMemorySound(std::span<const std::uint8_t> wav) {
    if (m_device == 0 || wav.empty()) {
        return false;
    }
    SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // With freesrc set to 1, SDL_LoadWAV_RW closes the source itself, whether or not loading
    // succeeds.
    if (source == nullptr || SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length) == nullptr) {
        return false;
    }
    SDL_AudioCVT cvt{};
    std::vector<std::int16_t> converted;
    // A result of 0 means the WAV is already in the stream's format, 1 that conversion is needed,
    // and a negative one that it cannot be converted.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        platform::kWaveChannels, platform::kWaveSamplesPerSecond);
    bool ok = built >= 0;
    if (ok) {
        // SDL converts in place and may need up to len_mult times the input bytes, so the work
        // buffer is sized for the larger result.
        const std::size_t capacity = static_cast<std::size_t>(length) * std::max(cvt.len_mult, 1);
        std::vector<Uint8> work(capacity);
        std::memcpy(work.data(), buffer, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        ok = built == 0 || SDL_ConvertAudio(&cvt) == 0;
        // Without conversion the loaded length stands; otherwise len_cvt gives the converted
        // length, and a trailing odd byte is dropped when cut to whole samples.
        const std::size_t bytes = built == 0 ? length : static_cast<std::size_t>(cvt.len_cvt);
        converted.resize(bytes / sizeof(std::int16_t));
        std::memcpy(converted.data(), work.data(), converted.size() * sizeof(std::int16_t));
    }
    SDL_FreeWAV(buffer);
    if (!ok) {
        return false;
    }
    // The device lock keeps the callback from reading the effect while it is swapped; resetting
    // the position starts the new sound from its beginning.
    SDL_LockAudioDevice(m_device);
    m_effect = std::move(converted);
    m_effectAt = 0;
    SDL_UnlockAudioDevice(m_device);
    return true;
}

bool SdlSound::CreateMusicWindow(platform::IMusicEvents& events) {
    m_events = &events;
    return true;
}

bool SdlSound::StartMusicTimer(std::uint32_t periodMs) {
    // No timer runs without a music window, and a zero period is refused because zero is how
    // AdvanceMusicTime reads a stopped timer.
    if (m_events == nullptr || periodMs == 0) {
        return false;
    }
    m_timerPeriodMs = periodMs;
    m_timerElapsedMs = 0;
    return true;
}

void SdlSound::KillMusicTimer() {
    m_timerPeriodMs = 0;
}

void SdlSound::DestroyMusicWindow() {
    m_events = nullptr;
    m_timerPeriodMs = 0;
}

std::shared_ptr<SdlWaveOutput> SdlSound::AddStream() {
    if (m_device == 0) {
        return nullptr;
    }
    auto stream = std::make_shared<SdlWaveOutput>();
    // Added under the device lock because the callback walks m_streams.
    SDL_LockAudioDevice(m_device);
    m_streams.push_back(stream);
    SDL_UnlockAudioDevice(m_device);
    return stream;
}

void SdlSound::RemoveStream(const std::shared_ptr<SdlWaveOutput>& stream) {
    if (stream == nullptr) {
        return;
    }
    // Closed first so any writer blocked in Write returns false before the stream leaves the mix.
    stream->Close();
    if (m_device != 0) {
        SDL_LockAudioDevice(m_device);
        std::erase(m_streams, stream);
        SDL_UnlockAudioDevice(m_device);
    }
}

void SdlSound::AddTickPoll(const void* owner, std::function<void()> poll) {
    m_tickPolls.emplace_back(owner, std::move(poll));
}

void SdlSound::RemoveTickPoll(const void* owner) {
    // Removes every entry registered under that owner.
    std::erase_if(m_tickPolls, [owner](const auto& entry) { return entry.first == owner; });
}

void SdlSound::AdvanceMusicTime(std::uint32_t milliseconds) {
    // A poll may end its own engine's music and so take polls away: walk a copy of the owners.
    std::vector<const void*> owners;
    for (const auto& entry : m_tickPolls) {
        owners.push_back(entry.first);
    }
    for (const void* owner : owners) {
        const auto found =
            std::find_if(m_tickPolls.begin(), m_tickPolls.end(),
                         [owner](const auto& entry) { return entry.first == owner; });
        if (found != m_tickPolls.end()) {
            // The function is copied before the call because the poll may erase its own entry and
            // destroy the stored one.
            const std::function<void()> poll = found->second;
            poll();
        }
    }
    if (m_timerPeriodMs == 0) {
        return;
    }
    // Each whole period fires one OnMusicTimer and the remainder carries over, e.g. a 50 ms period
    // with 120 ms pending fires twice and keeps 20; the loop rechecks events and period because a
    // handler may stop the timer or destroy the window.
    m_timerElapsedMs += milliseconds;
    while (m_events != nullptr && m_timerPeriodMs != 0 && m_timerElapsedMs >= m_timerPeriodMs) {
        m_timerElapsedMs -= m_timerPeriodMs;
        m_events->OnMusicTimer();
    }
}

std::unique_ptr<platform::IMusicEngine> SdlSound::CreateMusicEngine() {
    // Null when no music window stands or no factory was set.
    if (m_events == nullptr || !engineFactory) {
        return nullptr;
    }
    return engineFactory(*m_events);
}

std::unique_ptr<platform::IMusicLibrary> SdlSound::LoadMusicLibrary(const std::string&) {
    // The library is linked into the player; the package's own library file is for Windows.
    modlib::SetWaveOutput(&m_wave);
    return modlib::CreateLinkedMusicLibrary();
}

} // namespace showsaver::linux_host
