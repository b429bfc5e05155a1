// The "RSS Settings" dialog in GTK: the news switch, the feed list and the proxy, laid out as the
// resource places them. Its values, enabling rules and the port check are the core's
// RssSettingsDialog; this file binds them to widgets.
#include "hosts/linux/gtk_rss_dialog.h"

#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/preferences.h"
#include "core/ui/rss_settings_dialog.h"
#include "hosts/linux/gtk_dialog_text.h"
#include "hosts/linux/gtk_message_box.h"

#include <array>
#include <cstring>
#include <gtk/gtk.h>
#include <map>
#include <string>

namespace showsaver::linux_host {

namespace {

// The resource's size and controls in dialog units.
constexpr DialogUnitRect kRssDialogSize{0, 0, 240, 217};
constexpr const char* kRssCaption = "RSS Settings";

struct ControlSpec {
    int id;
    enum class Kind { Label, RightLabel, Check, Edit, Password, MultiLine, Group, Button } kind;
    const char* text;
    DialogUnitRect rect;
};

// Ids of the controls without one of their own (the introduction and the group box).
constexpr int kIdIntroduction = -1;
constexpr int kIdConnectionGroup = -2;
// The note under the group box when no secret store runs.
constexpr int kIdPasswordNote = -3;

using Kind = ControlSpec::Kind;
constexpr std::array<ControlSpec, 18> kRssControls{{
    {kIdIntroduction,
     Kind::Label,
     "This screen saver features a RSS reader. RSS is a convenient and simple method for "
     "distributing/receiving news headlines on the Web.",
     {7, 7, 226, 18}},
    {kIdUseRss, Kind::Check, "Enable the RSS reader", {7, 27, 95, 10}},
    {kIdFeedListLabel, Kind::Label, "Source URLs (one URL per line):", {7, 41, 226, 8}},
    {kIdFeedList, Kind::MultiLine, "", {7, 53, 226, 50}},
    {kIdConnectionGroup, Kind::Group, "Internet Connection", {7, 108, 226, 80}},
    {kIdUseProxy, Kind::Check, "User a pro&xy server to access the Internet", {15, 123, 160, 10}},
    {kIdProxyAddressLabel, Kind::Label, "Addr&ess:", {26, 140, 28, 8}},
    {kIdProxyAddress, Kind::Edit, "", {63, 138, 94, 13}},
    {kIdProxyPortLabel, Kind::Label, "P&ort:", {167, 142, 15, 8}},
    {kIdProxyPort, Kind::Edit, "", {187, 138, 37, 13}},
    {kIdProxyAuthentication, Kind::Check, " Proxy &Authentication:", {26, 155, 81, 10}},
    {kIdLoginLabel, Kind::RightLabel, "&Login:", {39, 168, 20, 8}},
    {kIdLogin, Kind::Edit, "", {63, 167, 62, 13}},
    {kIdPasswordLabel, Kind::RightLabel, "Pass&word:", {133, 169, 34, 8}},
    {kIdPassword, Kind::Password, "", {172, 167, 54, 13}},
    {kIdPasswordNote, Kind::Label, kPasswordNotKeptText, {7, 192, 116, 22}},
    {kIdOk, Kind::Button, "OK", {127, 196, 50, 14}},
    {kIdCancel, Kind::Button, "Cancel", {183, 196, 50, 14}},
}};

// The controls whose enabling follows the two proxy check boxes and the list's editability.
constexpr std::array kEnablingControls{
    kIdProxyAddressLabel, kIdProxyPortLabel, kIdProxyAddress, kIdProxyPort, kIdProxyAuthentication,
    kIdLoginLabel,        kIdPasswordLabel,  kIdPassword,     kIdLogin,     kIdFeedListLabel,
    kIdFeedList,
};

// The mnemonic labels and the controls they lead to.
constexpr std::array<std::pair<int, int>, 4> kLabelTargets{{
    {kIdProxyAddressLabel, kIdProxyAddress},
    {kIdProxyPortLabel, kIdProxyPort},
    {kIdLoginLabel, kIdLogin},
    {kIdPasswordLabel, kIdPassword},
}};

struct RssWindow {
    RssSettingsDialog dialog;
    GtkWidget* window = nullptr;
    std::map<int, GtkWidget*> controls;
    // The text view inside the list's scrolled window.
    GtkWidget* feedView = nullptr;
    bool stored = false;
};

[[nodiscard]] CodePage TextCodePage() {
    return CodePageForLanguage(LanguageIndex());
}

[[nodiscard]] bool IsActive(const RssWindow& rss, int id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rss.controls.at(id))) != FALSE;
}

