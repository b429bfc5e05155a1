// The "Screen Saver Properties" dialog in GTK: the show's header picture, title, notice, web link
// and scrolling comment over the mute and multi-monitor switches and the RSS button. The layout,
// texts, compaction, painting plan and comment scrolling are the core's (the same the Windows
// dialog follows); this file makes widgets follow them and paints with cairo and Pango.
#include "hosts/linux/gtk_settings_dialog.h"

#include "core/imaging/backgrounds.h"
#include "core/imaging/cdib.h"
#include "core/imaging/picture_file.h"
#include "core/package/language.h"
#include "core/package/package_header.h"
#include "core/saver/extracted_files.h"
#include "core/saver/preferences.h"
#include "core/saver/saver_app.h"
#include "core/saver/saver_window.h"
#include "core/storage/scratch_files.h"
#include "core/ui/comment_scroll.h"
#include "core/ui/gradient_fill.h"
#include "core/ui/link_label.h"
#include "core/ui/settings_dialog.h"
#include "core/ui/settings_dialog_paint.h"
#include "hosts/linux/gtk_dialog_text.h"
#include "hosts/linux/gtk_message_box.h"
#include "hosts/linux/gtk_rss_dialog.h"
#include "hosts/linux/linux_host.h"

#include <cstdlib>
#include <filesystem>
#include <gtk/gtk.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace showsaver::linux_host {

