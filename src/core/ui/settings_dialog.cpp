/*
 * Builds the settings dialog's texts, check box states and layout from the show's header and the
 * preferences, and writes the user's choices back. PlanSettingsCompaction decides which controls
 * to hide and how far each later control moves up when a line is empty. BuildSettingsDialogModel
 * applies that plan to the fixed control table and shortens the dialog by the total shift.
 * CompactedPixelTop turns a shift in dialog units into a pixel position. SettingsDialogOk stores
 * the check box choices and saves them.
 */
#include "core/ui/settings_dialog.h"

#include "core/package/string_table.h"
#include "core/saver/monitor_table.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace showsaver {

namespace {

// The controls of resource 2003 in resource order, in dialog units.
constexpr std::array<DialogControlPlace, 12> kSettingsControls{{
    {kIdHeaderLine, {0, 55, 264, 1}},
    {kIdTitle, {10, 60, 245, 15}},
    {kIdNotice, {10, 75, 243, 8}},
    {kIdWebSiteLabel, {10, 88, 35, 8}},
    {kIdWebLink, {51, 88, 201, 8}},
    {kIdMuteSound, {10, 102, 70, 10}},
    {kIdMultiMonitor, {87, 102, 124, 10}},
    {kIdRssButton, {214, 100, 40, 13}},
    {kIdComment, {9, 118, 245, 80}},
    {kIdButtonBarLine, {0, 217, 263, 1}},
    {kIdOk, {180, 227, 35, 14}},
    {kIdCancel, {219, 227, 37, 14}},
}};

// What each emptied line takes away from the dialog's height, in dialog units.
constexpr int kNoticeShift = 6;
constexpr int kWebLinkShift = 8;
constexpr int kCommentShift = 64;

// The dialog-unit conversion works in eighths of the vertical base unit.
constexpr int kVerticalDialogUnitsPerBase = 8;

} // namespace

SettingsCompaction PlanSettingsCompaction(const PackageHeader& header) {
    SettingsCompaction plan;
    int& s = plan.shift;
    // Each id is recorded with the shift built up so far, so a control lower down moves by the sum
    // of every emptied line above it.
    const auto move = [&plan, &s](std::initializer_list<int> ids) {
        for (const int id : ids) {
            plan.moved.push_back({id, s});
        }
    };
    // Example: an empty notice and an empty web link give s = 6 + 8 = 14 for the check boxes and
    // the RSS button. An empty description as well gives 78 for the button bar, OK and Cancel, and
    // for the dialog's height.
    if (header.ownerNotice.empty()) {
        plan.hidden.push_back(kIdNotice);
        s = kNoticeShift;
    }
    // The missing RSS button leaves a gap beside the check boxes but no empty line.
    if (!header.rssDefaultFeeds) {
        plan.hidden.push_back(kIdRssButton);
    }
    // The web line moves only when the notice was hidden, because nothing else above it can be
    // removed.
    if (!header.webLink.empty()) {
        if (s > 0) {
            move({kIdWebSiteLabel, kIdWebLink});
        }
    } else {
        plan.hidden.insert(plan.hidden.end(), {kIdWebSiteLabel, kIdWebLink});
        s += kWebLinkShift;
    }
    if (s > 0) {
        move({kIdMuteSound, kIdMultiMonitor, kIdRssButton});
    }
    if (header.descriptionText.empty()) {
        plan.hidden.push_back(kIdComment);
        s += kCommentShift;
    } else if (s > 0) {
        move({kIdComment});
    }
    if (s > 0) {
        move({kIdButtonBarLine, kIdOk, kIdCancel});
    }
    return plan;
}

int CompactedPixelTop(int topPixels, int shift, int verticalBaseUnit) {
    const int v = verticalBaseUnit;
    if (v <= 0) {
        // A broken base unit would divide by zero; nothing moves then.
        return topPixels;
    }
    // Pixels to dialog units and back, each step truncated as the dialog has always done it.
    return v * (topPixels * kVerticalDialogUnitsPerBase / v - shift) / kVerticalDialogUnitsPerBase;
}

std::optional<DialogControlPlace> SettingsDialogModel::Control(int id) const {
    const auto found = std::find_if(controls.begin(), controls.end(),
                                    [id](const DialogControlPlace& c) { return c.id == id; });
    if (found == controls.end()) {
        return std::nullopt;
    }
    return *found;
}

SettingsDialogModel BuildSettingsDialogModel(const PackageHeader& header,
                                             const Preferences& preferences, int monitorCount) {
    SettingsDialogModel model;
    model.caption = LoadLocalizedString(kStringSettingsCaption);
    model.webSiteLabel = LoadLocalizedString(kStringWebSiteLabel);
    model.muteSoundText = LoadLocalizedString(kStringMuteSound);
    model.multiMonitorText = LoadLocalizedString(kStringMultiMonitor);
    model.cancelText = LoadLocalizedString(kStringCancel);
    model.okText = LoadLocalizedString(kStringOk);

    model.title = header.saverName;
    model.notice = header.ownerNotice;
    model.webLink = header.webLink;
    model.comment = header.descriptionText;

    model.muteSoundChecked = preferences.muteSound;
    // Multi-monitor is offered only with two or more monitors. It is shown checked only when it is
    // offered and also enabled in the preferences.
    model.multiMonitorAvailable = monitorCount >= 2;
    model.multiMonitorChecked = model.multiMonitorAvailable && preferences.multiMonitorEnabled;
    model.rssButtonPresent = header.rssDefaultFeeds.has_value();

    model.compaction = PlanSettingsCompaction(header);
    const SettingsCompaction& plan = model.compaction;
    // place is a copy, so the constant table stays unchanged. Hidden controls are still added,
    // with visible false. The plan moves each id at most once.
    for (DialogControlPlace place : kSettingsControls) {
        place.visible =
            std::find(plan.hidden.begin(), plan.hidden.end(), place.id) == plan.hidden.end();
        for (const ControlMove& m : plan.moved) {
            if (m.id == place.id) {
                place.rect.y -= m.shift;
            }
        }
        model.controls.push_back(place);
    }
    model.dialogHeight = kSettingsDialogHeight - plan.shift;
    return model;
}

SettingsDialogModel BuildSettingsDialogModel() {
    return BuildSettingsDialogModel(ThePackageHeader(), ThePreferences(), TheMonitorTable().count);
}

void ApplySettingsDialogChoices(const SettingsDialogChoices& choices, Preferences& preferences,
                                int monitorCount) {
    preferences.muteSound = choices.muteSound;
    // With fewer than two monitors the check box was not offered, so the stored multi-monitor
    // choice is kept rather than overwritten.
    if (monitorCount >= 2) {
        preferences.multiMonitorEnabled = choices.multiMonitor;
    }
}

void SettingsDialogOk(const SettingsDialogChoices& choices) {
    ApplySettingsDialogChoices(choices, ThePreferences(), TheMonitorTable().count);
    // The preferences are saved only after both choices have been written into them.
    SavePreferences();
}

} // namespace showsaver
