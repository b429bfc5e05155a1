#include "core/saver/master_mute.h"

#include "platform/services.h"

namespace showsaver {

namespace {

platform::IMasterMixer* Mixer() {
    return platform::Host().mixer;
}

// The later steps act only on a mixer that was opened and is still the host's.
bool Usable(const MasterMute& mute) {
    return mute.open && Mixer() != nullptr;
}

// Writes the switch; a refusing mixer leaves the sound as it was, which is all anyone can do.
void WriteSwitch(bool muted) {
    static_cast<void>(Mixer()->WriteMute(muted));
}

} // namespace

void OpenMasterMute() {
    MasterMute& mute = TheMasterMute();
    mute = MasterMute{};
    if (Mixer() == nullptr || !Mixer()->Open()) {
        return;
    }
    mute.open = true;
    mute.current = Mixer()->ReadMute().value_or(false);
}

void RememberMute() {
    MasterMute& mute = TheMasterMute();
    mute.saved = mute.current;
}

void MuteOn() {
    MasterMute& mute = TheMasterMute();
    if (Usable(mute) && !mute.current) {
        mute.current = true;
        WriteSwitch(true);
    }
}

void RestoreMute() {
    MasterMute& mute = TheMasterMute();
    if (Usable(mute) && mute.saved != mute.current) {
        WriteSwitch(mute.saved);
        mute.current = mute.saved;
    }
}

void CloseMasterMute() {
    MasterMute& mute = TheMasterMute();
    if (Usable(mute)) {
        Mixer()->Close();
    }
    mute.open = false;
}

} // namespace showsaver
