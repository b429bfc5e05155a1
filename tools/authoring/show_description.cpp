/*
 * Turns a TOML show description into a ShowDescription, which pairs PackageContents with a
 * DocumentSpec, and builds a package from it. ParseShowDescription parses the text with toml++,
 * then ReadShowParts walks the saver, optional-block, document, background, intro, music, sprite
 * and slide tables. Each table is wrapped in a Section that records the keys asked for and, when
 * it is destroyed, reports the other keys as unknown. All errors go to one Reader, which also
 * resolves asset paths against the description's folder. Errors are sorted by position, the show
 * is returned only when there are none, and texts are recoded to the named code page when one is
 * given.
 */
#include "authoring/show_description.h"

#include "authoring/text_encoding.h"
#include "core/base/text.h"
#include "core/media/file_kind.h"
#include "core/package/zlib_block.h"

// The parser reports failures through its result instead of throwing, so no exception leaves
// the authoring library; compiled in this one file from the headers alone.
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <set>
#include <span>
#include <system_error>
#include <toml++/toml.h>

namespace showsaver::authoring {

namespace {

// Inclusive bounds passed to the range checks, so a value must fit the field it is stored in.
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUint16Max = std::numeric_limits<std::uint16_t>::max();
constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

// The first document versions that store the later sprite fields.
constexpr int kVersionOpacity = 350;
// These must agree with the versions at which the package reader starts reading each group of
// sprite fields.
constexpr int kVersionMatte = 360;
constexpr int kVersionRandom = 361;

// A random velocity offset is drawn from 0 .. 2 x range - 1, which must stay an int32.
constexpr std::int64_t kMaxVelocityRange = kInt32Max / 2;

// A name the description uses for a stored number.
struct NamedValue {
    std::string_view name;
    std::uint32_t value;
};

// Each table maps the names a description may use to the numbers the document stores.
constexpr NamedValue kBackgroundTypes[] = {
    {"picture", 0}, {"gradient", 1}, {"solid", 2}, {"desktop", 3}};
constexpr NamedValue kPictureFits[] = {{"stretch", 0}, {"center", 1}, {"tile", 2}};
// The captured desktop's brightness in percent and the darkening step that gives it.
constexpr NamedValue kDesktopBrightness[] = {{"100", 0}, {"75", 1}, {"50", 2}, {"25", 3}};
constexpr NamedValue kMotions[] = {{"none", 0}, {"linear", 1}, {"bounce", 2}};
constexpr NamedValue kEdgeModes[] = {{"wrap", 0}, {"wrap_pause", 1}, {"bounce", 2}};
// The sprite classes: a still picture, one with phases, one that also moves.
constexpr NamedValue kSpriteKinds[] = {{"still", 0}, {"phased", 1}, {"animated", 2}};
// Indexed by the kSpriteKinds values, so both tables must keep the same order.
constexpr const char* kSpriteClassNames[] = {"CSprite", "CPhasedSprite", "CAnimSprite"};
// The keys only sprites with phases, and only moving sprites, store.
constexpr std::string_view kPhaseKeys[] = {"phases", "phase_rate", "phase_durations"};
constexpr std::string_view kMotionKeys[] = {"motion", "edge", "velocity", "random_velocity",
                                            "velocity_range"};

// The player's language filter takes the character after a CR or an LF for the second half of
// a pair and skips it, so a text with bare LF line breaks (as TOML writes them) would lose the
// first character of every line. Every line break becomes CR LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Builds the list shown in an error, for example "stretch", "center", "tile".
std::string Names(std::span<const NamedValue> names) {
    std::string out;
    for (const NamedValue& entry : names) {
        out += (out.empty() ? "\"" : ", \"") + std::string(entry.name) + "\"";
    }
    return out;
}

// Collects the errors of one description and resolves its asset paths.
class Reader {
public:
    Reader(std::string file, std::filesystem::path folder)
        : m_file(std::move(file)), m_folder(std::move(folder)) {}

    void Error(const toml::source_region& where, const std::string& key, std::string message) {
        m_errors.push_back({m_file, static_cast<int>(where.begin.line),
                            static_cast<int>(where.begin.column), key, std::move(message)});
    }

    // The bytes of an asset named relative to the description; nothing (and an error) when the
    // file can't be read.
    std::optional<Bytes> Asset(const toml::node& node, const std::string& key,
                               const std::string& path) {
        // A relative path is resolved against the description's folder, and an absolute one
        // replaces the folder.
        const std::filesystem::path resolved = m_folder / path;
        std::error_code error;
        std::optional<Bytes> bytes;
        // The error_code overload does not throw. A missing path or a directory leaves bytes
        // empty, which leads to the "can't read" error.
        if (std::filesystem::is_regular_file(resolved, error)) {
            bytes = ReadFileBytes(resolved.string());
        }
        if (!bytes) {
            Error(node.source(), key,
                  "can't read the file \"" + path + "\" (" + resolved.string() + ")");
            return std::nullopt;
        }
        // The document takes an embedded item of size 0 for one that is not there.
        if (bytes->empty()) {
            Error(node.source(), key, "the file \"" + path + "\" is empty");
            return std::nullopt;
        }
        // The package stores item sizes as dwords, so a file of 4 GiB or more can't be
        // represented.
        if (bytes->size() > kUint32Max) {
            Error(node.source(), key, "the file \"" + path + "\" is 4 GiB or larger");
            return std::nullopt;
        }
        return bytes;
    }

