#pragma once

namespace showsaver {

// The master output's mute switch as the full-screen saver handles it: muted for the run when
// the user asked for silence, put back as it was afterwards.
struct MasterMute {
    // The mixer and its mute control were found; without them every step does nothing.
    bool open = false;
    // The switch as last read or set.
    bool current = false;
    // The switch before the saver changed it.
    bool saved = false;
};

MasterMute& TheMasterMute();

// Opens the first mixer through the host and reads its mute switch. No mixer, no control or a
// failing read leaves nothing to do for the later steps (a failed read counts as not muted).
void OpenMasterMute();
// Remembers the switch as it was before the saver.
void RememberMute();
// Mutes the master output when it is not muted yet.
void MuteOn();
// Puts back the remembered state when the saver changed it.
void RestoreMute();
// Lets go of the mixer.
void CloseMasterMute();

} // namespace showsaver
