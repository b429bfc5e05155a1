/*
 * Wraps one alsa-lib mixer handle and one chosen element. Open silences alsa-lib's error printing,
 * opens and loads the default mixer and picks the element; ReadMute and WriteMute work through
 * that element, and Close frees the handle. Open begins with Close, so it can be called again, and
 * each failure leaves both pointers null.
 */
#include "hosts/linux/alsa_mixer.h"

#include <cstring>

namespace showsaver::linux_host {

namespace {

// alsa-lib prints every failure to stderr; a machine without a mixer is not worth a word.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

} // namespace

AlsaMixer::~AlsaMixer() {
    Close();
}

bool AlsaMixer::Open() {
    Close();
    // The handler is process-wide and stays installed after Open returns.
    snd_lib_error_set_handler(&Quiet);
    if (snd_mixer_open(&m_mixer, 0) < 0) {
        m_mixer = nullptr;
        return false;
    }
    if (snd_mixer_attach(m_mixer, "default") < 0 ||
        snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 || snd_mixer_load(m_mixer) < 0) {
        Close();
        return false;
    }
    // Only active elements with a playback switch count: "Master" is taken at once and ends the
    // search, otherwise the first such element seen is kept.
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(m_mixer); element != nullptr;
         element = snd_mixer_elem_next(element)) {
        if (snd_mixer_selem_is_active(element) == 0 ||
            snd_mixer_selem_has_playback_switch(element) == 0) {
            continue;
        }
        if (std::strcmp(snd_mixer_selem_get_name(element), "Master") == 0) {
            m_element = element;
            break;
        }
        if (m_element == nullptr) {
            m_element = element;
        }
    }
    if (m_element == nullptr) {
        Close();
        return false;
    }
    return true;
}

std::optional<bool> AlsaMixer::ReadMute() {
    int on = 0;
    // Only the front-left channel is read, while WriteMute sets every channel.
    if (m_element == nullptr ||
        snd_mixer_selem_get_playback_switch(m_element, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) {
        return std::nullopt;
    }
    // The switch is the output being on: muted is its being off.
    return on == 0;
}

bool AlsaMixer::WriteMute(bool muted) {
    return m_element != nullptr &&
           snd_mixer_selem_set_playback_switch_all(m_element, muted ? 0 : 1) >= 0;
}

void AlsaMixer::Close() {
    if (m_mixer != nullptr) {
        snd_mixer_close(m_mixer);
    }
    m_mixer = nullptr;
    m_element = nullptr;
}

} // namespace showsaver::linux_host