    // Moves the errors out, leaving the Reader's list in a valid but unspecified state.
    [[nodiscard]] std::vector<ShowDescriptionError> TakeErrors() { return std::move(m_errors); }
    [[nodiscard]] bool HasErrors() const { return !m_errors.empty(); }

private:
    std::string m_file;
    std::filesystem::path m_folder;
    std::vector<ShowDescriptionError> m_errors;
};

// One table of the description. Every getter names a key the table may hold; Finish reports
// the keys nobody asked for, which catches misspelt names.
class Section {
public:
    Section(Reader& reader, const toml::table* table, std::string path)
        : m_reader(reader), m_table(table), m_path(std::move(path)) {}
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    // Unknown keys are reported here, so every getter for this table must run before the Section
    // leaves scope.
    ~Section() { Finish(); }

    [[nodiscard]] bool Present() const { return m_table != nullptr; }

    [[nodiscard]] std::string KeyPath(std::string_view key) const {
        return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
    }

    // The node under key, or null when absent; remembers the key as known.
    const toml::node* Node(std::string_view key) {
        // The key counts as known even when it is absent or the table itself is missing.
        m_known.insert(std::string(key));
        return m_table ? m_table->get(key) : nullptr;
    }

    void Error(const toml::node& node, std::string_view key, std::string message) {
        m_reader.Error(node.source(), KeyPath(key), std::move(message));
    }

    // An error about a key that is missing, placed at the start of the table.
    void MissingKey(std::string_view key, std::string message) {
        // Without a table the region is the default one, so the error has no position.
        m_reader.Error(m_table ? m_table->source() : toml::source_region{}, KeyPath(key),
                       std::move(message));
    }

    std::optional<std::string> String(std::string_view key) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        const std::optional<std::string> text = node->value<std::string>();
        // The is_string check rejects values of other types that value<std::string> might still
        // convert.
        if (!node->is_string() || !text) {
            Error(*node, key, "must be a string");
            return std::nullopt;
        }
        // The package stores zero-terminated texts, so a zero byte would cut the text short.
        if (text->find('\0') != std::string::npos) {
            Error(*node, key, "must not contain a zero character");
            return std::nullopt;
        }
        return text;
    }

    std::optional<bool> Bool(std::string_view key) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        if (!node->is_boolean()) {
            Error(*node, key, "must be true or false");
            return std::nullopt;
        }
        return node->value<bool>();
    }

    std::optional<std::int64_t> Integer(std::string_view key, std::int64_t low, std::int64_t high) {
        const toml::node* node = Node(key);
        return node ? IntegerOf(*node, key, low, high) : std::nullopt;
    }

    // A two-number array such as a position or a zoom.
    std::optional<std::array<std::int64_t, 2>> Pair(std::string_view key, std::int64_t low,
                                                    std::int64_t high) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        // An array of the wrong length gets one error for the whole array; a bad element gets its
        // own error from IntegerOf.
        const toml::array* array = node->as_array();
        if (!array || array->size() != 2) {
            Error(*node, key, "must be an array of two integers");
            return std::nullopt;
        }
        const std::optional<std::int64_t> first = IntegerOf(*array->get(0), key, low, high);
        const std::optional<std::int64_t> second = IntegerOf(*array->get(1), key, low, high);
        if (!first || !second) {
            return std::nullopt;
        }
        return std::array<std::int64_t, 2>{*first, *second};
    }

    // An array of exactly count integers in low .. high.
    std::optional<std::vector<std::int64_t>> Integers(std::string_view key, std::size_t count,
                                                      std::int64_t low, std::int64_t high) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        const toml::array* array = node->as_array();
        if (!array || array->size() != count) {
            Error(*node, key, "must be an array of " + std::to_string(count) + " integers");
            return std::nullopt;
        }
        std::vector<std::int64_t> values;
        for (const toml::node& entry : *array) {
            const std::optional<std::int64_t> value = IntegerOf(entry, key, low, high);
            if (!value) {
                return std::nullopt;
            }
            values.push_back(*value);
        }
        return values;
    }

    // An array of exactly count texts.
    std::optional<std::vector<std::string>> Strings(std::string_view key, std::size_t count) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        const toml::array* array = node->as_array();
        std::vector<std::string> texts;
        // Collecting stops at the first entry that is not a usable string, so a short count
        // reports a single error for the whole array.
        for (std::size_t i = 0; array && i < array->size(); ++i) {
            const std::optional<std::string> text = array->get(i)->value<std::string>();
            if (!array->get(i)->is_string() || !text || text->find('\0') != std::string::npos) {
                break;
            }
            texts.push_back(*text);
        }
        if (!array || array->size() != count || texts.size() != count) {
            Error(*node, key,
                  "must be an array of " + std::to_string(count) +
                      " strings without zero characters");
            return std::nullopt;
        }
        return texts;
    }

    // "#RRGGBB" as the document's colour value 0x00BBGGRR.
    std::optional<std::uint32_t> Colour(std::string_view key) {
        const std::optional<std::string> text = String(key);
        if (!text) {
            return std::nullopt;
        }
        // Exactly "#" followed by six hex digits; "#FFF" and "123456" are both rejected.
        const bool wellFormed = text->size() == 7 && (*text)[0] == '#' &&
                                std::all_of(text->begin() + 1, text->end(),
                                            [](unsigned char c) { return std::isxdigit(c) != 0; });
        if (!wellFormed) {
            Error(*Node(key), key, "\"" + *text + "\" is not a colour of the form \"#RRGGBB\"");
            return std::nullopt;
        }
        std::uint32_t rgb = 0;
        std::from_chars(text->data() + 1, text->data() + text->size(), rgb, 16);
        // Swaps red and blue: "#112233" gives rgb 0x112233, which is stored as 0x00332211.
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }

    // One of a fixed set of names; integers are accepted where the names are numbers.
    std::optional<std::uint32_t> Choice(std::string_view key, std::span<const NamedValue> names) {
        const toml::node* node = Node(key);
        if (!node) {
            return std::nullopt;
        }
        std::optional<std::string> name = node->value<std::string>();
        // An integer is turned into its decimal text, so brightness 50 matches "50" and gives 2.
        // An integer never matches the tables that have word names.
        if (node->is_integer()) {
            name = std::to_string(*node->value<std::int64_t>());
        }
        if (name && (node->is_string() || node->is_integer())) {
            for (const NamedValue& entry : names) {
                if (entry.name == *name) {
                    return entry.value;
                }
            }
        }
        Error(*node, key, "must be one of " + Names(names));
        return std::nullopt;
    }

    // An asset file: its name as written and its bytes.
    std::optional<std::pair<std::string, Bytes>> File(std::string_view key) {
        const std::optional<std::string> path = String(key);
        if (!path) {
            return std::nullopt;
        }
        if (path->empty()) {
            Error(*Node(key), key, "must name a file");
            return std::nullopt;
        }
        // Node is called again only to place a possible error; the key has already been marked as
        // known by String.
        std::optional<Bytes> bytes = m_reader.Asset(*Node(key), KeyPath(key), *path);
        if (!bytes) {
            return std::nullopt;
        }
        return std::pair{*path, std::move(*bytes)};
    }

    // A key that only later document versions store is an error with an older version, since
    // the value would be dropped without a word.
    void RequireVersion(std::string_view key, int version, int needed) {
        // Checks the table directly rather than through Node, so the key is not marked as known
        // here; its getter still has to be called.
        if (version < needed && m_table && m_table->get(key)) {
            Error(*m_table->get(key), key,
                  "needs document version " + std::to_string(needed) + " or later");
        }
    }