namespace {

// The comment box's gradient and frames (the themed look: the toolkit always draws styled
// controls).
constexpr RgbColor kCommentTop{255, 255, 255};
constexpr RgbColor kCommentBottom{233, 238, 250};
constexpr RgbColor kThemedInnerFrame{204, 218, 255};
constexpr RgbColor kThemedOuterFrame{92, 108, 153};
constexpr RgbColor kCommentText{0, 0, 0};
// The system's button face, for the plain look.
constexpr RgbColor kButtonFace{240, 240, 240};

// The shared fonts as the dialog's controls use them (font 1, font 4, font 5), in CSS; the
// comment's is font 5 for Pango.
constexpr const char* kTitleFont = "font-family: Tahoma; font-size: 14pt; font-weight: bold;";
constexpr const char* kNoticeFont = "font-family: Tahoma; font-size: 8pt; font-weight: bold;";
constexpr const char* kLabelFont = "font-family: Tahoma; font-size: 8pt; font-weight: normal;";
constexpr const char* kCommentFont = "Tahoma 8";

// The settings run's desktop: the toolkit's pointer is left where the user has it (the dialog
// would only put it back), and the shared fonts are the toolkit's own.
class GtkDesktop final : public ISaverDesktop {
public:
    // Reports the origin and ignores moves, so the user's pointer is never touched during a
    // settings run.
    [[nodiscard]] Point CursorPos() override { return {}; }
    void SetCursorPos(Point) override {}
    [[nodiscard]] bool SupportsVisualStyles() override { return true; }
    // Only the base units are filled in. They are the same 6 and 13 that DialogUnitsToPixels uses,
    // so the core's layout and the widgets' pixel places agree.
    [[nodiscard]] DesktopMetrics Metrics() override {
        DesktopMetrics metrics;
        metrics.dialogBaseUnitX = kDialogBaseUnitX;
        metrics.dialogBaseUnitY = kDialogBaseUnitY;
        return metrics;
    }
    // Reports success without creating anything: the widgets get their fonts from the CSS that
    // Style and InstallDialogStyle add.
    [[nodiscard]] bool CreateUiFont(int, std::string_view, int, int, bool) override { return true; }
    void DeleteUiFonts() override {}
};

// Lives on RunGtkSettings' stack and is the data pointer of every signal handler and of the
// comment timer, so the timer is removed and the window destroyed before it goes. headerSurface is
// owned here and destroyed at the end of the run. link is set only when the web link control is
// built.
struct SettingsWindow {
    SettingsDialogModel model;
    CDIB headerPicture;
    cairo_surface_t* headerSurface = nullptr;
    bool themed = true;
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    std::map<int, GtkWidget*> controls;
    CommentLayout commentLayout;
    CommentScroller scroller;
    // False until the comment box's first draw, when its allocated size is known and
    // LayOutCommentBox can measure the text.
    bool commentLaidOut = false;
    // The comment timer's source id, removed after the main loop ends.
    guint timer = 0;
    std::unique_ptr<LinkLabel> link;
    bool passwordKept = false;
};

// Converts a core text from the code page of the current language, the same conversion each
// label's text goes through.
[[nodiscard]] std::string Utf8(std::string_view ansi) {
    return AnsiToUtf8(ansi, CodePageForLanguage(LanguageIndex()));
}

void SetSource(cairo_t* cr, RgbColor colour) {
    // Cairo takes channels from 0 to 1: for example 233 becomes 233 / 255, about 0.914.
    cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void FillRect(cairo_t* cr, const Rect& rect, RgbColor colour) {
    // An empty rectangle is skipped, so a zero-sized plan step or gradient part paints nothing.
    if (rect.IsEmpty()) {
        return;
    }
    SetSource(cr, colour);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(cr);
}

void FillParts(cairo_t* cr, const std::vector<ColoredRect>& parts) {
    for (const ColoredRect& part : parts) {
        FillRect(cr, part.rect, part.color);
    }
}

// A one-pixel frame just inside the rectangle.
void FrameRect(cairo_t* cr, const Rect& rect, RgbColor colour) {
    if (rect.IsEmpty()) {
        return;
    }
    SetSource(cr, colour);
    cairo_set_line_width(cr, 1.0);
    // The half-pixel offset puts the one-pixel stroke on pixel centres. For {0, 0, 10, 10} the
    // path runs from 0.5 to 9.5, which covers exactly pixel columns and rows 0 and 9.
    cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1.0, rect.Height() - 1.0);
    cairo_stroke(cr);
}

// The picture's pixels as a cairo image; null without pixels.
[[nodiscard]] cairo_surface_t* SurfaceOf(const HDIB& picture) {
    // The picture is first turned into 24-bit RGB so each pixel can be read as one colour. The
    // sign of the height is dropped and only its size is used.
    const HDIB rgb = DibToRgb24(picture);
    const int width = DibWidth(rgb);
    const int height = std::abs(DibHeight(rgb));
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // In CAIRO_FORMAT_RGB24 each pixel is a 32-bit word with red in bits 16 to 23, green in 8 to
    // 15 and blue in 0 to 7; the top byte is unused. The surface is flushed before its memory is
    // written directly and marked dirty afterwards.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const RgbColor c = DibGetPixelColor(rgb, x, y);
            // For example, the colour (255, 128, 0) is stored as 0x00FF8000.
            row[x] = (static_cast<std::uint32_t>(c.red) << 16) |
                     (static_cast<std::uint32_t>(c.green) << 8) | c.blue;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Empty when the model has no place for the id. PlanDialogBackground is then given no rectangle
// for that line.
[[nodiscard]] std::optional<Rect> ControlPixels(const SettingsDialogModel& model, int id) {
    const std::optional<DialogControlPlace> place = model.Control(id);
    if (!place) {
        return std::nullopt;
    }
    return DialogUnitsToPixels(place->rect);
}

// The dialog's background: the core's plan for the client area, the two lines and the picture.
gboolean OnDrawBackground(GtkWidget* widget, cairo_t* cr, gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    const Rect client{0, 0, gtk_widget_get_allocated_width(widget),
                      gtk_widget_get_allocated_height(widget)};
    const CDIB& picture = settings.headerPicture;
    // The picture size passed is the picture's own, so an empty picture gives a zero size.
    const DialogBackgroundPlan plan =
        PlanDialogBackground(client, ControlPixels(settings.model, kIdHeaderLine),
                             ControlPixels(settings.model, kIdButtonBarLine), picture.GetWidth(),
                             std::abs(picture.GetHeight()), settings.themed);
    for (const BackgroundStep& step : plan.steps) {
        switch (step.kind) {
        case BackgroundStep::Kind::Solid:
            FillRect(cr, step.rect, step.from);
            break;
        case BackgroundStep::Kind::SystemFace:
            FillRect(cr, step.rect, kButtonFace);
            break;
        // The 2D gradient comes back as cells and the vertical one as horizontal strips. FillParts
        // paints each part as a flat colour.
        case BackgroundStep::Kind::Gradient2D:
            FillParts(cr, GradientCells2D(step.rect, step.from, step.to));
            break;
        case BackgroundStep::Kind::GradientV:
            FillParts(cr, GradientStripsV(step.rect, step.from, step.to));
            break;
        case BackgroundStep::Kind::Picture:
            // At most the area's size of the picture, from its top left corner.
            if (settings.headerSurface != nullptr) {
                cairo_save(cr);
                cairo_rectangle(cr, step.rect.left, step.rect.top, step.rect.Width(),
                                step.rect.Height());
                cairo_clip(cr);
                cairo_set_source_surface(cr, settings.headerSurface, step.rect.left, step.rect.top);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            break;
        }
    }
    // The children draw over the background.
    return FALSE;
}

// Builds a new layout on each call; the caller releases it. The width is in pixels and is scaled
// by PANGO_SCALE for Pango.
[[nodiscard]] PangoLayout* CommentText(GtkWidget* widget, const SettingsWindow& settings,
                                       int width) {
    const std::string text = Utf8(settings.model.comment);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    PangoFontDescription* font = pango_font_description_from_string(kCommentFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    return layout;
}

// Measures the comment in its box (word-wrapped, centred, as wide as its widest line) and lays
// the box out.
void LayOutCommentBox(GtkWidget* box, SettingsWindow& settings) {
    const Rect boxRect{0, 0, gtk_widget_get_allocated_width(box),
                       gtk_widget_get_allocated_height(box)};
    const Rect area = CommentMeasureArea(boxRect);
    int width = 0;
    int height = 0;
    PangoLayout* layout = CommentText(box, settings, area.Width());
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    const Rect measured{area.left, area.top, area.left + width, area.top + height};
    // The core is also told whether the comment is empty.
    settings.commentLayout = LayOutComment(boxRect, measured, settings.model.comment.empty());
    // The scroller starts over for the new layout, so any earlier offset is dropped.
    settings.scroller = CommentScroller(settings.commentLayout);
    settings.commentLaidOut = true;
}

// The comment box: the gradient, the text at its offset (left out while the scroller hides
// it), the inner frame, all on a picture one pixel inside the box, then the outer frame.
gboolean OnDrawComment(GtkWidget* box, cairo_t* cr, gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    if (!settings.commentLaidOut) {
        LayOutCommentBox(box, settings);
    }
    const CommentLayout& layout = settings.commentLayout;
    const Rect item = layout.box;
    if (layout.bitmapWidth > 0 && layout.bitmapHeight > 0) {
        // Everything inside is clipped to the bitmap's size and shifted by one pixel, so the
        // gradient, the text and the inner frame stay inside the outer frame.
        cairo_save(cr);
        cairo_rectangle(cr, 1, 1, layout.bitmapWidth, layout.bitmapHeight);
        cairo_clip(cr);
        cairo_translate(cr, 1, 1);
        // The gradient goes through a 32-bit picture, the same fill the backgrounds use.
        HDIB fill = DibCreate(item.Width(), item.Height(), 32);
        if (fill && GradientFillRect(
                        fill, Rect{0, 0, item.Width(), item.Height()},
                        MakeColorRef(kCommentTop.red, kCommentTop.green, kCommentTop.blue),
                        MakeColorRef(kCommentBottom.red, kCommentBottom.green, kCommentBottom.blue),
                        false, false)) {
            if (cairo_surface_t* surface = SurfaceOf(fill)) {
                cairo_set_source_surface(cr, surface, item.left, item.top);
                cairo_paint(cr);
                cairo_surface_destroy(surface);
            }
        }
        // The text is drawn only while the scroller shows it, at the rectangle its current offset
        // gives.
        if (settings.scroller.TextVisible()) {
            const Rect text = CommentDrawRect(layout, settings.scroller.Offset());
            // The layout is built again at the draw rectangle's width, so it can wrap differently
            // from the measuring pass, whose width came from CommentMeasureArea.
            PangoLayout* lines = CommentText(box, settings, text.Width());
            SetSource(cr, kCommentText);
            cairo_move_to(cr, text.left, text.top);
            pango_cairo_show_layout(cr, lines);
            g_object_unref(lines);
        }
        FrameRect(cr, CommentInnerFrame(layout), kThemedInnerFrame);
        cairo_restore(cr);
    }
    // The outer frame is drawn after the restore, so it is outside the clip and on the box's own
    // edge.
    FrameRect(cr, item, kThemedOuterFrame);
    // TRUE stops any further drawing of the box: all of it is painted here.
    return TRUE;
}

// Nothing moves before the first draw has laid the comment out. A redraw is queued only when Tick
// reports a change. The source keeps running until RunGtkSettings removes it.
gboolean OnCommentTimer(gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    if (settings.commentLaidOut && settings.scroller.Tick()) {
        if (const auto box = settings.controls.find(kIdComment); box != settings.controls.end()) {
            gtk_widget_queue_draw(box->second);
        }
    }
    return G_SOURCE_CONTINUE;
}

// The web link: opened through the saver's own checked opener, never the toolkit's; a link that
// could not be opened beeps.
gboolean OnActivateLink(GtkLabel* label, gchar*, gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    if (!settings.link->BeginClick(
            Utf8ToAnsi(gtk_label_get_text(label), CodePageForLanguage(LanguageIndex())))) {
        return TRUE;
    }
    // The label is queued for a redraw before the target is opened.
    gtk_widget_queue_draw(GTK_WIDGET(label));
    if (!settings.link->OpenTarget()) {
        gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(label)));
    }
    return TRUE;
}

// The id must belong to a control that Build created: at() throws std::out_of_range otherwise.
[[nodiscard]] bool IsActive(const SettingsWindow& settings, int id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(settings.controls.at(id))) != FALSE;
}

void OnOk(GtkButton*, gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    // The two check boxes' states go to the core, which writes the settings. Both boxes must have
    // been built for this.
    SettingsDialogOk({IsActive(settings, kIdMuteSound), IsActive(settings, kIdMultiMonitor)});
    // Quitting the loop returns control to RunGtkSettings, which tears the window down.
    gtk_main_quit();
}

void OnCancel(GtkButton*, gpointer) {
    // Nothing is written: changes made in the RSS dialog go with the process.
    gtk_main_quit();
}

// RunGtkRssDialog runs a nested main loop, so this handler returns only when the RSS dialog has
// closed.
void OnRss(GtkButton*, gpointer data) {
    SettingsWindow& settings = *static_cast<SettingsWindow*>(data);
    RunGtkRssDialog(GTK_WINDOW(settings.window), settings.passwordKept);
}

// Returning TRUE keeps the toolkit from destroying the window itself. RunGtkSettings destroys it
// after the loop ends.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    OnCancel(nullptr, nullptr);
    return TRUE;
}