void SetActive(RssWindow& rss, int id, bool active) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rss.controls.at(id)), active ? TRUE : FALSE);
}

[[nodiscard]] std::string EntryText(const RssWindow& rss, int id) {
    return Utf8ToAnsi(gtk_entry_get_text(GTK_ENTRY(rss.controls.at(id))), TextCodePage());
}

void SetEntryText(RssWindow& rss, int id, const std::string& text) {
    const std::string utf8 = AnsiToUtf8(text, TextCodePage());
    gtk_entry_set_text(GTK_ENTRY(rss.controls.at(id)), utf8.c_str());
}

// Copies this code made of the password are overwritten before their memory goes back.
void Wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Takes the check boxes' current states and enables the controls the model says.
void UpdateEnabling(RssWindow& rss) {
    rss.dialog.useProxy = IsActive(rss, kIdUseProxy);
    rss.dialog.useProxyAuthentication = IsActive(rss, kIdProxyAuthentication);
    for (const int id : kEnablingControls) {
        gtk_widget_set_sensitive(rss.controls.at(id), rss.dialog.IsControlEnabled(id));
    }
}

void FillControls(RssWindow& rss) {
    const RssSettingsDialog& dialog = rss.dialog;
    // Setting a check box runs its toggled handler, which reads both boxes back into the
    // dialog's values: the stored states are taken before the first one is set.
    const bool useProxy = dialog.useProxy;
    const bool useProxyAuthentication = dialog.useProxyAuthentication;
    SetActive(rss, kIdUseRss, dialog.useRss);
    SetActive(rss, kIdUseProxy, useProxy);
    SetActive(rss, kIdProxyAuthentication, useProxyAuthentication);
    const std::string list = ToToolkitLines(AnsiToUtf8(dialog.feedList, TextCodePage()));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(rss.feedView));
    gtk_text_buffer_set_text(buffer, list.c_str(), -1);
    // A show that keeps its list to itself shows it without letting it be changed.
    gtk_text_view_set_editable(GTK_TEXT_VIEW(rss.feedView), dialog.FeedsEditable());
    SetEntryText(rss, kIdProxyAddress, dialog.proxyAddress);
    SetEntryText(rss, kIdProxyPort, dialog.proxyPortText);
    SetEntryText(rss, kIdLogin, dialog.proxyLogin);
    SetEntryText(rss, kIdPassword, dialog.proxyPassword);
    UpdateEnabling(rss);
}

void ReadControls(RssWindow& rss) {
    RssSettingsDialog& dialog = rss.dialog;
    dialog.useRss = IsActive(rss, kIdUseRss);
    dialog.useProxy = IsActive(rss, kIdUseProxy);
    dialog.useProxyAuthentication = IsActive(rss, kIdProxyAuthentication);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(rss.feedView));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* list = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    dialog.feedList = Utf8ToAnsi(FromToolkitLines(list), TextCodePage());
    g_free(list);
    dialog.proxyAddress = EntryText(rss, kIdProxyAddress);
    dialog.proxyPortText = EntryText(rss, kIdProxyPort);
    dialog.proxyLogin = EntryText(rss, kIdLogin);
    Wipe(dialog.proxyPassword);
    dialog.proxyPassword = EntryText(rss, kIdPassword);
}

void OnToggled(GtkToggleButton*, gpointer data) {
    UpdateEnabling(*static_cast<RssWindow*>(data));
}

void OnOk(GtkButton*, gpointer data) {
    RssWindow& rss = *static_cast<RssWindow*>(data);
    ReadControls(rss);
    // The model cuts the texts to their stored lengths and shows the message for a port that is
    // no integer; the dialog then stays open with the port ready for a correction.
    if (!RssSettingsOk(rss.dialog)) {
        GtkWidget* port = rss.controls.at(kIdProxyPort);
        gtk_widget_grab_focus(port);
        gtk_editable_select_region(GTK_EDITABLE(port), 0, -1);
        return;
    }
    rss.stored = true;
    gtk_widget_hide(rss.window);
    gtk_main_quit();
}

