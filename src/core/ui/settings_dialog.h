#pragma once

#include "core/package/package_header.h"
#include "core/saver/preferences.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace showsaver {

// The main settings dialog's resource and control ids.
inline constexpr int kSettingsDialogResource = 2003;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdHeaderLine = 1003;
inline constexpr int kIdTitle = 1004;
inline constexpr int kIdNotice = 1005;
inline constexpr int kIdWebSiteLabel = 1006;
inline constexpr int kIdWebLink = 1007;
inline constexpr int kIdMuteSound = 1008;
inline constexpr int kIdMultiMonitor = 1009;
inline constexpr int kIdComment = 1010;
inline constexpr int kIdButtonBarLine = 1018;
inline constexpr int kIdRssButton = 5592;

// The timer that scrolls the comment, and its period.
inline constexpr int kCommentTimerId = 1;
inline constexpr int kCommentTimerPeriodMs = 100;

// A control's place in dialog units, as the resource gives it.
struct DialogUnitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogUnitRect&, const DialogUnitRect&) = default;
};

// One control of the dialog after the compaction: where it stands and whether it is shown.
struct DialogControlPlace {
    int id = 0;
    DialogUnitRect rect;
    bool visible = true;
};

// The main dialog's size in dialog units before the compaction.
inline constexpr int kSettingsDialogWidth = 264;
inline constexpr int kSettingsDialogHeight = 251;

// One control the compaction moves up, and by how many dialog units. The lines are taken from
// the top down and each move uses the shift gathered so far, so the check boxes move by less than
// the button bar when the comment box goes too.
struct ControlMove {
    int id = 0;
    int shift = 0;
    friend bool operator==(const ControlMove&, const ControlMove&) = default;
};

// What the compaction does: the final shift in dialog units (the dialog's height shrinks by it),
// the controls it hides and the moves in the order the dialog makes them.
struct SettingsCompaction {
    int shift = 0;
    std::vector<int> hidden;
    std::vector<ControlMove> moved;
};

// The compaction for a show: empty lines disappear and everything below moves up.
[[nodiscard]] SettingsCompaction PlanSettingsCompaction(const PackageHeader& header);

// A top edge (or the dialog's height) in pixels after moving it up by shift dialog units, with the
// vertical dialog base unit v: v × (top × 8 / v − shift) / 8 in integer arithmetic, the same
// conversion the Windows dialog applies to the controls it reads back. A base unit that is not
// positive leaves the value as it is.
[[nodiscard]] int CompactedPixelTop(int topPixels, int shift, int verticalBaseUnit);

// Everything the main dialog shows that does not need drawing, worked out before it appears.
struct SettingsDialogModel {
    // Localized texts: caption, label 1006, check boxes 1008 and 1009, Cancel and OK (ANSI in the
    // language's code page, straight from the string table).
    std::string caption;
    std::string webSiteLabel;
    std::string muteSoundText;
    std::string multiMonitorText;
    std::string cancelText;
    std::string okText;
    // The show's texts for 1004, 1005, 1007 and the comment box.
    std::string title;
    std::string notice;
    std::string webLink;
    std::string comment;

    bool muteSoundChecked = false;
    bool multiMonitorChecked = false;
    // False with one monitor: check box 1009 is disabled and OK leaves its value alone.
    bool multiMonitorAvailable = false;
    // The RSS button exists only for shows that carry feed addresses.
    bool rssButtonPresent = false;

    SettingsCompaction compaction;
    // Every control of the resource in resource order, in dialog units after the compaction.
    std::vector<DialogControlPlace> controls;
    int dialogWidth = kSettingsDialogWidth;
    int dialogHeight = kSettingsDialogHeight;

    // The control's place, or nothing for an id the dialog does not have.
    [[nodiscard]] std::optional<DialogControlPlace> Control(int id) const;
};

// The model for a show's header, the preferences read for it and the number of monitors, with
// the texts in the current language.
[[nodiscard]] SettingsDialogModel BuildSettingsDialogModel(const PackageHeader& header,
                                                           const Preferences& preferences,
                                                           int monitorCount);

// The model from the process-wide header, preferences and monitor table.
[[nodiscard]] SettingsDialogModel BuildSettingsDialogModel();

// The states of the check boxes when the user presses OK.
struct SettingsDialogChoices {
    bool muteSound = false;
    bool multiMonitor = false;
};

// OK of the main dialog: copies the check boxes into the preferences (the multi-monitor one only
// when there are at least two monitors).
void ApplySettingsDialogChoices(const SettingsDialogChoices& choices, Preferences& preferences,
                                int monitorCount);

// OK on the process-wide preferences: applies the choices and writes every preference, those
// changed in the RSS dialog included. Cancel has no counterpart: it ends the dialog and nothing
// is written.
void SettingsDialogOk(const SettingsDialogChoices& choices);

} // namespace showsaver
