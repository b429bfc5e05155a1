/*
 * Turns a package into a show description and its asset files, but writes to the target folder
 * only after proving that the description builds back into an equivalent package. ReadShowPackage
 * reads the package, its texts are recoded from a code page to UTF-8 when needed, and DescribeShow
 * renders it; anything that cannot be expressed stops the run. The files are then written to a
 * TrialFolder, loaded with LoadShowDescription, rebuilt with BuildShowPackage and read again, and
 * FirstDifference compares that with the show first read. Only when nothing differs are the same
 * files written into outDir.
 */
#include "authoring/package_reader.h"
#include "authoring/show_description.h"
#include "authoring/show_writer.h"
#include "authoring/text_encoding.h"
#include "core/package/pe_overlay.h"
#include "pack_commands.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <system_error>

namespace showsaver::pack {

namespace {

namespace fs = std::filesystem;

// The code page of packages whose texts are not UTF-8, unless the author names another.
constexpr const char* kUsualCodePage = "windows-1252";

// A private folder the description is tried out in before anything reaches the target folder;
// removed with everything in it.
class TrialFolder {
public:
    // Tries up to 100 random names under the system temporary folder. create_directory returns
    // false for a name already taken, so the loop moves on to another name, while any filesystem
    // error ends it. On failure m_path stays empty, which callers must check before using Path().
    TrialFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        std::random_device seed;
        for (int attempt = 0; !error && attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("showsaver-unpack-" + std::to_string(seed()));
            if (fs::create_directory(candidate, error)) {
                m_path = candidate;
            }
        }
    }
    // Removes the folder and everything written into it; errors are ignored so the destructor
    // cannot throw.
    ~TrialFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    TrialFolder(const TrialFolder&) = delete;
    TrialFolder& operator=(const TrialFolder&) = delete;
    [[nodiscard]] const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Writes the description and its files into folder (which exists); every asset name is a plain
// file name, so nothing lands outside folder/assets. A link standing where a file goes is
// removed first, so writing never follows it out of the folder.
bool WriteShowFiles(const fs::path& folder, const authoring::ShowFiles& files) {
    std::error_code error;
    const fs::path assets = folder / "assets";
    // A link at assets is refused rather than removed, since it could lead to a folder outside
    // this one.
    if (fs::is_symlink(assets, error)) {
        std::cerr << "error: " << assets.string() << " is a link; it is not followed\n";
        return false;
    }
    // The assets folder is made only when there are assets, and a folder already there is reused.
    if (!files.assets.empty() && !fs::is_directory(assets, error) &&
        !fs::create_directory(assets, error)) {
        std::cerr << "error: can't make the folder " << assets.string() << "\n";
        return false;
    }
    // Errors of the link check and removal are ignored; only a failed write is reported, naming
    // the path.
    const auto write = [&](const fs::path& path, ByteView bytes) {
        std::error_code ignored;
        if (fs::is_symlink(path, ignored)) {
            fs::remove(path, ignored);
        }
        if (!authoring::WriteBytesToFile(path.string(), bytes)) {
            std::cerr << "error: can't write " << path.string() << "\n";
            return false;
        }
        return true;
    };
    // Assets are written first and show.toml last; the first failure returns at once and leaves
    // the files already written where they are.
    for (const auto& [relative, bytes] : files.assets) {
        if (!write(folder / relative, bytes)) {
            return false;
        }
    }
    return write(folder / "show.toml", AsBytes(files.description));
}

// The first part of two shows that differs, named as the description names it; empty when they
// hold the same.
std::string FirstDifference(const authoring::ReadShow& a, const authoring::ReadShow& b) {
    // Header fields are checked in the order below, and the first mismatch's key is returned. The
    // four side files map in index order to the music library and the dialog, splash and preview
    // pictures.
    const authoring::PackageContents& p = a.package;
    const authoring::PackageContents& q = b.package;
    const std::pair<const char*, bool> header[] = {
        {"saver.reserved", p.reserved == q.reserved},
        {"saver.name", p.saverName == q.saverName},
        {"saver.optional_block", p.optionalBlock == q.optionalBlock},
        {"saver.company", p.companyName == q.companyName},
        {"saver.notice", p.ownerNotice == q.ownerNotice},
        {"saver.link and saver.rss_feeds", p.webLink == q.webLink},
        {"saver.description", p.descriptionText == q.descriptionText},
        {"saver.dialog_picture_kind", p.dialogPictureKind == q.dialogPictureKind},
        {"saver.splash_picture_kind", p.splashPictureKind == q.splashPictureKind},
        {"saver.no_splash", p.noSplash == q.noSplash},
        {"saver.splash_seconds", p.splashSeconds == q.splashSeconds},
        {"saver.preview_picture_kind", p.previewPictureKind == q.previewPictureKind},
        {"saver.fixed_preview", p.useFixedPreview == q.useFixedPreview},
        {"saver.music_library", p.sideFiles[0] == q.sideFiles[0]},
        {"saver.dialog_picture", p.sideFiles[1] == q.sideFiles[1]},
        {"saver.splash_picture", p.sideFiles[2] == q.sideFiles[2]},
        {"saver.preview_picture", p.sideFiles[3] == q.sideFiles[3]},
    };
    for (const auto& [name, same] : header) {
        if (!same) {
            return name;
        }
    }
    const authoring::DocumentSpec& d = a.document;
    const authoring::DocumentSpec& e = b.document;
    // Sprites and then slides are compared index by index up to the longer list, so a difference
    // in count is reported at the first index the shorter list lacks: 3 sprites against 2 gives
    // sprite[2].
    for (std::size_t i = 0; i < std::max(d.sprites.size(), e.sprites.size()); ++i) {
        if (i >= d.sprites.size() || i >= e.sprites.size() || d.sprites[i] != e.sprites[i]) {
            return "sprite[" + std::to_string(i) + "]";
        }
    }
    for (std::size_t i = 0; i < std::max(d.slides.size(), e.slides.size()); ++i) {
        if (i >= d.slides.size() || i >= e.slides.size() || d.slides[i] != e.slides[i]) {
            return "slide[" + std::to_string(i) + "]";
        }
    }
    // The rest of the document is compared on copies with both lists emptied, so only fields
    // outside sprites and slides decide the last answer.
    authoring::DocumentSpec rest = d;
    authoring::DocumentSpec otherRest = e;
    rest.sprites.clear();
    rest.slides.clear();
    otherRest.sprites.clear();
    otherRest.slides.clear();
    return rest == otherRest ? "" : "document";
}

} // namespace

int UnpackPackage(const std::string& inPath, const std::string& outDir,
                  std::optional<std::uint64_t> givenOffset, bool force,
                  const std::string& textEncoding) {
    const std::optional<Bytes> file = authoring::ReadFileBytes(inPath);
    if (!file) {
        std::cerr << "error: can't read " << inPath << "\n";
        return 1;
    }
    // An offset from the command line is taken as it is. Only without one is the package searched
    // for, and only that search sets offsetError.
    PackageOffsetError offsetError = PackageOffsetError::None;
    const std::optional<std::uint64_t> offset =
        givenOffset ? givenOffset : FindPackageOffset(*file, file->size(), &offsetError);
    if (!offset) {
        std::cerr << "error: " << DescribePackageOffsetError(offsetError) << " in " << inPath
                  << " (give the package's place with --offset)\n";
        return 1;
    }
    // Given and found offsets are checked alike, as an offset at or past the end would leave no
    // package bytes.
    if (*offset >= file->size()) {
        std::cerr << "error: " << inPath << " holds no package at offset " << *offset << "\n";
        return 1;
    }
    // package views the bytes of file, so file must outlive every use of package, including the
    // byte comparison at the end.
    const ByteView package = ByteView(*file).subspan(static_cast<std::size_t>(*offset));
    std::string error;
    const std::optional<authoring::ReadShow> show = authoring::ReadShowPackage(package, error);
    if (!show) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    // Texts in a code page (the usual form of packages made on Windows) go into the description
    // as UTF-8 with the code page named, so that building converts them back.
    authoring::ReadShow texts = *show;
    std::string encoding = textEncoding;
    // Without a named encoding, windows-1252 is assumed only when some text is not valid UTF-8. A
    // package whose texts are all UTF-8 keeps encoding empty, and its texts are not recoded.
    if (encoding.empty() && !authoring::AllTextsAreUtf8(show->package, show->document)) {
        encoding = kUsualCodePage;
    }
    std::vector<std::string> unreadable;
    if (!encoding.empty()) {
        if (!authoring::IsUsableTextEncoding(encoding)) {
            std::cerr << "error: " << encoding
                      << " is no code page this system knows that keeps ASCII as it is\n";
            return 1;
        }
        // RecodeTexts returns the key of each text it could not convert, and each of these becomes
        // an entry that blocks writing.
        for (const std::string& key :
             authoring::RecodeTexts(texts.package, texts.document, encoding, "UTF-8")) {
            unreadable.push_back(key + " is not " + encoding +
                                 " text (name the package's code page with --text-encoding)");
        }
    }
    // DescribeShow receives the recoded texts, and its own list of things it cannot express
    // arrives in files.inexpressible.
    authoring::ShowFiles files = authoring::DescribeShow(texts.package, texts.document, encoding);
    // Both inserts go to the front, so the list ends up as: what the reader found, then unreadable
    // texts, then what DescribeShow could not say.
    files.inexpressible.insert(files.inexpressible.begin(), unreadable.begin(), unreadable.end());
    files.inexpressible.insert(files.inexpressible.begin(), show->inexpressible.begin(),
                               show->inexpressible.end());
    if (!files.inexpressible.empty()) {
        for (const std::string& item : files.inexpressible) {
            std::cerr << "error: a show description can't hold this: " << item << "\n";
        }
        std::cerr << "error: nothing was written\n";
        return 1;
    }

    // The description is built once in a private folder first: what it can't say exactly shows
    // up there, before anything is written where the author looks.
    TrialFolder trial;
    // WriteShowFiles prints its own reason ahead of this general message.
    if (trial.Path().empty() || !WriteShowFiles(trial.Path(), files)) {
        std::cerr << "error: can't make a folder to try the description in\n";
        return 1;
    }
    // Every problem found is printed, but the run stops here only when no show came out of the
    // description.
    const authoring::ShowDescriptionResult parsed =
        authoring::LoadShowDescription((trial.Path() / "show.toml").string());
    for (const authoring::ShowDescriptionError& problem : parsed.errors) {
        std::cerr << "error: a show description can't hold this: " << problem.key << ": "
                  << problem.message << "\n";
    }
    if (!parsed.show) {
        std::cerr << "error: nothing was written\n";
        return 1;
    }
    // The rebuilt package is read back and compared with show, which holds the original texts, so
    // the recoding must come back unchanged too. A rebuilt package that cannot be read at all is
    // reported as the whole package differing.
    const Bytes rebuilt = authoring::BuildShowPackage(*parsed.show);
    const std::optional<authoring::ReadShow> again = authoring::ReadShowPackage(rebuilt, error);
    const std::string difference = again ? FirstDifference(*show, *again) : "the whole package";
    if (!difference.empty()) {
        std::cerr << "error: a show description can't hold this: " << difference
                  << " does not come out the same when built again\n"
                  << "error: nothing was written\n";
        return 1;
    }

    const fs::path folder(outDir);
    std::error_code fsError;
    // A dangling link at outDir counts as present, so it is not replaced by a new folder. Whatever
    // is there must be a folder, and a non-empty one is used only with force.
    if (fs::exists(folder, fsError) || fs::is_symlink(folder, fsError)) {
        if (!fs::is_directory(folder, fsError)) {
            std::cerr << "error: " << outDir << " is not a folder\n";
            return 1;
        }
        if (!force && !fs::is_empty(folder, fsError)) {
            std::cerr << "error: " << outDir
                      << " is not empty; give --force to write into it anyway\n";
            return 1;
        }
    } else if (!fs::create_directories(folder, fsError)) {
        std::cerr << "error: can't make the folder " << outDir << "\n";
        return 1;
    }
    // The files written here are the same ones that passed the trial; WriteShowFiles reports its
    // own errors.
    if (!WriteShowFiles(folder, files)) {
        return 1;
    }
    // Only the message depends on this byte comparison. A package whose bytes differ but whose
    // contents match has already passed FirstDifference and is unpacked all the same.
    const bool same = std::equal(rebuilt.begin(), rebuilt.end(), package.begin(), package.end());
    std::cout << "unpacked the package at offset " << *offset << " of " << inPath << " into "
              << (folder / "show.toml").string() << " and " << files.assets.size() << " files in "
              << (folder / "assets").string() << "\n"
              << (same ? "building it again gives the same package, byte for byte\n"
                       : "building it again gives a package that plays the same; its bytes "
                         "differ, as this package was written another way\n");
    return 0;
}

} // namespace showsaver::pack
