/*
 * Loads the show document that follows a package's side blocks and prints its settings and
 * sprites. InspectDocument first creates a PrivateScratchFolder, which swaps the shared
 * scratch-folder setting for a fresh temporary folder and puts the old setting back when the
 * inspection ends. It then loads the document and, on failure, prints each message the headless
 * host recorded during the load. Small helpers turn stored values into text: Named handles
 * enumerations, Colour handles 0x00BBGGRR colours and Block handles embedded files. PrintSprite
 * adds phase and motion lines for the sprite subclasses it finds with dynamic_cast.
 */
#include "core/package/show_document.h"
#include "core/storage/scratch_files.h"
#include "hosts/headless/headless_host.h"
#include "pack_commands.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace showsaver::pack {

namespace {

namespace fs = std::filesystem;

// A fresh folder for the scratch files the loader writes while it decodes pictures; removed
// with everything in it when the inspection ends, and the previous scratch folder put back.
class PrivateScratchFolder {
public:
    // The old setting is captured in the initializer, before anything changes it, so the
    // destructor restores exactly that value.
    PrivateScratchFolder() : m_previous(TheScratchState().scratchFolder) {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        std::random_device seed;
        // Tries up to 100 random names. create_directory returns false without an error when the
        // name already exists, so the loop tries again. A real error, such as having no temp
        // directory, ends the loop with no folder.
        for (int attempt = 0; !error && attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("showsaver-inspect-" + std::to_string(seed()));
            if (fs::create_directory(candidate, error)) {
                m_path = candidate;
            }
        }
        if (!m_path.empty()) {
            TheScratchState().scratchFolder = m_path.string() + "/";
        }
    }
    // The setting is restored even when no folder was made. remove_all reports failure through the
    // ignored error_code, so destruction does not throw.
    ~PrivateScratchFolder() {
        TheScratchState().scratchFolder = m_previous;
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    PrivateScratchFolder(const PrivateScratchFolder&) = delete;
    PrivateScratchFolder& operator=(const PrivateScratchFolder&) = delete;

    [[nodiscard]] bool Ok() const { return !m_path.empty(); }

private:
    std::string m_previous;
    fs::path m_path;
};

// Names for stored numbers; the number itself for a value without one.
std::string Named(std::int64_t value, std::initializer_list<const char*> names) {
    // With the names none, linear and bounce, the value 1 gives "1 (linear)". The value 3 and any
    // negative value give "(unknown)".
    if (value >= 0 && static_cast<std::size_t>(value) < names.size()) {
        return std::to_string(value) + " (" + names.begin()[value] + ")";
    }
    return std::to_string(value) + " (unknown)";
}

// A document colour 0x00BBGGRR as "#RRGGBB" with the stored value beside it.
std::string Colour(std::uint32_t value) {
    char text[32];
    // The red byte is the lowest one, so 0x000080FF prints as #FF8000 (0x000080FF).
    std::snprintf(text, sizeof text, "#%02X%02X%02X (0x%08X)", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF, value);
    return text;
}

std::string Pair(std::int64_t a, std::int64_t b) {
    return std::to_string(a) + ", " + std::to_string(b);
}

std::string Decoded(const CDIB& picture) {
    if (picture.IsEmpty()) {
        return "no picture";
    }
    return std::to_string(picture.GetWidth()) + " x " + std::to_string(picture.GetHeight()) + ", " +
           std::to_string(picture.GetBitCount()) + " bits";
}

std::string Block(const std::string& path, const EmbeddedBlock& block) {
    return Quoted(path) + (block.IsPresent() ? ", embedded " + std::to_string(block.size) + " bytes"
                                             : ", not embedded");
}

// The %* width pads with the requested number of spaces by printing an empty string.
void Line(int indent, const char* name, const std::string& value) {
    std::printf("%*s%-22s %s\n", indent, "", name, value.c_str());
}

void PrintSprite(std::size_t index, const CSprite& s) {
    std::printf("  sprite %zu: %.*s\n", index, static_cast<int>(s.GetRuntimeClass().name.size()),
                s.GetRuntimeClass().name.data());
    Line(4, "labels", Quoted(s.m_label1) + ", " + Quoted(s.m_label2));
    Line(4, "picture", Block(s.m_strPicturePath, s.m_pictureData));
    Line(4, "decoded", Decoded(s.m_picture));
    Line(4, "position", Pair(s.m_x, s.m_y));
    Line(4, "z", std::to_string(s.m_z));
    Line(4, "hot spot %", Pair(s.m_hotspotX, s.m_hotspotY));
    Line(4, "zoom %", Pair(s.m_zoomX, s.m_zoomY));
    // Each key channel is masked to its low byte and packed in the 0x00BBGGRR order, so Colour
    // prints it the same way as the stored colours.
    Line(4, "key colour",
         Colour(static_cast<std::uint32_t>((s.m_keyRed & 0xFF) | ((s.m_keyGreen & 0xFF) << 8) |
                                           ((s.m_keyBlue & 0xFF) << 16))));
    Line(4, "key tolerance %", std::to_string(s.m_keyTolerance));
    Line(4, "transparent", std::to_string(s.m_transparent));
    Line(4, "opacity %", std::to_string(s.m_opacity));
    Line(4, "matte", std::to_string(s.m_matte) + ", colour " + Colour(s.m_matteColour));
    Line(4, "scale with screen", std::to_string(s.m_scaleWithScreen));
    Line(4, "random start", std::to_string(s.m_randomStart));
    Line(4, "collision group", std::to_string(s.m_collisionGroup));
    Line(4, "reacts to collision", std::to_string(s.m_reactsToCollision));
    Line(4, "collision sound", Block(s.m_strCollisionSound, s.m_collisionSound));
    Line(4, "hedge sound", Block(s.m_strHedgeSound, s.m_hedgeSound));
    Line(4, "vedge sound", Block(s.m_strVedgeSound, s.m_vedgeSound));
    // Phase lines appear only for a CPhasedSprite. The durations come from the base sprite and are
    // joined with commas.
    if (const auto* phased = dynamic_cast<const CPhasedSprite*>(&s)) {
        Line(4, "phases",
             std::to_string(phased->m_phaseCount) + ", frame height " +
                 std::to_string(phased->m_frameHeight));
        Line(4, "phase rate", std::to_string(phased->m_phaseRate));
        std::string durations;
        for (const std::uint16_t ms : s.m_phaseDurations) {
            durations += (durations.empty() ? "" : ", ") + std::to_string(ms);
        }
        Line(4, "phase durations ms", durations.empty() ? "(none)" : durations);
    }
    // Motion lines appear only for a CAnimSprite. The velocities are cast to int64 because Pair
    // takes only whole numbers.
    if (const auto* anim = dynamic_cast<const CAnimSprite*>(&s)) {
        Line(4, "motion", Named(anim->m_motion, {"none", "linear", "bounce"}));
        Line(4, "edge mode", Named(anim->m_edgeMode, {"wrap", "wrap_pause", "bounce"}));
        Line(4, "velocity",
             Pair(static_cast<std::int64_t>(anim->m_vx), static_cast<std::int64_t>(anim->m_vy)));
        Line(4, "random velocity",
             std::to_string(anim->m_randomVelocity) + ", range " +
                 Pair(anim->m_velocityRangeX, anim->m_velocityRangeY));
    }
}

} // namespace

bool InspectDocument(platform::IReadableFile& file, std::uint64_t offset,
                     headless::HeadlessHost& host) {
    // Declared before the document, so it is destroyed after the document and its folder is
    // removed last.
    PrivateScratchFolder scratch;
    if (!scratch.Ok()) {
        std::fprintf(stderr, "error: can't make a scratch folder to decode the pictures in\n");
        return false;
    }
    CScreenSaverDoc document;
    // Earlier messages are cleared so that a failure prints only what this load recorded.
    host.messages.clear();
    if (!document.LoadShowDocument(file, offset)) {
        for (const headless::RecordedMessage& message : host.messages) {
            std::fprintf(stderr, "error: the document does not load: %s\n", message.text.c_str());
        }
        return false;
    }

    const CScreenSaverDoc& d = document;
    Line(2, "version", std::to_string(DocumentVersion()));
    Line(2, "saved folder", Quoted(d.m_savedFolder));
    Line(2, "design size",
         std::to_string(d.m_designWidth) + " x " + std::to_string(d.m_designHeight));
    std::printf("  background\n");
    Line(4, "type", Named(d.m_backgroundType, {"picture", "gradient", "solid", "desktop"}));
    Line(4, "picture", Block(d.m_backgroundPicturePath, d.m_backgroundPictureData));
    // A missing background picture object prints the same text as an empty picture.
    Line(4, "decoded", d.m_backgroundPicture ? Decoded(*d.m_backgroundPicture) : "no picture");
    Line(4, "fit", Named(d.m_pictureFit, {"stretch", "center", "tile"}));
    Line(4, "solid colour", Colour(d.m_solidColour));
    Line(4, "gradient colours", Colour(d.m_gradientColour1) + " to " + Colour(d.m_gradientColour2));
    Line(4, "gradient horizontal", std::to_string(d.m_gradientHorizontal));
    Line(4, "gradient mirrored", std::to_string(d.m_gradientMirrored));
    Line(4, "desktop darkening", Named(d.m_captureDarkening, {"100 %", "75 %", "50 %", "25 %"}));
    std::printf("  intro\n");
    Line(4, "clip", Block(d.m_introMediaPath, d.m_introMediaData));
    Line(4, "center", Pair(d.m_introCenterX, d.m_introCenterY));
    Line(4, "scale %", Pair(d.m_introScaleX, d.m_introScaleY));
    Line(4, "custom placement", std::to_string(d.m_introCustomPlacement));
    Line(4, "relative to screen", std::to_string(d.m_introSizeRelativeToScreen));
    Line(4, "plays first", std::to_string(d.m_introFirst));
    std::printf("  music\n");
    Line(4, "file", Block(d.m_musicPath, d.m_musicData));
    Line(4, "loop", std::to_string(d.m_musicLoop));
    // The count is of the sprites the loaded list holds.
    std::printf("  sprites: %zu (sprites whose picture does not load are left out)\n",
                d.m_spriteList.GetCount());
    for (std::size_t i = 0; i < d.m_spriteList.GetCount(); ++i) {
        PrintSprite(i, *d.m_spriteList.Sprites()[i]);
    }
    // Slide objects are only counted, not printed.
    std::printf("  slide objects: %zu\n", d.m_slideList.m_objects.size());
    return true;
}

} // namespace showsaver::pack
