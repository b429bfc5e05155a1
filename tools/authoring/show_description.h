#pragma once

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace showsaver::authoring {

// One problem found in a show description, placed at the key (or value) that caused it.
struct ShowDescriptionError {
    std::string file;
    int line = 0;    // 1-based; 0 when the problem has no place in the text
    int column = 0;  // 1-based; 0 with line 0
    std::string key; // dotted path such as "sprite[2].opacity"; empty for syntax errors
    std::string message;

    // "file:line:column: key: message", the form compilers use so editors can jump to it.
    [[nodiscard]] std::string ToString() const;
};

// A show as the package needs it: the header fields and side files, and the document to write.
// package.document stays empty; the caller writes `document` into it (BuildShowPackage).
struct ShowDescription {
    PackageContents package;
    DocumentSpec document;
    // The code page the package stores its texts in (`saver.text_encoding`); the texts above are
    // in it already. Empty: stored as written (UTF-8).
    std::string textEncoding;
};

// The outcome of reading a description: the show when there were no errors, else every error
// found (reading goes on after an error so that one run reports all typos).
struct ShowDescriptionResult {
    std::optional<ShowDescription> show;
    std::vector<ShowDescriptionError> errors;
};

// The side-block picture kind of a file by its extension (.bmp 0, .jpg/.jpeg 1, .png 2, any
// letter case); nothing for any other.
[[nodiscard]] std::optional<std::uint16_t> PictureKindOfPath(const std::string& path);

// Reads a show description from TOML text. sourcePath names the text in errors, and asset
// paths in it are taken relative to sourcePath's folder.
[[nodiscard]] ShowDescriptionResult ParseShowDescription(std::string_view text,
                                                         const std::string& sourcePath);

// Reads the show description file at path; a file that can't be read is an error at line 0.
[[nodiscard]] ShowDescriptionResult LoadShowDescription(const std::string& path);

// The complete package of a show: its document written in its version's layout.
[[nodiscard]] Bytes BuildShowPackage(const ShowDescription& show);

} // namespace showsaver::authoring