private:
    std::optional<std::int64_t> IntegerOf(const toml::node& node, std::string_view key,
                                          std::int64_t low, std::int64_t high) {
        if (!node.is_integer()) {
            Error(node, key, "must be an integer");
            return std::nullopt;
        }
        const std::int64_t value = *node.value<std::int64_t>();
        // Both bounds are inclusive: with the range 0 .. 100, 100 passes and 101 fails.
        if (value < low || value > high) {
            Error(node, key,
                  std::to_string(value) + " is out of range " + std::to_string(low) + " .. " +
                      std::to_string(high));
            return std::nullopt;
        }
        return value;
    }

    void Finish() {
        if (!m_table) {
            return;
        }
        // Any key that no getter asked for is reported at the key's own position.
        for (const auto& [key, node] : *m_table) {
            if (!m_known.contains(std::string(key.str()))) {
                m_reader.Error(key.source(), KeyPath(key.str()), "unknown key");
            }
        }
    }

    Reader& m_reader;
    const toml::table* m_table;
    std::string m_path;
    std::set<std::string> m_known;
};

// A sub-table; an error when the key holds something else.
const toml::table* SubTable(Section& parent, std::string_view key) {
    // Asking marks the key as known in the parent. A missing or wrong sub-table gives null, and a
    // Section over null returns nothing from every getter.
    const toml::node* node = parent.Node(key);
    if (!node) {
        return nullptr;
    }
    if (!node->is_table()) {
        parent.Error(*node, key, "must be a table");
        return nullptr;
    }
    return node->as_table();
}

template <typename T>
void Set(T& target, const std::optional<std::int64_t>& value) {
    if (value) {
        target = static_cast<T>(*value);
    }
}
template <typename T>
void Set(T& target, const std::optional<std::uint32_t>& value) {
    if (value) {
        target = static_cast<T>(*value);
    }
}
template <typename T>
void Set(T& target, const std::optional<bool>& value) {
    if (value) {
        // A boolean is stored as 1 or 0.
        target = static_cast<T>(*value ? 1 : 0);
    }
}

// The picture formats the player decodes, which it tells apart by the extension.
bool CheckPictureName(Section& section, std::string_view key, const std::string& path) {
    // Only the extension is checked, not the contents of the file.
    if (PictureKindOfPath(path)) {
        return true;
    }
    section.Error(*section.Node(key), key,
                  "\"" + path + "\" is not a .bmp, .jpg, .jpeg or .png picture");
    return false;
}

