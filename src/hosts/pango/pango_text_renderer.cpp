#include "hosts/pango/pango_text_renderer.h"

#include "core/saver/saver_app.h"

#include <algorithm>
#include <cairo.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <pango/pangocairo.h>

// fontconfig keeps a few blocks of its configuration for the life of the process without a
// pointer to them, which the leak checker of sanitizer builds reports at exit. They are
// fontconfig's own, once per process, so the checker is told to pass over them; the hook is
// only ever called in sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace showsaver::pango {

namespace {

// fontconfig is process-wide: the Windows font folder is added to its configuration once, before
// the first font map is made, so every renderer sees the same faces.
void AddWindowsFontsFolder() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (FcInit() == FcTrue) {
            static_cast<void>(FcConfigAppFontAddDir(
                nullptr, reinterpret_cast<const FcChar8*>(PangoTextRenderer::kWindowsFontsFolder)));
        }
    });
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Owners of the GLib and Cairo objects, released in reverse order of making.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    explicit Owned(T* object) : p(object) {}
    ~Owned() {
        if (p != nullptr) {
            Free(p);
        }
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

void UnrefObject(void* object) {
    g_object_unref(object);
}
template <class T>
void Unref(T* object) {
    UnrefObject(object);
}

using OwnedLayout = Owned<PangoLayout, Unref<PangoLayout>>;
using OwnedDescription = Owned<PangoFontDescription, pango_font_description_free>;
using OwnedOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using OwnedSurface = Owned<cairo_surface_t, cairo_surface_destroy>;
using OwnedCairo = Owned<cairo_t, cairo_destroy>;

// The text as Pango takes it: well-formed UTF-8, each ill-formed sequence shown as U+FFFD.
std::string ValidUtf8(std::string_view text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != 0) {
        return std::string(text);
    }
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

} // namespace

struct PangoTextRenderer::State {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    State() {
        AddWindowsFontsFolder();
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
    }
    ~State() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

PangoTextRenderer::PangoTextRenderer() = default;

PangoTextRenderer::~PangoTextRenderer() = default;

PangoTextRenderer::State& PangoTextRenderer::Fonts() {
    // The font map is made on first use: most runs of a host never draw text.
    if (m_state == nullptr) {
        m_state = std::make_unique<State>();
    }
    return *m_state;
}

std::string PangoTextRenderer::ResolveFace(const std::string& face) {
    const std::string key = Lower(face);
    auto known = m_knownFaces.find(key);
    if (known == m_knownFaces.end()) {
        // fontconfig answers every family name with some font; only a family it really lists
        // counts as present, as a face the system can create.
        PangoFontFamily** families = nullptr;
        int count = 0;
        pango_font_map_list_families(Fonts().fontMap, &families, &count);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            found = Lower(pango_font_family_get_name(families[i])) == key;
        }
        g_free(families);
        known = m_knownFaces.emplace(key, found).first;
    }
    return known->second ? face : std::string(kUiFallbackFace);
}