// Escape acts as Cancel. Other keys go on to the toolkit's default handling.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer) {
    if (event->keyval == GDK_KEY_Escape) {
        OnCancel(nullptr, nullptr);
        return TRUE;
    }
    return FALSE;
}

// A widget's own look: its font and, in the themed look, its text colour.
void Style(GtkWidget* widget, const char* font, std::optional<RgbColor> colour) {
    // For example, with the label font and black text the rule is "* { font-family: Tahoma;
    // font-size: 8pt; font-weight: normal; color: rgb(0,0,0); }".
    std::string css = "* { " + std::string(font) + " ";
    if (colour) {
        css += "color: rgb(" + std::to_string(colour->red) + "," + std::to_string(colour->green) +
               "," + std::to_string(colour->blue) + "); ";
    }
    css += "}";
    GtkCssProvider* provider = gtk_css_provider_new();
    (void)gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The label inside a check box or button takes the look too.
    if (GTK_IS_BIN(widget)) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
            gtk_style_context_add_provider(gtk_widget_get_style_context(child),
                                           GTK_STYLE_PROVIDER(provider),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
    }
    // Each style context holds its own reference to the provider, so this one can be released
    // here.
    g_object_unref(provider);
}

// Empty in the plain look, or when the core gives no themed colours for the control. The widget
// then keeps the toolkit's text colour.
[[nodiscard]] std::optional<RgbColor> TextColour(const SettingsWindow& settings, int id) {
    if (!settings.themed) {
        return std::nullopt;
    }
    const std::optional<ThemedControlColours> colours = ThemedStaticColours(id);
    if (!colours) {
        return std::nullopt;
    }
    return colours->text;
}

