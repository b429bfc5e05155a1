#pragma once

typedef struct _GtkWindow GtkWindow;

namespace showsaver::linux_host {

// The text the RSS dialog shows when no secret store runs: a password typed there is used for
// this run's settings only and never kept.
inline constexpr const char* kPasswordNotKeptText =
    "No secret store is running: the proxy password will not be stored.";

// The modal "RSS Settings" dialog over the settings dialog, on the process-wide preferences: OK
// (with a port that is an integer) copies its values into them, Cancel changes nothing. Nothing
// is written to the store here; the settings dialog's OK does that. passwordKept tells whether
// the desktop keeps the proxy password; when it does not, the dialog says so.
void RunGtkRssDialog(GtkWindow* owner, bool passwordKept);

} // namespace showsaver::linux_host
