#pragma once

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace showsaver::authoring {

// A show description and the files it names, ready to be written into a folder.
struct ShowFiles {
    // The text of show.toml.
    std::string description;
    // The embedded files by their path relative to the description ("assets/ball.png"); every
    // name is a plain file name inside assets/, whatever the package called the file.
    std::vector<std::pair<std::string, Bytes>> assets;
    // What the show holds that the description can't say, one line each naming it.
    std::vector<std::string> inexpressible;
};

// The show description of a package's contents and document: every key either holds, so that
// building it gives the same package again. The texts are UTF-8; textEncoding, when given, names
// the code page the package stores them in (`text_encoding`), and the texts have been converted
// from it already.
[[nodiscard]] ShowFiles DescribeShow(const PackageContents& package, const DocumentSpec& document,
                                     std::string_view textEncoding = {});

// A plain file name for a name stored in a package: only its last part (after any '/' or '\\'
// and a drive's ':'), letters, digits, '.', '-', '_' and spaces kept and anything else made '_',
// no leading dots or spaces, at most 100 characters; fallback when nothing is left.
[[nodiscard]] std::string SafeFileName(std::string_view stored, std::string_view fallback);

} // namespace showsaver::authoring
