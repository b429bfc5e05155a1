/*
 * Tests the master-mute sequence against the headless host's fake mixer: open, remember the
 * current state, mute, then restore and close. Each test checks the mixer's state and its ordered
 * call log. The log shows that the mute is written only when it has to change. It also shows that
 * a missing mute control, or a host with no mixer, turns every later step into a no-op.
 */
#include "core/saver/master_mute.h"
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace showsaver {
namespace {

using Calls = std::vector<std::string>;

// The state must be read before MuteOn changes it, so that RestoreMute can put back what was
// there.
void MuteForTheRun() {
    OpenMasterMute();
    RememberMute();
    MuteOn();
}

void PutBackAfterTheRun() {
    RestoreMute();
    CloseMasterMute();
}

TEST(MasterMute, TheOutputIsMutedForTheRunAndUnmutedAfterwards) {
    headless::HeadlessHost host;
    host.mixer.muted = false;
    MuteForTheRun();
    EXPECT_TRUE(host.mixer.muted);
    PutBackAfterTheRun();
    EXPECT_FALSE(host.mixer.muted);
    EXPECT_FALSE(host.mixer.isOpen);
    EXPECT_EQ(host.mixer.calls, (Calls{"Open", "Read", "Write 1", "Write 0", "Close"}));
}

TEST(MasterMute, AnOutputMutedBeforeTheSaverStaysMuted) {
    headless::HeadlessHost host;
    host.mixer.muted = true;
    MuteForTheRun();
    PutBackAfterTheRun();
    EXPECT_TRUE(host.mixer.muted);
    // The output was already muted, so neither MuteOn nor RestoreMute writes anything: only the
    // open, the read and the close are logged.
    EXPECT_EQ(host.mixer.calls, (Calls{"Open", "Read", "Close"}));
}

TEST(MasterMute, WithoutAMixerEveryStepDoesNothing) {
    headless::HeadlessHost host;
    host.mixer.present = false; // a mixer without the mute control, or no device at all
    MuteForTheRun();
    PutBackAfterTheRun();
    EXPECT_EQ(host.mixer.calls, (Calls{"Open"}));
    EXPECT_FALSE(host.mixer.muted);

    platform::Host().mixer = nullptr; // a host that has no mixer seam
    MuteForTheRun();
    PutBackAfterTheRun();
    // With no mixer seam at all, opening never succeeds and the mute object stays closed.
    EXPECT_FALSE(TheMasterMute().open);
}

} // namespace
} // namespace showsaver
