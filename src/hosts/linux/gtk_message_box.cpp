/*
 * Shows modal message boxes for the Linux host with the toolkit's message dialog. One process-wide
 * owner window decides which window a box opens over, and SetMessageBoxOwner changes it while a
 * dialog runs. ShowGtkMessageBox blocks in the dialog's own loop. When a close check is given, a
 * 100 ms timer asks it and ends that loop with a Cancel response.
 */
#include "hosts/linux/gtk_message_box.h"

#include <gtk/gtk.h>
#include <string>

namespace showsaver::linux_host {

namespace {

// The owner lives in a function-local static shared by every box; null gives a box with no parent
// window.
GtkWindow*& Owner() {
    static GtkWindow* owner = nullptr;
    return owner;
}

[[nodiscard]] GtkMessageType TypeOf(platform::MessageIcon icon) {
    switch (icon) {
    case platform::MessageIcon::Error:
        return GTK_MESSAGE_ERROR;
    case platform::MessageIcon::Warning:
        return GTK_MESSAGE_WARNING;
    case platform::MessageIcon::Information:
        return GTK_MESSAGE_INFO;
    case platform::MessageIcon::None: // a message box without an icon
        return GTK_MESSAGE_OTHER;
    }
    // Reached only for a value outside the four listed enumerators.
    return GTK_MESSAGE_OTHER;
}

constexpr guint kCloseRequestPollMs = 100;

struct OpenBox {
    GtkWidget* box;
    const std::function<bool()>* closeRequested;
};

// The source always returns G_SOURCE_CONTINUE. ShowGtkMessageBox removes it once gtk_dialog_run
// returns, so the pointer to its stack OpenBox is never used after that function ends.
gboolean PollCloseRequest(gpointer data) {
    const OpenBox& open = *static_cast<const OpenBox*>(data);
    if ((*open.closeRequested)()) {
        gtk_dialog_response(GTK_DIALOG(open.box), GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

bool GtkReady() {
    // gtk_init_check runs only on the first call, and its answer is kept for every later call,
    // including a failed one.
    static const bool ready = gtk_init_check(nullptr, nullptr) != FALSE;
    return ready;
}

void ShowGtkMessageBox(std::string_view caption, std::string_view text, platform::MessageIcon icon,
                       const std::function<bool()>& closeRequested) {
    const std::string message(text);
    // The text goes through "%s", so a '%' in it is never read as a format directive.
    GtkWidget* box = gtk_message_dialog_new(Owner(), GTK_DIALOG_MODAL, TypeOf(icon), GTK_BUTTONS_OK,
                                            "%s", message.c_str());
    const std::string title(caption);
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    // Over a full-screen show the box must not open behind it, as the system's topmost box.
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    OpenBox open{box, &closeRequested};
    const guint poll =
        closeRequested ? g_timeout_add(kCloseRequestPollMs, PollCloseRequest, &open) : 0;
    (void)gtk_dialog_run(GTK_DIALOG(box));
    if (poll != 0) {
        g_source_remove(poll);
    }
    gtk_widget_destroy(box);
    // The box leaves the screen before the caller goes on.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

void SetMessageBoxOwner(GtkWindow* owner) {
    Owner() = owner;
}

} // namespace showsaver::linux_host