// Plain text with no mnemonic, top-aligned. A text longer than its place ends in an ellipsis
// instead of widening the label.
[[nodiscard]] GtkWidget* MakeLabel(const std::string& text, float xalign) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), xalign);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    return label;
}

// The widget for one control of the resource; null for the lines, which the background draws.
[[nodiscard]] GtkWidget* MakeControl(SettingsWindow& settings, int id) {
    const SettingsDialogModel& model = settings.model;
    switch (id) {
    case kIdTitle: {
        GtkWidget* label = MakeLabel(Utf8(model.title), 0.0F);
        Style(label, kTitleFont, TextColour(settings, id));
        return label;
    }
    case kIdNotice: {
        GtkWidget* label = MakeLabel(Utf8(model.notice), 0.0F);
        Style(label, kNoticeFont, TextColour(settings, id));
        return label;
    }
    case kIdWebSiteLabel: {
        GtkWidget* label = MakeLabel(Utf8(model.webSiteLabel), 0.0F);
        Style(label, kLabelFont, TextColour(settings, id));
        return label;
    }
    case kIdWebLink: {
        const std::string link = Utf8(model.webLink);
        // The escaping printf quotes the link in both the href and the shown text. Each colour
        // channel becomes two hex digits, for example {0, 0, 255} gives "#0000ff".
        gchar* markup = g_markup_printf_escaped(
            "<a href=\"%s\"><span foreground=\"#%02x%02x%02x\" underline=\"single\">%s</span></a>",
            link.c_str(), kLinkColour.red, kLinkColour.green, kLinkColour.blue, link.c_str());
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_markup(GTK_LABEL(label), markup);
        g_free(markup);
        // Visited tracking is off, so the link keeps the same colour after a click.
        gtk_label_set_track_visited_links(GTK_LABEL(label), FALSE);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
        Style(label, kLabelFont, std::nullopt);
        // OnActivateLink dereferences this object, which is why it is made before the signal is
        // connected.
        settings.link = std::make_unique<LinkLabel>(model.webLink);
        g_signal_connect(label, "activate-link", G_CALLBACK(OnActivateLink), &settings);
        return label;
    }
    case kIdMuteSound:
    case kIdMultiMonitor: {
        const bool mute = id == kIdMuteSound;
        const std::string text =
            MnemonicText(Utf8(mute ? model.muteSoundText : model.multiMonitorText));
        GtkWidget* check = gtk_check_button_new_with_mnemonic(text.c_str());
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(check),
            (mute ? model.muteSoundChecked : model.multiMonitorChecked) ? TRUE : FALSE);
        // Without multi-monitor support the box still shows the stored state but cannot be
        // changed.
        if (!mute && !model.multiMonitorAvailable) {
            gtk_widget_set_sensitive(check, FALSE);
        }
        Style(check, kLabelFont, TextColour(settings, id));
        return check;
    }
    case kIdRssButton: {
        // The RSS button's text is fixed here and has no mnemonic.
        GtkWidget* button = gtk_button_new_with_label("RSS...");
        Style(button, kLabelFont, std::nullopt);
        g_signal_connect(button, "clicked", G_CALLBACK(OnRss), &settings);
        return button;
    }
    case kIdComment: {
        // A bare drawing area: OnDrawComment paints every pixel of the comment box.
        GtkWidget* box = gtk_drawing_area_new();
        g_signal_connect(box, "draw", G_CALLBACK(OnDrawComment), &settings);
        return box;
    }
    case kIdOk:
    case kIdCancel: {
        const bool ok = id == kIdOk;
        const std::string text = MnemonicText(Utf8(ok ? model.okText : model.cancelText));
        GtkWidget* button = gtk_button_new_with_mnemonic(text.c_str());
        Style(button, kLabelFont, std::nullopt);
        g_signal_connect(button, "clicked", ok ? G_CALLBACK(OnOk) : G_CALLBACK(OnCancel),
                         &settings);
        return button;
    }
    default:
        return nullptr;
    }
}