namespace {

// A layout of the text in the font on the renderer's context, with the font's antialiasing.
PangoLayout* MakeLayout(PangoContext* context, const std::string& family,
                        const platform::TextFont& font, const std::string& utf8,
                        platform::TextLayout layout, int width) {
    OwnedOptions options(cairo_font_options_create());
    if (font.antialiased) {
        cairo_font_options_set_antialias(options.p, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.p, CAIRO_HINT_STYLE_SLIGHT);
    } else {
        cairo_font_options_set_antialias(options.p, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(options.p, CAIRO_HINT_STYLE_FULL);
    }
    cairo_font_options_set_hint_metrics(options.p, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options.p);
    pango_cairo_context_set_resolution(context, 96.0);

    PangoLayout* result = pango_layout_new(context);
    OwnedDescription description(pango_font_description_new());
    pango_font_description_set_family(description.p, family.c_str());
    pango_font_description_set_weight(description.p, static_cast<PangoWeight>(font.weight));
    pango_font_description_set_style(description.p, PANGO_STYLE_NORMAL);
    // A negative height is the em square in pixels; a positive one (the whole cell) is taken
    // the same way, which only makes such a font a little larger than the system would.
    const int pixels = std::max(1, std::abs(font.height));
    pango_font_description_set_absolute_size(description.p, pixels * PANGO_SCALE);
    pango_layout_set_font_description(result, description.p);
    if (layout == platform::TextLayout::SingleLine) {
        pango_layout_set_single_paragraph_mode(result, TRUE);
    } else {
        pango_layout_set_width(result, std::max(0, width) * PANGO_SCALE);
        pango_layout_set_wrap(result, PANGO_WRAP_WORD);
    }
    pango_layout_set_text(result, utf8.data(), static_cast<int>(utf8.size()));
    return result;
}

platform::TextExtent LogicalSize(PangoLayout* layout) {
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return {std::max(0, logical.x + logical.width), logical.height};
}

} // namespace

platform::TextExtent PangoTextRenderer::MeasureLine(const platform::TextFont& font,
                                                    std::string_view text) {
    const std::string family = ResolveFace(font.face);
    OwnedLayout layout(MakeLayout(Fonts().context, family, font, ValidUtf8(text),
                                  platform::TextLayout::SingleLine, 0));
    platform::TextExtent size = LogicalSize(layout.p);
    if (text.empty()) {
        size.width = 0;
    }
    return size;
}

platform::TextExtent PangoTextRenderer::MeasureWrapped(const platform::TextFont& font,
                                                       std::string_view text, int width) {
    const std::string family = ResolveFace(font.face);
    OwnedLayout layout(MakeLayout(Fonts().context, family, font, ValidUtf8(text),
                                  platform::TextLayout::WordWrap, width));
    return LogicalSize(layout.p);
}

bool PangoTextRenderer::DrawText(HDIB& surface, const platform::TextFont& font,
                                 std::string_view text, const Rect& rect, ColorRef color,
                                 platform::TextLayout layout) {
    const std::optional<Dib32Area> target = ClipToDib32(surface, rect);
    if (!target) {
        return false;
    }
    const Rect area = target->area;
    if (area.IsEmpty() || text.empty()) {
        return true;
    }
    const std::string family = ResolveFace(font.face);
    OwnedLayout textLayout(
        MakeLayout(Fonts().context, family, font, ValidUtf8(text), layout, rect.Width()));

    // The glyphs are drawn on a copy of the clipped area; only the colour bytes come back, so
    // every fourth byte of the picture stays as it was.
    OwnedSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.Width(), area.Height()));
    if (cairo_surface_status(image.p) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    cairo_surface_flush(image.p);
    std::uint8_t* const pixels = cairo_image_surface_get_data(image.p);
    const auto imageStride = static_cast<std::size_t>(cairo_image_surface_get_stride(image.p));
    const auto rowBytes = static_cast<std::size_t>(area.Width()) * 4;
    for (int y = area.top; y < area.bottom; ++y) {
        std::memcpy(pixels + static_cast<std::size_t>(y - area.top) * imageStride, target->Row(y),
                    rowBytes);
    }
    cairo_surface_mark_dirty(image.p);

    {
        OwnedCairo cr(cairo_create(image.p));
        cairo_set_source_rgb(cr.p, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             ((color >> 16) & 0xFF) / 255.0);
        cairo_move_to(cr.p, rect.left - area.left, rect.top - area.top);
        pango_cairo_show_layout(cr.p, textLayout.p);
    }
    cairo_surface_flush(image.p);

    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* from = pixels + static_cast<std::size_t>(y - area.top) * imageStride;
        std::uint8_t* to = target->Row(y);
        for (int x = 0; x < area.Width(); ++x) {
            std::memcpy(to + 4 * static_cast<std::size_t>(x),
                        from + 4 * static_cast<std::size_t>(x), 3);
        }
    }
    return true;
}

} // namespace showsaver::pango
