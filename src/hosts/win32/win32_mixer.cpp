// The master output's mute switch through the multimedia mixer: the mute control of the first
// mixer's speakers destination line.
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

#include <mmsystem.h>

namespace showsaver::win32 {

namespace {

// The details record of a switch control read or written as one channel's 4-byte boolean.
[[nodiscard]] MIXERCONTROLDETAILS OneChannelDetails(DWORD controlId,
                                                    MIXERCONTROLDETAILS_BOOLEAN& value) {
    // Zeroed first so the fields not set below stay 0; with cChannels 1 the control is read or set
    // as one value for all channels. paDetails points at the caller's value, which must outlive
    // every use of the returned record.
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = controlId;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    return details;
}

} // namespace

bool Win32MasterMixer::Open() {
    // Any mixer held from an earlier Open is released first; if a step below fails, the object
    // stays closed, so ReadMute gives nothing and WriteMute gives false.
    Close();
    TestTrace("mixer asked");
    if (mixerGetNumDevs() == 0) {
        return false;
    }
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) {
        return false;
    }
    MIXERCAPSA caps{};
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    // Looked up by component type, so mixerGetLineInfoA fills in the speakers destination line of
    // mixer 0.
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    const auto handle = reinterpret_cast<HMIXEROBJ>(mixer);
    // Both calls must succeed; on either failure the handle is closed here rather than kept.
    if (mixerGetDevCapsA(0, &caps, sizeof caps) != MMSYSERR_NOERROR ||
        mixerGetLineInfoA(handle, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) {
        mixerClose(mixer);
        return false;
    }
    // The line ID is known only after mixerGetLineInfoA; it limits the one-by-type query to the
    // mute control of the speakers line.
    controls.dwLineID = line.dwLineID;
    if (mixerGetLineControlsA(handle, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR) {
        mixerClose(mixer);
        return false;
    }
    // The handle and control ID are stored only once every step has succeeded.
    m_mixer = mixer;
    m_controlId = control.dwControlID;
    TestTrace("mixer open");
    return true;
}

std::optional<bool> Win32MasterMixer::ReadMute() {
    if (m_mixer == nullptr) {
        return std::nullopt;
    }
    MIXERCONTROLDETAILS_BOOLEAN value{};
    MIXERCONTROLDETAILS details = OneChannelDetails(m_controlId, value);
    if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(m_mixer), &details,
                                MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR) {
        return std::nullopt;
    }
    // Any nonzero fValue reads as muted.
    return value.fValue != 0;
}

bool Win32MasterMixer::WriteMute(bool muted) {
    if (m_mixer == nullptr) {
        return false;
    }
    MIXERCONTROLDETAILS_BOOLEAN value{};
    value.fValue = muted ? 1 : 0;
    MIXERCONTROLDETAILS details = OneChannelDetails(m_controlId, value);
    const bool written = mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_mixer), &details,
                                                MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
    TestTrace(written ? (muted ? "mute 1" : "mute 0") : "mute refused");
    return written;
}

void Win32MasterMixer::Close() {
    if (m_mixer != nullptr) {
        // The handle is kept as void* and cast back here; nulling it makes a second Close, such as
        // the destructor's, do nothing.
        mixerClose(static_cast<HMIXER>(m_mixer));
        m_mixer = nullptr;
        TestTrace("mixer closed");
    }
}

} // namespace showsaver::win32