void ReadSaver(Section& saver, PackageContents& package) {
    // The required "name" key is checked by the caller; here a missing name leaves the saver name
    // empty.
    if (std::optional<std::string> name = saver.String("name")) {
        package.saverName = std::move(*name);
    }
    if (const std::optional<std::string> company = saver.String("company")) {
        package.companyName = *company;
    }
    if (const std::optional<std::string> notice = saver.String("notice")) {
        package.ownerNotice = *notice;
    }
    if (const std::optional<std::string> description = saver.String("description")) {
        // As written: the text keeps the line breaks it has, for texts taken from a package.
        package.descriptionText = saver.Bool("description_as_written").value_or(false)
                                      ? *description
                                      : WithCrLf(*description);
    }
    Set(package.reserved, saver.Integer("reserved", 0, kUint32Max));
    Set(package.splashSeconds, saver.Integer("splash_seconds", 0, kUint16Max));
    Set(package.noSplash, saver.Bool("no_splash"));
    Set(package.useFixedPreview, saver.Bool("fixed_preview"));

    // The feeds travel in the web link after '|', with '*' in front when the user may not
    // change them; so neither the link nor a feed may hold those separators itself.
    std::string link = saver.String("link").value_or("");
    if (link.find('|') != std::string::npos) {
        saver.Error(*saver.Node("link"), "link", "must not contain '|'; list feeds in rss_feeds");
    }
    // Feeds are editable unless the description says otherwise; when they are not, a '*' goes in
    // front of them.
    const bool editable = saver.Bool("rss_feeds_editable").value_or(true);
    std::string feeds;
    if (const toml::node* node = saver.Node("rss_feeds")) {
        const toml::array* array = node->as_array();
        if (!array) {
            saver.Error(*node, "rss_feeds", "must be an array of strings");
        } else {
            for (const toml::node& feed : *array) {
                const std::optional<std::string> address = feed.value<std::string>();
                if (!feed.is_string() || !address || address->empty() ||
                    address->find_first_of(std::string_view("|;\0", 3)) != std::string::npos) {
                    saver.Error(feed, "rss_feeds",
                                "each feed must be a non-empty address without '|' or ';'");
                    continue;
                }
                feeds += (feeds.empty() ? "" : ";") + *address;
            }
        }
    }
    package.webLink = feeds.empty() ? link : link + "|" + (editable ? "" : "*") + feeds;
    // The web link exactly as a package stores it, feeds and all.
    if (const std::optional<std::string> webLink = saver.String("web_link")) {
        // The conflicting keys are reported, but web_link still replaces whatever the link and
        // feeds produced.
        for (const std::string_view key : {"link", "rss_feeds", "rss_feeds_editable"}) {
            if (saver.Node(key)) {
                saver.Error(*saver.Node(key), key, "can't be given with web_link");
            }
        }
        package.webLink = *webLink;
    }

    struct SideFileKey {
        std::string_view key;
        SideBlock block;
        std::uint16_t* kind; // null for the music library, which is no picture
    };
    const SideFileKey sideFiles[] = {
        {"music_library", SideBlock::MusicLibrary, nullptr},
        {"dialog_picture", SideBlock::DialogPicture, &package.dialogPictureKind},
        {"splash_picture", SideBlock::SplashPicture, &package.splashPictureKind},
        {"preview_picture", SideBlock::PreviewPicture, &package.previewPictureKind},
    };
    for (const SideFileKey& side : sideFiles) {
        // The picture kind the header stores; by default the picture's format by its extension.
        std::optional<std::int64_t> kind;
        if (side.kind) {
            // When a kind is given, the extension check is skipped, so any file name is accepted;
            // otherwise the kind comes from the extension.
            kind = saver.Integer(std::string(side.key) + "_kind", 0, kUint16Max);
            Set(*side.kind, kind);
        }
        const std::optional<std::string> path = saver.String(side.key);
        if (!path || (side.kind && !kind && !CheckPictureName(saver, side.key, *path))) {
            continue;
        }
        std::optional<std::pair<std::string, Bytes>> file = saver.File(side.key);
        if (!file) {
            continue;
        }
        // The player refuses to inflate anything bigger, so such a package could never play.
        if (file->second.size() > kMaxInflatedSize) {
            saver.Error(*saver.Node(side.key), side.key,
                        "the file is larger than " + std::to_string(kMaxInflatedSize) + " bytes");
            continue;
        }
        if (side.kind && !kind) {
            *side.kind = *PictureKindOfPath(*path);
        }
        package.SideFile(side.block) = std::move(file->second);
    }
}

void ReadBackground(Section& background, DocumentSpec& document) {
    // The type is read first, because the picture check below depends on it.
    Set(document.backgroundType, background.Choice("type", kBackgroundTypes));
    Set(document.pictureFit, background.Choice("fit", kPictureFits));
    Set(document.solidColour, background.Colour("solid_colour"));
    Set(document.gradientColour1, background.Colour("gradient_colour1"));
    Set(document.gradientColour2, background.Colour("gradient_colour2"));
    Set(document.gradientHorizontal, background.Bool("gradient_horizontal"));
    Set(document.gradientMirrored, background.Bool("gradient_mirrored"));
    Set(document.captureDarkening, background.Choice("desktop_brightness", kDesktopBrightness));

    const std::optional<std::string> picture = background.String("picture");
    // The name the document stores for the picture; by default the file's own name.
    const std::optional<std::string> storedName = background.String("picture_name");
    if (storedName && !picture) {
        background.Error(*background.Node("picture_name"), "picture_name", "needs a picture file");
    }
    // The name that must have a picture extension is picture_name when given, and otherwise the
    // file path itself.
    if (picture && (storedName ? CheckPictureName(background, "picture_name", *storedName)
                               : CheckPictureName(background, "picture", *picture))) {
        if (document.backgroundType != 0) {
            background.Error(*background.Node("picture"), "picture",
                             "is only used with type = \"picture\"");
        } else if (std::optional<std::pair<std::string, Bytes>> file = background.File("picture")) {
            document.backgroundPicturePath = storedName.value_or(FileName(file->first));
            document.backgroundPicture = std::move(file->second);
        }
    } else if (!background.Node("picture") && document.backgroundType == 0 &&
               background.Node("type")) {
        background.Error(*background.Node("type"), "type",
                         "a picture background needs a picture file");
    }
}