void OnCancel(GtkButton*, gpointer data) {
    RssWindow& rss = *static_cast<RssWindow*>(data);
    gtk_widget_hide(rss.window);
    gtk_main_quit();
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    OnCancel(nullptr, data);
    return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval == GDK_KEY_Escape) {
        OnCancel(nullptr, data);
        return TRUE;
    }
    return FALSE;
}

[[nodiscard]] GtkWidget* MakeControl(RssWindow& rss, const ControlSpec& spec) {
    const std::string text = MnemonicText(spec.text);
    switch (spec.kind) {
    case Kind::Label:
    case Kind::RightLabel: {
        GtkWidget* label = gtk_label_new_with_mnemonic(text.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        // The label wraps in the width of its place rather than asking for a wider dialog.
        gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
        gtk_label_set_xalign(GTK_LABEL(label), spec.kind == Kind::RightLabel ? 1.0F : 0.0F);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
        return label;
    }
    case Kind::Check: {
        GtkWidget* check = gtk_check_button_new_with_mnemonic(text.c_str());
        if (spec.id == kIdUseProxy || spec.id == kIdProxyAuthentication) {
            g_signal_connect(check, "toggled", G_CALLBACK(OnToggled), &rss);
        }
        return check;
    }
    case Kind::Edit:
    case Kind::Password: {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        if (spec.kind == Kind::Password) {
            gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
            gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
        }
        return entry;
    }
    case Kind::MultiLine: {
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
        rss.feedView = gtk_text_view_new();
        gtk_container_add(GTK_CONTAINER(scrolled), rss.feedView);
        return scrolled;
    }
    case Kind::Group:
        return gtk_frame_new(spec.text);
    case Kind::Button: {
        GtkWidget* button = gtk_button_new_with_mnemonic(text.c_str());
        g_signal_connect(button, "clicked",
                         spec.id == kIdOk ? G_CALLBACK(OnOk) : G_CALLBACK(OnCancel), &rss);
        return button;
    }
    }
    return nullptr;
}

void Build(RssWindow& rss, GtkWindow* owner, bool passwordKept) {
    rss.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(rss.window);
    gtk_window_set_title(window, kRssCaption);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_transient_for(window, owner);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_widget_set_name(rss.window, "showsaver-rss");
    const Rect size = DialogUnitsToPixels(kRssDialogSize);
    gtk_widget_set_size_request(rss.window, size.Width(), size.Height());
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(rss.window), fixed);
    for (const ControlSpec& spec : kRssControls) {
        if (spec.id == kIdPasswordNote && passwordKept) {
            continue;
        }
        GtkWidget* control = MakeControl(rss, spec);
        const Rect place = DialogUnitsToPixels(spec.rect);
        gtk_widget_set_size_request(control, place.Width(), place.Height());
        gtk_fixed_put(GTK_FIXED(fixed), control, place.left, place.top);
        rss.controls[spec.id] = control;
    }
    for (const auto& [label, target] : kLabelTargets) {
        gtk_label_set_mnemonic_widget(GTK_LABEL(rss.controls.at(label)), rss.controls.at(target));
    }
    GtkWidget* ok = rss.controls.at(kIdOk);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(window, ok);
    for (const int id : {kIdProxyAddress, kIdProxyPort, kIdLogin, kIdPassword}) {
        gtk_entry_set_activates_default(GTK_ENTRY(rss.controls.at(id)), TRUE);
    }
    g_signal_connect(rss.window, "delete-event", G_CALLBACK(OnDelete), &rss);
    g_signal_connect(rss.window, "key-press-event", G_CALLBACK(OnKey), &rss);
}

} // namespace

void RunGtkRssDialog(GtkWindow* owner, bool passwordKept) {
    RssWindow rss;
    rss.dialog = RssSettingsDialog::FromPreferences(ThePreferences(), ThePackageHeader());
    Build(rss, owner, passwordKept);
    FillControls(rss);
    // The port's message opens over this dialog.
    SetMessageBoxOwner(GTK_WINDOW(rss.window));
    gtk_widget_show_all(rss.window);
    gtk_main();
    SetMessageBoxOwner(owner);
    // The entry's own buffer is the toolkit's; it is emptied before the window goes.
    gtk_entry_set_text(GTK_ENTRY(rss.controls.at(kIdPassword)), "");
    gtk_widget_destroy(rss.window);
    Wipe(rss.dialog.proxyPassword);
}

} // namespace showsaver::linux_host
