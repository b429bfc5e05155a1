#pragma once

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"
#include "core/base/bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace showsaver::authoring {

// A package taken apart: the header fields with the side files inflated, and the document with
// every field it stores, including those the player reads and ignores. package.document stays
// empty.
struct ReadShow {
    PackageContents package;
    DocumentSpec document;
    // What the document holds that a show description can't say (a sprite listed twice, a null
    // entry in a list), one line each naming it; the show is then not taken apart.
    std::vector<std::string> inexpressible;
};

// Reads the package that fills bytes (from its header to the end of the document). Nothing,
// with a one-line reason in error, when the header, a side block or the document does not read
// as the player would read it.
[[nodiscard]] std::optional<ReadShow> ReadShowPackage(ByteView bytes, std::string& error);

} // namespace showsaver::authoring