// An embedded file keeps only its name (the player needs its extension); an external one keeps
// the path as written, a name on the machine that plays the show.
void ReadMediaFile(Section& section, std::string& path, Bytes& data) {
    const std::optional<std::string> file = section.String("file");
    // Files are embedded unless embed = false, in which case the path is stored and no bytes are
    // read.
    const bool embed = section.Bool("embed").value_or(true);
    // The name the document stores for an embedded file; by default the file's own name.
    const std::optional<std::string> storedName = section.String("file_name");
    if (storedName && (!file || !embed)) {
        section.Error(*section.Node("file_name"), "file_name", "needs an embedded file");
    }
    if (!file) {
        return;
    }
    if (!embed) {
        // An external file is not opened, so it need not exist on the machine that builds the
        // package.
        path = *file;
        return;
    }
    if (std::optional<std::pair<std::string, Bytes>> read = section.File("file")) {
        path = storedName.value_or(FileName(read->first));
        data = std::move(read->second);
    }
}

void ReadIntro(Section& intro, DocumentSpec& document) {
    const std::optional<std::string> url = intro.String("url");
    // A url together with a file is reported, but the file is still read below and its path
    // replaces the url.
    if (url && intro.Node("file")) {
        intro.Error(*intro.Node("url"), "url", "an intro clip has either a file or a url");
    } else if (url) {
        if (!IsNetworkAddress(*url)) {
            intro.Error(*intro.Node("url"), "url",
                        "must begin with \"http://\", \"ftp://\", \"ftp.\" or \"www.\"");
        }
        document.introMediaPath = *url;
    }
    if (url && intro.Node("embed")) {
        intro.Error(*intro.Node("embed"), "embed", "an address can't be embedded");
    }
    // With a url and no file key, ReadMediaFile returns at once and the url stays as the intro
    // path.
    ReadMediaFile(intro, document.introMediaPath, document.introMedia);
    if (const auto center = intro.Pair("center", 0, kUint32Max)) {
        document.introCenterX = static_cast<std::uint32_t>((*center)[0]);
        document.introCenterY = static_cast<std::uint32_t>((*center)[1]);
    }
    // The scale starts at 1, while the center may be 0.
    if (const auto scale = intro.Pair("scale", 1, kUint32Max)) {
        document.introScaleX = static_cast<std::uint32_t>((*scale)[0]);
        document.introScaleY = static_cast<std::uint32_t>((*scale)[1]);
    }
    Set(document.introCustomPlacement, intro.Bool("custom_placement"));
    Set(document.introSizeRelativeToScreen, intro.Bool("relative_to_screen"));
    Set(document.introFirst, intro.Bool("first"));
}

void ReadMusic(Section& music, DocumentSpec& document) {
    ReadMediaFile(music, document.musicPath, document.music);
    Set(document.musicLoop, music.Bool("loop"));
}

