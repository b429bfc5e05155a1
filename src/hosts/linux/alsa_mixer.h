#pragma once

#include "platform/mixer.h"

#include <alsa/asoundlib.h>

namespace showsaver::linux_host {

// The master output's mute switch through alsa-lib: the playback switch of the "Master" control
// of the default mixer (else the first control that has a playback switch). Best effort: a
// machine without a sound card, or whose default device has no such control, has no mixer.
class AlsaMixer final : public platform::IMasterMixer {
public:
    AlsaMixer() = default;
    ~AlsaMixer() override;
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    [[nodiscard]] bool Open() override;
    [[nodiscard]] std::optional<bool> ReadMute() override;
    [[nodiscard]] bool WriteMute(bool muted) override;
    void Close() override;

private:
    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_element = nullptr;
};

} // namespace showsaver::linux_host
