/*
 * Turns an unpacked show (the package header and side files plus the parsed document) into a TOML
 * description text and the set of asset files that text points to. DescribeShow drives one
 * Describer through the saver section, the document section, every sprite and every slide, in that
 * order, because TOML keys belong to the last header written. The Describer collects three things:
 * the text, the assets (deduplicated by name and bytes), and a list of values that cannot be
 * written back faithfully. Such values are left out of the text and reported instead, so a build
 * from the description cannot silently change the show.
 */
#include "authoring/show_writer.h"

#include "authoring/text_encoding.h"
#include "core/media/file_kind.h"
#include "core/news/feed_decoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>

namespace showsaver::authoring {

namespace {

// SafeFileName cuts longer names to this many characters, keeping an extension of up to 10
// characters.
constexpr std::size_t kLongestFileName = 100;
// Colours are stored with red in the low byte and blue in bits 16–23. Bits in the top byte have no
// place in "#RRGGBB", so ColourKey reports them instead of writing the key.
constexpr std::uint32_t kNoColourBits = 0xFF000000u;

// The first document versions that store the later sprite fields.
constexpr int kVersionOpacity = 350;
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

// In these tables the stored number is the index: Choice writes names[value], so a background type
// of 2 is written as "solid".
const char* const kBackgroundTypes[] = {"picture", "gradient", "solid", "desktop"};
const char* const kPictureFits[] = {"stretch", "center", "tile"};
// Maps the stored darkening step to a brightness percentage: step 0 → 100, step 2 → 50. Steps 4
// and above are reported as inexpressible.
const int kDesktopBrightness[] = {100, 75, 50, 25};
const char* const kMotions[] = {"none", "linear", "bounce"};
const char* const kEdgeModes[] = {"wrap", "wrap_pause", "bounce"};
// Indexed by picture kind (0 bmp, 1 jpg, 2 png); a kind past the end is written with ".bin" and an
// explicit kind key.
const char* const kPictureExtensions[] = {".bmp", ".jpg", ".png"};

// A TOML basic string.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A TOML multi-line basic string of text whose line breaks are LF; the newline right after the
// opening quotes is not part of the text.
std::string QuoteLines(std::string_view text) {
    // TOML drops a newline that directly follows the opening quotes, so a text that begins with a
    // line break keeps it.
    std::string out = "\"\"\"\n";
    for (const char c : text) {
        // LF and tab may stand literally in a multi-line basic string. CR falls to the
        // control-byte branch and is escaped.
        if (c == '\n' || c == '\t') {
            out += c;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"\"\"";
}

std::string Colour(std::uint32_t value) {
    char text[16];
    // Writes the low byte first: 0x00332211 becomes "#112233". Any bits above 24 are ignored here,
    // so callers that need exactness go through ColourKey.
    std::snprintf(text, sizeof text, "\"#%02X%02X%02X\"", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF);
    return text;
}

// Every nonzero value becomes true, so a stored 2 would come back as 1; BoolKey and the saver
// flags report values above 1 for this reason.
std::string Bool(std::uint32_t value) {
    return value != 0 ? "true" : "false";
}

template <typename T>
std::string List(std::initializer_list<T> values) {
    std::string out = "[";
    for (const T& value : values) {
        // A size above 1 means an element already follows the '[', so {3, 4} gives "[3, 4]".
        out += (out.size() > 1 ? ", " : "") + std::to_string(value);
    }
    return out + "]";
}

template <typename Container>
std::string ListOf(const Container& values) {
    std::string out = "[";
    for (const auto& value : values) {
        out += (out.size() > 1 ? ", " : "") + std::to_string(value);
    }
    return out + "]";
}

// Used to compare asset names without letter case, so two names differing only in case do not
// share one file.
std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Writes the description, section by section, and collects the embedded files.
class Describer {
public:
    void Section(const std::string& header) { m_text += "\n[" + header + "]\n"; }
    void ArraySection(const std::string& header) { m_text += "\n[[" + header + "]]\n"; }
    void Comment(std::string_view text) { m_text += "# " + std::string(text) + "\n"; }
    // The value goes in as given; callers must quote texts themselves.
    void Key(std::string_view key, const std::string& value) {
        m_text += std::string(key) + " = " + value + "\n";
    }

    // A text key; a text that is not UTF-8 or holds a zero can't stand in a description.
    void Text(const std::string& where, std::string_view key, std::string_view text) {
        // When the check fails, the problem is recorded and the key is left out entirely.
        if (!CheckText(where + "." + std::string(key), text)) {
            return;
        }
        Key(key, Quote(text));
    }

    bool CheckText(const std::string& name, std::string_view text) {
        if (text.find('\0') != std::string_view::npos) {
            Inexpressible(name + " holds a zero character");
            return false;
        }
        if (!IsValidUtf8(text)) {
            Inexpressible(name + " is not UTF-8 text");
            return false;
        }
        return true;
    }

    // An embedded file: written under a safe name in assets/, and its key names it; the name
    // the package stores goes into nameKey when the file's own name does not say it.
    void File(const std::string& where, std::string_view key, std::string_view nameKey,
              const std::string& stored, const Bytes& bytes, std::string_view fallback) {
        // stored is the name the package keeps. SafeFileName keeps only its last component, and
        // Asset may add a number to it.
        const std::string asset = Asset(SafeFileName(stored, fallback), bytes);
        Key(key, Quote(asset));
        // Example: stored "C:\pics\sky.jpg" becomes "assets/sky.jpg"; its last part "sky.jpg"
        // differs from the full stored text, so picture_name is written too. A plain "sky.jpg"
        // needs no name key.
        if (!nameKey.empty() && asset.substr(asset.rfind('/') + 1) != stored) {
            Text(where, nameKey, stored);
        }
    }

    // Stores bytes as assets/name, or under the name of the same bytes stored before, or with a
    // number added when another file took the name (names compared without letter case).
    std::string Asset(const std::string& name, const Bytes& bytes) {
        const std::size_t dot = name.rfind('.');
        // A name whose only dot is at the start, such as ".hidden", counts as all stem and no
        // extension.
        const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
        // Tries the plain name first, then stem-2.ext, stem-3.ext, and so on. A taken "sky.jpg"
        // holding other bytes leads to "assets/sky-2.jpg".
        for (int n = 1;; ++n) {
            const std::string candidate =
                "assets/" + (n == 1 ? name : stem + "-" + std::to_string(n) + extension);
            const auto taken = std::find_if(m_assets.begin(), m_assets.end(), [&](const auto& a) {
                return LowerCase(a.first) == LowerCase(candidate);
            });
            if (taken == m_assets.end()) {
                m_assets.emplace_back(candidate, bytes);
                return candidate;
            }
            // The earlier entry is reused only when it has the same name in the same case and the
            // same bytes; any other clash moves on to the next number.
            if (taken->first == candidate && taken->second == bytes) {
                return candidate;
            }
        }
    }

    void Inexpressible(std::string what) { m_inexpressible.push_back(std::move(what)); }

    // Moves every member out, leaving the Describer empty, so this is called once, after all
    // sections are written.
    ShowFiles Take() {
        return ShowFiles{std::move(m_text), std::move(m_assets), std::move(m_inexpressible)};
    }

private:
    std::string m_text;
    std::vector<std::pair<std::string, Bytes>> m_assets;
    std::vector<std::string> m_inexpressible;
};

// Splits the web link into the address and the feeds as the description writes them; false when
// building them again would not give the same link.
bool SplitWebLink(const std::string& webLink, std::string& link, std::vector<std::string>& feeds,
                  bool& editable) {
    const std::size_t bar = webLink.find('|');
    link = webLink.substr(0, bar);
    editable = true;
    feeds.clear();
    if (bar == std::string::npos) {
        return true;
    }
    std::string rest = webLink.substr(bar + 1);
    if (!rest.empty() && rest[0] == '*') {
        editable = false;
        rest.erase(0, 1);
    }
    std::size_t start = 0;
    // The `<=` takes the piece after the last ';' even when it is empty, so "a;" yields "a" and
    // "", and "x|" yields one empty feed. Both then fail the check below.
    while (start <= rest.size()) {
        const std::size_t semicolon = std::min(rest.find(';', start), rest.size());
        feeds.push_back(rest.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    for (const std::string& feed : feeds) {
        // An empty feed or one holding '|' would not join back into the same link, so the whole
        // link is written raw as web_link instead.
        if (feed.empty() || feed.find('|') != std::string::npos) {
            return false;
        }
    }
    return true;
}

void DescribeSaver(Describer& out, const PackageContents& p, std::string_view textEncoding) {
    out.Section("saver");
    if (!textEncoding.empty()) {
        out.Comment(
            "The package stores its texts in this code page; they are written here as UTF-8");
        out.Key("text_encoding", Quote(textEncoding));
    }
    out.Text("saver", "name", p.saverName);
    out.Text("saver", "company", p.companyName);
    out.Text("saver", "notice", p.ownerNotice);

    std::string link;
    std::vector<std::string> feeds;
    bool editable = true;
    if (SplitWebLink(p.webLink, link, feeds, editable)) {
        out.Text("saver", "link", link);
        std::string list = "[";
        for (const std::string& feed : feeds) {
            // A feed that fails the text check is left out of the list and recorded as
            // inexpressible.
            if (out.CheckText("saver.rss_feeds", feed)) {
                list += (list.size() > 1 ? ", " : "") + Quote(feed);
            }
        }
        out.Key("rss_feeds", list + "]");
        out.Key("rss_feeds_editable", Bool(editable ? 1 : 0));
    } else {
        out.Comment("The web link as stored: the address, '|', '*' when the feeds are fixed, and");
        out.Comment("the feeds joined by ';'.");
        out.Text("saver", "web_link", p.webLink);
    }

    // The description keeps CR LF line breaks, written as plain line breaks; any other break is
    // kept as written.
    const std::string& d = p.descriptionText;
    // CR LF pairs become LF for the multi-line form. Any lone CR or LF clears crlfOnly, because
    // that form could not bring it back. Example: "a\r\nb" is written as lines "a", "b"; "a\nb" is
    // written escaped on one line, with description_as_written = true.
    bool crlfOnly = true;
    std::string lines;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] == '\r' && i + 1 < d.size() && d[i + 1] == '\n') {
            lines += '\n';
            ++i;
        } else if (d[i] == '\r' || d[i] == '\n') {
            crlfOnly = false;
        } else {
            lines += d[i];
        }
    }
    // Checks the text as stored, not the rewritten lines.
    if (out.CheckText("saver.description", d)) {
        if (crlfOnly) {
            out.Key("description", QuoteLines(lines));
        } else {
            out.Key("description", Quote(d));
            out.Key("description_as_written", "true");
        }
    }
    out.Key("splash_seconds", std::to_string(p.splashSeconds));
    out.Key("no_splash", Bool(p.noSplash));
    out.Key("fixed_preview", Bool(p.useFixedPreview));
    // Bool above writes any nonzero value as true, so values above 1 are recorded as lost.
    if (p.noSplash > 1 || p.useFixedPreview > 1) {
        out.Inexpressible("saver: no_splash or fixed_preview holds a number other than 0 or 1");
    }
    if (p.reserved != 0) {
        out.Key("reserved", std::to_string(p.reserved));
    }

    // The music library always takes the fixed name music-library.dll; Asset still adds a number
    // if that name is already taken.
    const Bytes& library = p.SideFile(SideBlock::MusicLibrary);
    if (!library.empty()) {
        out.Key("music_library", Quote(out.Asset("music-library.dll", library)));
    }
    struct SidePicture {
        const char* key;
        const char* name;
        SideBlock block;
        std::uint16_t kind;
    };
    const SidePicture pictures[] = {
        {"dialog_picture", "dialog", SideBlock::DialogPicture, p.dialogPictureKind},
        {"splash_picture", "splash", SideBlock::SplashPicture, p.splashPictureKind},
        {"preview_picture", "preview", SideBlock::PreviewPicture, p.previewPictureKind},
    };
    for (const SidePicture& picture : pictures) {
        const Bytes& bytes = p.SideFile(picture.block);
        // Example: kind 1 with bytes gives "splash.jpg" and no kind key, since the extension says
        // it. Kind 7 with bytes gives "splash.bin" plus splash_picture_kind = 7.
        const bool known = picture.kind < std::size(kPictureExtensions);
        if (!bytes.empty()) {
            const std::string name =
                std::string(picture.name) + (known ? kPictureExtensions[picture.kind] : ".bin");
            out.Key(picture.key, Quote(out.Asset(name, bytes)));
        }
        // A kind key is also written when there is no picture but the kind is nonzero, because no
        // file extension would carry it.
        if ((bytes.empty() && picture.kind != 0) || (!bytes.empty() && !known)) {
            out.Key(std::string(picture.key) + "_kind", std::to_string(picture.kind));
        }
    }
    // Written last in the saver part, since every key after this header belongs to the subtable.
    if (p.optionalBlock) {
        const OptionalHeaderBlock& block = *p.optionalBlock;
        out.Section("saver.optional_block");
        out.Key("marker", List({block.marker[0], block.marker[1]}));
        out.Key("values", List({block.first, block.second}));
        std::string texts = "[";
        for (const std::string& text : block.texts) {
            if (out.CheckText("saver.optional_block.texts", text)) {
                texts += (texts.size() > 1 ? ", " : "") + Quote(text);
            }
        }
        out.Key("texts", texts + "]");
    }
}

// A named choice; a stored number without a name can't be written.
void Choice(Describer& out, const std::string& where, std::string_view key, std::uint32_t value,
            std::span<const char* const> names) {
    // Stored numbers at or past the end of names have no spelling and are reported rather than
    // written.
    if (value < names.size()) {
        out.Key(key, Quote(names[value]));
    } else {
        out.Inexpressible(where + "." + std::string(key) + " " + std::to_string(value) +
                          " is none of the known values");
    }
}

void ColourKey(Describer& out, const std::string& where, std::string_view key,
               std::uint32_t value) {
    // Example: 0x01FFFFFF is reported as "holds bits above the colour's 24 (0x01FFFFFF)".
    if ((value & kNoColourBits) != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", value);
        out.Inexpressible(where + "." + std::string(key) + " holds bits above the colour's 24 (" +
                          hex + ")");
        return;
    }
    out.Key(key, Colour(value));
}

void BoolKey(Describer& out, const std::string& where, std::string_view key, std::uint32_t value) {
    if (value > 1) {
        out.Inexpressible(where + "." + std::string(key) + " holds " + std::to_string(value) +
                          ", not a flag 0 or 1");
        return;
    }
    out.Key(key, Bool(value));
}

void DescribeDocument(Describer& out, const DocumentSpec& d) {
    out.Section("document");
    out.Key("version", std::to_string(d.version));
    // A default-built spec supplies the defaults; the optional keys below are written only where
    // the document differs from them.
    const DocumentSpec fresh;
    if (d.tag != fresh.tag) {
        out.Key("tag", ListOf(d.tag));
    }
    if (!d.savedFolder.empty()) {
        out.Text("document", "saved_folder", d.savedFolder);
    }
    if (d.designWidth != fresh.designWidth || d.designHeight != fresh.designHeight) {
        out.Key("design_size", List({d.designWidth, d.designHeight}));
    }
    if (d.setting6 != 0) {
        out.Key("unused_setting", std::to_string(d.setting6));
    }
    if (d.texts7 != fresh.texts7) {
        std::string texts = "[";
        for (const std::string& text : d.texts7) {
            if (out.CheckText("document.unused_texts", text)) {
                texts += (texts.size() > 1 ? ", " : "") + Quote(text);
            }
        }
        out.Key("unused_texts", texts + "]");
    }
    if (d.words16 != fresh.words16) {
        out.Key("unused_words", ListOf(d.words16));
    }
    if (d.reservedWords != fresh.reservedWords) {
        out.Key("reserved_words", ListOf(d.reservedWords));
    }

    const std::string bg = "document.background";
    out.Section(bg);
    Choice(out, bg, "type", d.backgroundType, kBackgroundTypes);
    // A picture that is named but has no bytes cannot be embedded, so it is reported.
    if (!d.backgroundPicture.empty()) {
        out.File(bg, "picture", "picture_name", d.backgroundPicturePath, d.backgroundPicture,
                 "background.bin");
    } else if (!d.backgroundPicturePath.empty()) {
        out.Inexpressible(bg + ".picture names \"" + d.backgroundPicturePath +
                          "\" without carrying it");
    }
    Choice(out, bg, "fit", d.pictureFit, kPictureFits);
    ColourKey(out, bg, "solid_colour", d.solidColour);
    ColourKey(out, bg, "gradient_colour1", d.gradientColour1);
    ColourKey(out, bg, "gradient_colour2", d.gradientColour2);
    BoolKey(out, bg, "gradient_horizontal", d.gradientHorizontal);
    BoolKey(out, bg, "gradient_mirrored", d.gradientMirrored);
    if (d.captureDarkening < std::size(kDesktopBrightness)) {
        out.Key("desktop_brightness", std::to_string(kDesktopBrightness[d.captureDarkening]));
    } else {
        out.Inexpressible(bg + ".desktop_brightness: darkening step " +
                          std::to_string(d.captureDarkening) + " is none of the known steps");
    }

    const std::string intro = "document.intro";
    out.Section(intro);
    // The order of checks matters: embedded bytes win, then a network address becomes url, and any
    // other path is kept as an unembedded file with embed = false.
    if (!d.introMedia.empty()) {
        out.File(intro, "file", "file_name", d.introMediaPath, d.introMedia, "intro.bin");
    } else if (!d.introMediaPath.empty() && IsNetworkAddress(d.introMediaPath)) {
        out.Text(intro, "url", d.introMediaPath);
    } else if (!d.introMediaPath.empty()) {
        out.Text(intro, "file", d.introMediaPath);
        out.Key("embed", "false");
    }
    BoolKey(out, intro, "first", d.introFirst);
    out.Key("center", List({d.introCenterX, d.introCenterY}));
    out.Key("scale", List({d.introScaleX, d.introScaleY}));
    BoolKey(out, intro, "custom_placement", d.introCustomPlacement);
    BoolKey(out, intro, "relative_to_screen", d.introSizeRelativeToScreen);

    const std::string music = "document.music";
    out.Section(music);
    if (!d.music.empty()) {
        out.File(music, "file", "file_name", d.musicPath, d.music, "music.bin");
    } else if (!d.musicPath.empty()) {
        out.Text(music, "file", d.musicPath);
        out.Key("embed", "false");
    }
    BoolKey(out, music, "loop", d.musicLoop);
}

void DescribeSprite(Describer& out, const SpriteSpec& s, std::size_t index, int version) {
    // The index is 0-based, matching the dotted paths used in error messages, such as
    // "sprite[2].opacity".
    const std::string where = "sprite[" + std::to_string(index) + "]";
    out.ArraySection("sprite");
    out.Text(where, "name", s.label1);
    out.Text(where, "note", s.label2);
    // Any other class name gets no kind key.
    if (s.className == "CSprite") {
        out.Key("kind", Quote("still"));
    } else if (s.className == "CPhasedSprite") {
        out.Key("kind", Quote("phased"));
    }
    if (!s.picture.empty()) {
        out.File(where, "picture", "picture_name", s.picturePath, s.picture, "picture.bin");
    } else {
        out.Inexpressible(where + ".picture: the sprite carries no picture" +
                          (s.picturePath.empty() ? "" : " (it names \"" + s.picturePath + "\")"));
    }
    if (s.declaredPictureSize) {
        out.Key("picture_size", std::to_string(*s.declaredPictureSize));
    }
    // Phase keys are written for every class except CSprite, including CAnimSprite.
    if (s.className != "CSprite") {
        out.Key("phases", std::to_string(s.phaseCount));
        out.Key("phase_rate", std::to_string(s.phaseRate));
        if (version >= kVersionOpacity && !s.phaseDurations.empty()) {
            out.Key("phase_durations", ListOf(s.phaseDurations));
        }
    }
    out.Key("position", List({s.x, s.y}));
    out.Key("z", std::to_string(s.z));
    out.Key("hotspot", List({s.hotspotX, s.hotspotY}));
    out.Key("zoom", List({s.zoomX, s.zoomY}));
    // The three parts are packed red-low into one colour, so a part above 255 would spill into the
    // next one. In that case the key is reported instead of written.
    if (s.keyRed > 0xFF || s.keyGreen > 0xFF || s.keyBlue > 0xFF) {
        out.Inexpressible(where + ".key_colour has a part above 255");
    } else {
        out.Key("key_colour", Colour(s.keyRed | (s.keyGreen << 8) | (s.keyBlue << 16)));
    }
    out.Key("key_tolerance", std::to_string(s.keyTolerance));
    BoolKey(out, where, "transparent", s.transparent);
    // Fields are written only for versions that store them. Version 360 gets opacity and the matte
    // keys but not random_start, which starts at 361.
    if (version >= kVersionOpacity) {
        out.Key("opacity", std::to_string(s.opacity));
    }
    if (version >= kVersionMatte) {
        BoolKey(out, where, "scale_with_screen", s.scaleWithScreen);
        BoolKey(out, where, "matte", s.matte);
        ColourKey(out, where, "matte_colour", s.matteColour);
    }
    if (version >= kVersionRandom) {
        BoolKey(out, where, "random_start", s.randomStart);
    }
    // Motion, edge and velocity keys are written only for CAnimSprite.
    if (s.className == "CAnimSprite") {
        Choice(out, where, "motion", s.motion, kMotions);
        Choice(out, where, "edge", s.edgeMode, kEdgeModes);
        out.Key("velocity", List({s.vx, s.vy}));
        if (version >= kVersionRandom) {
            BoolKey(out, where, "random_velocity", s.randomVelocity);
            out.Key("velocity_range", List({s.velocityRangeX, s.velocityRangeY}));
        }
    }
    out.Key("collision_group", std::to_string(s.collisionGroup));
    BoolKey(out, where, "reacts", s.reactsToCollision);
    // Holds references into s, so the array below is valid only while s is.
    struct Sound {
        const char* key;
        const char* nameKey;
        const std::string& path;
        const Bytes& bytes;
    };
    const Sound sounds[] = {
        {"collision_sound", "collision_sound_name", s.collisionSoundPath, s.collisionSound},
        {"hedge_sound", "hedge_sound_name", s.hedgeSoundPath, s.hedgeSound},
        {"vedge_sound", "vedge_sound_name", s.vedgeSoundPath, s.vedgeSound},
    };
    for (const Sound& sound : sounds) {
        if (!sound.bytes.empty()) {
            out.File(where, sound.key, sound.nameKey, sound.path, sound.bytes, "sound.wav");
        } else if (!sound.path.empty()) {
            out.Inexpressible(where + "." + sound.key + " names \"" + sound.path +
                              "\" without carrying it");
        }
    }
    if (s.photographic != 0) {
        out.Key("photographic", std::to_string(s.photographic));
    }
    // Compared with a default-built sprite, so reserved_words appears only when it is not the
    // default.
    if (s.reservedWords != SpriteSpec{}.reservedWords) {
        out.Key("reserved_words", ListOf(s.reservedWords));
    }
}

void DescribeSlide(Describer& out, const SlideSpec& s, std::size_t index) {
    const std::string where = "slide[" + std::to_string(index) + "]";
    out.ArraySection("slide");
    std::string texts = "[";
    // The four texts go in this fixed order. A text that fails the check is left out and recorded,
    // which shortens the list.
    for (const std::string* text : {&s.text1, &s.text2, &s.text7, &s.text16}) {
        if (out.CheckText(where + ".texts", *text)) {
            texts += (texts.size() > 1 ? ", " : "") + Quote(*text);
        }
    }
    out.Key("texts", texts + "]");
    // The nine values go in this fixed order as one list.
    out.Key("values", List<std::uint32_t>({s.value3, s.value4, s.value5, s.value6, s.value10,
                                           s.value11, s.value12, s.value13, s.value15}));
    if (s.reservedWords != SlideSpec{}.reservedWords) {
        out.Key("reserved_words", ListOf(s.reservedWords));
    }
    // Asset names use 1-based slide numbers: slide index 0 gives "slide1-block1.bin".
    const std::string stem = "slide" + std::to_string(index + 1);
    if (!s.block1.empty()) {
        out.Key("block1", Quote(out.Asset(stem + "-block1.bin", s.block1)));
    }
    if (!s.block2.empty()) {
        out.Key("block2", Quote(out.Asset(stem + "-block2.bin", s.block2)));
    }
}

} // namespace

std::string SafeFileName(std::string_view stored, std::string_view fallback) {
    // Keeps only the part after the last '/', '\' or ':', so "C:\a\b.png" becomes "b.png".
    const std::size_t cut = stored.find_last_of("/\\:");
    std::string_view last = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
    std::string name;
    for (const char c : last) {
        const auto u = static_cast<unsigned char>(c);
        // Anything other than ASCII letters, digits, '.', '-', '_' and space becomes '_'. A
        // two-byte UTF-8 letter therefore becomes "__".
        const bool plain =
            (u < 0x80 && std::isalnum(u)) || c == '.' || c == '-' || c == '_' || c == ' ';
        name += plain ? c : '_';
    }
    // Leading dots and spaces are stripped, and trailing ones below. A name like "..." ends up
    // empty and falls back.
    const std::size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? "" : name.substr(start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    // Example: a 120-character name ending in ".jpeg" keeps its first 95 characters plus ".jpeg".
    // An extension longer than 10 characters, dot included, is not kept.
    if (name.size() > kLongestFileName) {
        // Keep the extension, which says what the file is.
        const std::size_t dot = name.rfind('.');
        const std::string extension =
            dot != std::string::npos && name.size() - dot <= 10 ? name.substr(dot) : "";
        name = name.substr(0, kLongestFileName - extension.size()) + extension;
    }
    return name.empty() ? std::string(fallback) : name;
}

ShowFiles DescribeShow(const PackageContents& package, const DocumentSpec& document,
                       std::string_view textEncoding) {
    // The sections must go in this order: each key lands under the last header written, and the
    // sprite and slide array tables come after the document tables.
    Describer out;
    out.Comment("Taken apart by showsaver-pack unpack; build it again with");
    out.Comment("  showsaver-pack build show.toml -o show.pkg");
    DescribeSaver(out, package, textEncoding);
    DescribeDocument(out, document);
    for (std::size_t i = 0; i < document.sprites.size(); ++i) {
        // Each sprite gets the document version, which decides which later fields it writes.
        DescribeSprite(out, document.sprites[i], i, document.version);
    }
    for (std::size_t i = 0; i < document.slides.size(); ++i) {
        DescribeSlide(out, document.slides[i], i);
    }
    return out.Take();
}

} // namespace showsaver::authoring