void ReadSprite(Section& section, int version, SpriteSpec& sprite) {
    if (const std::optional<std::string> name = section.String("name")) {
        sprite.label1 = *name;
    }
    if (const std::optional<std::string> note = section.String("note")) {
        sprite.label2 = *note;
    }
    // A sprite without a kind is animated. The value indexes kSpriteClassNames, which has one
    // entry for each kind.
    const std::uint32_t kind = section.Choice("kind", kSpriteKinds).value_or(2);
    sprite.className = kSpriteClassNames[kind];
    for (const std::string_view key : kPhaseKeys) {
        // Each offending key is reported, but its value is still read below and stored in the
        // spec.
        if (kind < 1 && section.Node(key)) {
            section.Error(*section.Node(key), key, "a still sprite has no phases");
        }
    }
    for (const std::string_view key : kMotionKeys) {
        if (kind < 2 && section.Node(key)) {
            section.Error(*section.Node(key), key, "only an animated sprite moves");
        }
    }

    // A sprite without a picture is dropped by the player, so it is required here. The name the
    // document stores is the file's own unless picture_name gives another.
    const std::optional<std::string> storedName = section.String("picture_name");
    if (const std::optional<std::string> picture = section.String("picture")) {
        if (storedName ? CheckPictureName(section, "picture_name", *storedName)
                       : CheckPictureName(section, "picture", *picture)) {
            if (std::optional<std::pair<std::string, Bytes>> file = section.File("picture")) {
                sprite.picturePath = storedName.value_or(FileName(file->first));
                sprite.picture = std::move(file->second);
            }
        }
    } else {
        section.MissingKey("picture", "a sprite needs a picture");
    }
    if (const std::optional<std::int64_t> size = section.Integer("picture_size", 0, kUint32Max)) {
        sprite.declaredPictureSize = static_cast<std::uint32_t>(*size);
    }
    Set(sprite.photographic, section.Integer("photographic", 0, kUint16Max));
    if (const auto words = section.Integers("reserved_words", 3, 0, kUint16Max)) {
        for (std::size_t i = 0; i < 3; ++i) {
            sprite.reservedWords[i] = static_cast<std::uint16_t>((*words)[i]);
        }
    }

    // The phase period is 3000 / rate milliseconds, so the rate must not be 0.
    Set(sprite.phaseCount, section.Integer("phases", 1, kUint16Max));
    Set(sprite.phaseRate, section.Integer("phase_rate", 1, 3000));
    if (const toml::node* node = section.Node("phase_durations")) {
        const toml::array* array = node->as_array();
        // The bound uses phaseCount as just set, or the spec's default when phases is absent: with
        // phases = 4, one to four durations are allowed.
        if (!array || array->empty() || array->size() > sprite.phaseCount) {
            section.Error(*node, "phase_durations",
                          "must be an array of 1 to " + std::to_string(sprite.phaseCount) +
                              " durations in milliseconds (one per phase)");
        } else {
            for (const toml::node& entry : *array) {
                const std::optional<std::int64_t> ms = entry.value<std::int64_t>();
                // A bad entry is reported and skipped, and the other durations are still kept.
                if (!entry.is_integer() || !ms || *ms < 1 || *ms > kUint16Max) {
                    section.Error(entry, "phase_durations",
                                  "each duration must be an integer 1 .. 65535");
                    continue;
                }
                sprite.phaseDurations.push_back(static_cast<std::uint16_t>(*ms));
            }
        }
    }

    if (const auto position = section.Pair("position", kInt32Min, kInt32Max)) {
        sprite.x = static_cast<std::int32_t>((*position)[0]);
        sprite.y = static_cast<std::int32_t>((*position)[1]);
    }
    Set(sprite.z, section.Integer("z", kInt32Min, kInt32Max));
    if (const auto hotspot = section.Pair("hotspot", 0, 100)) {
        sprite.hotspotX = static_cast<std::int32_t>((*hotspot)[0]);
        sprite.hotspotY = static_cast<std::int32_t>((*hotspot)[1]);
    }
    if (const auto zoom = section.Pair("zoom", 1, kInt32Max)) {
        sprite.zoomX = static_cast<std::int32_t>((*zoom)[0]);
        sprite.zoomY = static_cast<std::int32_t>((*zoom)[1]);
    }
    if (const std::optional<std::uint32_t> key = section.Colour("key_colour")) {
        // The document colour is 0x00BBGGRR; the sprite keeps the three parts apart.
        sprite.keyRed = static_cast<std::uint16_t>(*key & 0xFF);
        sprite.keyGreen = static_cast<std::uint16_t>((*key >> 8) & 0xFF);
        sprite.keyBlue = static_cast<std::uint16_t>((*key >> 16) & 0xFF);
    }
    Set(sprite.keyTolerance, section.Integer("key_tolerance", 0, 100));
    Set(sprite.transparent, section.Bool("transparent"));
    Set(sprite.opacity, section.Integer("opacity", 0, 100));
    Set(sprite.scaleWithScreen, section.Bool("scale_with_screen"));
    Set(sprite.matte, section.Bool("matte"));
    Set(sprite.matteColour, section.Colour("matte_colour"));
    Set(sprite.randomStart, section.Bool("random_start"));

    Set(sprite.motion, section.Choice("motion", kMotions));
    Set(sprite.edgeMode, section.Choice("edge", kEdgeModes));
    if (const auto velocity = section.Pair("velocity", kInt32Min, kInt32Max)) {
        sprite.vx = static_cast<std::int32_t>((*velocity)[0]);
        sprite.vy = static_cast<std::int32_t>((*velocity)[1]);
    }
    Set(sprite.randomVelocity, section.Bool("random_velocity"));
    if (const auto range = section.Pair("velocity_range", 0, kMaxVelocityRange)) {
        sprite.velocityRangeX = static_cast<std::int32_t>((*range)[0]);
        sprite.velocityRangeY = static_cast<std::int32_t>((*range)[1]);
    }
    Set(sprite.collisionGroup, section.Integer("collision_group", 0, kUint16Max));
    Set(sprite.reactsToCollision, section.Bool("reacts"));

    // Only embedded sounds play, so sounds are always embedded.
    struct SoundKey {
        std::string_view key;
        std::string_view nameKey; // the name the document stores, if not the file's own
        std::string& path;
        Bytes& data;
    };
    const SoundKey sounds[] = {
        {"collision_sound", "collision_sound_name", sprite.collisionSoundPath,
         sprite.collisionSound},
        {"hedge_sound", "hedge_sound_name", sprite.hedgeSoundPath, sprite.hedgeSound},
        {"vedge_sound", "vedge_sound_name", sprite.vedgeSoundPath, sprite.vedgeSound},
    };
    for (const SoundKey& sound : sounds) {
        const std::optional<std::string> path = section.String(sound.key);
        const std::optional<std::string> name = section.String(sound.nameKey);
        if (name && !path) {
            section.Error(*section.Node(sound.nameKey), sound.nameKey, "needs a sound file");
        }
        if (!path) {
            continue;
        }
        // The extension checked is that of the stored name when given, and otherwise that of the
        // file path.
        if (LowerExtensionOf(name.value_or(*path)) != "wav") {
            section.Error(*section.Node(name ? sound.nameKey : sound.key),
                          name ? sound.nameKey : sound.key, "must be a .wav file");
            continue;
        }
        if (std::optional<std::pair<std::string, Bytes>> file = section.File(sound.key)) {
            sound.path = name.value_or(FileName(file->first));
            sound.data = std::move(file->second);
        }
    }

    // The version checks run last, after every key has already been read and marked as known.
    for (const std::string_view key : {"opacity", "phase_durations"}) {
        section.RequireVersion(key, version, kVersionOpacity);
    }
    for (const std::string_view key : {"scale_with_screen", "matte", "matte_colour"}) {
        section.RequireVersion(key, version, kVersionMatte);
    }
    for (const std::string_view key : {"random_start", "random_velocity", "velocity_range"}) {
        section.RequireVersion(key, version, kVersionRandom);
    }
}