// The dialogs' controls in the sizes the resources give them: the dialog font (8 pt) and the
// toolkit's padding taken down so that entries, buttons and check boxes fit their places.
void InstallDialogStyle() {
    constexpr const char* kCss =
        "#showsaver-rss, #showsaver-rss * { font-family: Tahoma; font-size: 8pt; }\n"
        "#showsaver-settings entry, #showsaver-rss entry { min-height: 0; padding-top: 0; "
        "padding-bottom: 0; }\n"
        "#showsaver-settings button, #showsaver-rss button { min-height: 0; padding: 0 6px; }\n"
        "#showsaver-settings check, #showsaver-rss check { min-height: 12px; min-width: 12px; "
        "margin: 0 4px 0 0; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    (void)gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// Every control sits in a fixed container at the model's pixel place. The container's draw handler
// paints the background before the children are drawn over it.
void Build(SettingsWindow& settings) {
    const SettingsDialogModel& model = settings.model;
    settings.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(settings.window);
    gtk_window_set_title(window, Utf8(model.caption).c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_widget_set_name(settings.window, "showsaver-settings");
    // The model's size, for example 240 × 217 dialog units, becomes 360 × 353 pixels, since 240 ×
    // 6 / 4 is 360 and 217 × 13 / 8 is 352.6, rounded to 353.
    const Rect size = DialogUnitsToPixels({0, 0, model.dialogWidth, model.dialogHeight});
    settings.fixed = gtk_fixed_new();
    gtk_widget_set_size_request(settings.fixed, size.Width(), size.Height());
    gtk_container_add(GTK_CONTAINER(settings.window), settings.fixed);
    g_signal_connect(settings.fixed, "draw", G_CALLBACK(OnDrawBackground), &settings);
    for (const DialogControlPlace& place : model.controls) {
        // Controls the model marks invisible are never created, so they are also missing from the
        // controls map.
        if (!place.visible) {
            continue;
        }
        GtkWidget* control = MakeControl(settings, place.id);
        if (control == nullptr) {
            continue;
        }
        const Rect pixels = DialogUnitsToPixels(place.rect);
        gtk_widget_set_size_request(control, pixels.Width(), pixels.Height());
        gtk_fixed_put(GTK_FIXED(settings.fixed), control, pixels.left, pixels.top);
        settings.controls[place.id] = control;
    }
    // OK must have been built: at() throws otherwise. Making it the window's default widget ties
    // it to the Enter key.
    GtkWidget* ok = settings.controls.at(kIdOk);
    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(window, ok);
    g_signal_connect(settings.window, "delete-event", G_CALLBACK(OnDelete), &settings);
    g_signal_connect(settings.window, "key-press-event", G_CALLBACK(OnKey), &settings);
}

} // namespace

// Returns 1 when there is no display or the show cannot be loaded, and 0 after the dialog has
// closed. Teardown runs in the reverse order of setup: timer, owner, window, then the picture and
// the files.
int RunGtkSettings(const std::string& packagePath, std::uint64_t packageOffset) {
    if (!GtkReady()) {
        std::cerr << "showsaver: no display for the settings dialog\n";
        return 1;
    }
    LinuxHost host(std::filesystem::absolute(packagePath).string(), packageOffset);
    // The caption is the package file's name without its extension: "/a/b/Show.scr" gives "Show".
    const std::string caption = std::filesystem::path(packagePath).stem().string();
    // The core's messages arrive in the language's code page and are shown as UTF-8 under that
    // caption.
    host.showMessage = [&caption](std::string_view text, platform::MessageIcon icon) {
        ShowGtkMessageBox(caption, AnsiToUtf8(text, CodePageForLanguage(LanguageIndex())), icon);
    };
    // The decoder is set before LoadScreenSaver and before the header picture is read below.
    SetPictureFileDecoder(ReadPictureByKind);

    GtkDesktop desktop;
    StartUpSaver(desktop);
    SaverApp& app = TheApp();
    app.settingsMode = true;
    // The toolkit always draws styled controls: the dialog takes the styled look.
    app.themesActive = true;
    // On failure the scratch files and the header are released here, because the normal teardown
    // at the end is never reached.
    if (!LoadScreenSaver()) {
        // LoadScreenSaver has told the user; the dialog never appears.
        DeleteScratchFiles();
        FreePackageHeader();
        return 1;
    }
    // In settings mode only the dialog's picture is expanded; the document is not loaded.
    ExtractPackageBlocks();

    SettingsWindow settings;
    const PackageHeader& header = ThePackageHeader();
    // A picture is read only when the header gives both a size and a path. Otherwise headerSurface
    // stays null, and the background's picture step draws nothing.
    if (header.dialogPictureSize != 0 && !header.dialogPicturePath.empty()) {
        settings.headerPicture.SetDib(
            ReadPictureByKind(header.dialogPicturePath, header.dialogPictureKind));
        settings.headerSurface = SurfaceOf(settings.headerPicture.GetDib());
    }
    // This is always true, since themesActive was set just above.
    settings.themed = app.themesActive;
    // The RSS dialog shows its note about the password when the host's secret store is not
    // available.
    settings.passwordKept = host.secrets.Available();
    settings.model = BuildSettingsDialogModel();
    InstallDialogStyle();
    Build(settings);
    // Message boxes raised during the run, such as those from OK, open over this window.
    SetMessageBoxOwner(GTK_WINDOW(settings.window));
    // The timer is started before the window is shown. Its ticks do nothing until the first draw
    // has laid the comment out.
    settings.timer = g_timeout_add(kCommentTimerPeriodMs, OnCommentTimer, &settings);
    gtk_widget_show_all(settings.window);
    gtk_main();

    // The timer goes first, because its callback reads settings.controls, whose widgets are
    // destroyed next.
    g_source_remove(settings.timer);
    SetMessageBoxOwner(nullptr);
    gtk_widget_destroy(settings.window);
    // Pending events are run so that the destroyed window leaves the screen before the clean-up
    // goes on.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    if (settings.headerSurface != nullptr) {
        cairo_surface_destroy(settings.headerSurface);
    }
    settings.headerPicture.Clear();
    DeleteExtractedFiles();
    // The process clean-up: this program's scratch files and the header.
    DeleteScratchFiles();
    FreePackageHeader();
    return 0;
}

} // namespace showsaver::linux_host
