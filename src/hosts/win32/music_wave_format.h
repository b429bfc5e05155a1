#pragma once

// The wave format module music plays in, as the system's sound functions take it; shared by the
// player's wave device and the module-music library's.
#include "hosts/win32/windows_api.h"
#include "platform/wave_output.h"

#include <mmsystem.h>

namespace showsaver::win32 {

[[nodiscard]] inline WAVEFORMATEX MusicWaveFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = platform::kWaveChannels;
    format.nSamplesPerSec = platform::kWaveSamplesPerSecond;
    format.wBitsPerSample = platform::kWaveBitsPerSample;
    format.nBlockAlign =
        static_cast<WORD>(platform::kWaveChannels * platform::kWaveBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

} // namespace showsaver::win32