// The block the player skips after the saver's name, kept for packages taken apart.
void ReadOptionalBlock(Section& section, PackageContents& package) {
    // An empty [saver.optional_block] table still writes a block, with marker 0, 0 and empty
    // texts.
    if (!section.Present()) {
        return;
    }
    OptionalHeaderBlock block;
    if (const auto marker = section.Integers("marker", 2, 0, kUint32Max)) {
        // A word of 0xFFFFFFFF would tell the reader that the block is absent.
        if ((*marker)[0] == kUint32Max || (*marker)[1] == kUint32Max) {
            section.Error(*section.Node("marker"), "marker",
                          "a word of 4294967295 would mark the block absent");
        }
        block.marker = {static_cast<std::uint32_t>((*marker)[0]),
                        static_cast<std::uint32_t>((*marker)[1])};
    }
    if (const auto values = section.Integers("values", 2, 0, kUint16Max)) {
        block.first = static_cast<std::uint16_t>((*values)[0]);
        block.second = static_cast<std::uint16_t>((*values)[1]);
    }
    if (const auto texts = section.Strings("texts", 4)) {
        std::copy(texts->begin(), texts->end(), block.texts.begin());
    }
    package.optionalBlock = block;
}

// The document's fields that the player reads and does not use, kept for packages taken apart.
void ReadDocumentExtras(Section& document, DocumentSpec& d) {
    // The tag needs exactly one value 0 .. 255 per tag byte, and the number of bytes is fixed by
    // DocumentSpec.
    if (const auto tag = document.Integers("tag", d.tag.size(), 0, 255)) {
        for (std::size_t i = 0; i < d.tag.size(); ++i) {
            d.tag[i] = static_cast<std::uint8_t>((*tag)[i]);
        }
    }
    if (const std::optional<std::string> folder = document.String("saved_folder")) {
        d.savedFolder = *folder;
    }
    if (const auto size = document.Integers("design_size", 2, 0, kUint16Max)) {
        d.designWidth = static_cast<std::uint16_t>((*size)[0]);
        d.designHeight = static_cast<std::uint16_t>((*size)[1]);
    }
    Set(d.setting6, document.Integer("unused_setting", 0, kUint16Max));
    if (const auto texts = document.Strings("unused_texts", d.texts7.size())) {
        std::copy(texts->begin(), texts->end(), d.texts7.begin());
    }
    if (const auto words = document.Integers("unused_words", d.words16.size(), 0, kUint16Max)) {
        std::transform(words->begin(), words->end(), d.words16.begin(),
                       [](std::int64_t w) { return static_cast<std::uint16_t>(w); });
    }
    if (const auto words =
            document.Integers("reserved_words", d.reservedWords.size(), 0, kUint16Max)) {
        std::transform(words->begin(), words->end(), d.reservedWords.begin(),
                       [](std::int64_t w) { return static_cast<std::uint16_t>(w); });
    }
}

// A slide object: stored and read by the player, never shown.
void ReadSlide(Section& section, SlideSpec& slide) {
    if (const auto texts = section.Strings("texts", 4)) {
        slide.text1 = (*texts)[0];
        slide.text2 = (*texts)[1];
        slide.text7 = (*texts)[2];
        slide.text16 = (*texts)[3];
    }
    // Nine values in stream order; the fifth and sixth fill the dword fields, and all the others
    // must fit in a word.
    if (const auto values = section.Integers("values", 9, 0, kUint32Max)) {
        const auto& v = *values;
        // The values that must fit a word: every one except v[4] and v[5].
        const std::int64_t wordValues[] = {v[0], v[1], v[2], v[3], v[6], v[7], v[8]};
        if (std::any_of(std::begin(wordValues), std::end(wordValues),
                        [](std::int64_t w) { return w > kUint16Max; })) {
            section.Error(*section.Node("values"), "values",
                          "all but the fifth and sixth value are words of 0 .. 65535");
        } else {
            slide.value3 = static_cast<std::uint16_t>(v[0]);
            slide.value4 = static_cast<std::uint16_t>(v[1]);
            slide.value5 = static_cast<std::uint16_t>(v[2]);
            slide.value6 = static_cast<std::uint16_t>(v[3]);
            slide.value10 = static_cast<std::uint32_t>(v[4]);
            slide.value11 = static_cast<std::uint32_t>(v[5]);
            slide.value12 = static_cast<std::uint16_t>(v[6]);
            slide.value13 = static_cast<std::uint16_t>(v[7]);
            slide.value15 = static_cast<std::uint16_t>(v[8]);
        }
    }
    if (const auto words = section.Integers("reserved_words", 2, 0, kUint16Max)) {
        slide.reservedWords = {static_cast<std::uint16_t>((*words)[0]),
                               static_cast<std::uint16_t>((*words)[1])};
    }
    // Each block is read as an asset file, and only its bytes are kept, not its name.
    for (const auto& [key, block] : {std::pair<std::string_view, Bytes*>{"block1", &slide.block1},
                                     {"block2", &slide.block2}}) {
        if (std::optional<std::pair<std::string, Bytes>> file = section.File(key)) {
            *block = std::move(file->second);
        }
    }
}

void ReadShowParts(Reader& reader, const toml::table& root, ShowDescription& show,
                   const toml::node*& encodingNode) {
    // The braces end each inner Section early, so its unknown keys are reported as soon as that
    // table is done; top stays alive to the end. The errors are sorted by position later anyway.
    Section top(reader, &root, "");
    {
        Section saver(reader, SubTable(top, "saver"), "saver");
        // Only presence is checked here; ReadSaver reports a name that is not a string.
        if (!saver.Node("name")) {
            saver.MissingKey("name", "the screen saver needs a name");
        }
        ReadSaver(saver, show.package);
        if (const toml::node* node = saver.Node("text_encoding")) {
            // The node lives in the parsed tree, which outlives ReadDescription, so the pointer
            // can place the recoding errors later.
            encodingNode = node;
            if (const std::optional<std::string> name = saver.String("text_encoding")) {
                if (IsUsableTextEncoding(*name)) {
                    show.textEncoding = *name;
                } else {
                    saver.Error(*node, "text_encoding",
                                "names no code page this system knows that keeps ASCII as it is");
                }
            }
        }
        Section optional(reader, SubTable(saver, "optional_block"), "saver.optional_block");
        ReadOptionalBlock(optional, show.package);
    }

    Section document(reader, SubTable(top, "document"), "document");
    if (const toml::node* node = document.Node("version")) {
        const std::optional<std::int64_t> version = node->value<std::int64_t>();
        // The document stores its version as four digits; the player reads any of them, and the
        // sprite fields depend only on whether it has reached 350, 360 or 361.
        if (!node->is_integer() || !version || *version < 0 || *version > 9999) {
            document.Error(*node, "version", "must be a whole number 0 ... 9999 (usually 361)");
        } else {
            show.document.version = static_cast<int>(*version);
        }
    }
    ReadDocumentExtras(document, show.document);
    {
        Section background(reader, SubTable(document, "background"), "document.background");
        ReadBackground(background, show.document);
    }
    {
        Section intro(reader, SubTable(document, "intro"), "document.intro");
        ReadIntro(intro, show.document);
    }
    {
        Section music(reader, SubTable(document, "music"), "document.music");
        ReadMusic(music, show.document);
    }

    if (const toml::node* node = top.Node("sprite")) {
        const toml::array* sprites = node->as_array();
        if (!sprites || !sprites->is_array_of_tables()) {
            top.Error(*node, "sprite", "must be an array of tables ([[sprite]])");
            // An early return still runs the Section destructors, so unknown top-level keys are
            // reported.
            return;
        }
        for (std::size_t i = 0; i < sprites->size(); ++i) {
            Section section(reader, sprites->get(i)->as_table(),
                            "sprite[" + std::to_string(i) + "]");
            // The sprite is appended before it is read, so a sprite with errors still takes its
            // place. The whole show is then dropped because of those errors.
            ReadSprite(section, show.document.version, show.document.sprites.emplace_back());
        }
    }
    if (const toml::node* node = top.Node("slide")) {
        const toml::array* slides = node->as_array();
        if (!slides || !slides->is_array_of_tables()) {
            top.Error(*node, "slide", "must be an array of tables ([[slide]])");
            return;
        }
        for (std::size_t i = 0; i < slides->size(); ++i) {
            Section section(reader, slides->get(i)->as_table(), "slide[" + std::to_string(i) + "]");
            ReadSlide(section, show.document.slides.emplace_back());
        }
    }
}

void ReadDescription(Reader& reader, const toml::table& root, ShowDescription& show) {
    const toml::node* encodingNode = nullptr;
    // textEncoding is set only where encodingNode is set, so the node is never null in the loop
    // below.
    ReadShowParts(reader, root, show, encodingNode);
    // The package keeps its texts in the code page the description names; each text is converted
    // exactly, or named as one that code page can't hold.
    if (!show.textEncoding.empty()) {
        // Each key named here holds a character the code page can't store, and each gets its own
        // error at the text_encoding key.
        for (const std::string& key :
             RecodeTexts(show.package, show.document, "UTF-8", show.textEncoding)) {
            reader.Error(encodingNode->source(), key,
                         "holds a character " + show.textEncoding + " can't store");
        }
    }
}

} // namespace

std::string ShowDescriptionError::ToString() const {
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line) + ":" + std::to_string(column);
    }
    out += ": ";
    if (!key.empty()) {
        out += key + ": ";
    }
    return out + message;
}

std::optional<std::uint16_t> PictureKindOfPath(const std::string& path) {
    // The same extension the player's picture loading goes by.
    const std::string extension = LowerExtensionOf(path);
    if (extension == "bmp") {
        return std::uint16_t{0};
    }
    if (extension == "jpg" || extension == "jpeg") {
        return std::uint16_t{1};
    }
    if (extension == "png") {
        return std::uint16_t{2};
    }
    return std::nullopt;
}

ShowDescriptionResult ParseShowDescription(std::string_view text, const std::string& sourcePath) {
    ShowDescriptionResult result;
    // Assets resolve against the description's folder. A bare file name has an empty parent, so
    // its assets resolve against the working directory.
    Reader reader(sourcePath, std::filesystem::path(sourcePath).parent_path());
    toml::parse_result parsed = toml::parse(text, sourcePath);
    // A parse error is reported on its own, because no tables can be read.
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        reader.Error(error.source(), "", std::string(error.description()));
        result.errors = reader.TakeErrors();
        return result;
    }
    ShowDescription show;
    ReadDescription(reader, parsed.table(), show);
    result.errors = reader.TakeErrors();
    // Unknown keys are found when a table is done with; report everything in text order.
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const ShowDescriptionError& a, const ShowDescriptionError& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    if (result.errors.empty()) {
        result.show = std::move(show);
    }
    return result;
}

ShowDescriptionResult LoadShowDescription(const std::string& path) {
    const std::optional<Bytes> bytes = ReadFileBytes(path);
    if (!bytes) {
        ShowDescriptionResult result;
        result.errors.push_back({path, 0, 0, "", "can't read the show description"});
        return result;
    }
    // The bytes are passed to the parser unchanged, so the file must already be UTF-8, as TOML
    // requires.
    const std::string text(bytes->begin(), bytes->end());
    return ParseShowDescription(text, path);
}

Bytes BuildShowPackage(const ShowDescription& show) {
    // The document is encoded into the package copy, so show itself is left unchanged.
    PackageContents package = show.package;
    package.document = WriteDocument(show.document);
    return BuildPackage(package);
}

} // namespace showsaver::authoring
