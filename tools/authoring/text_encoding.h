#pragma once

#include "authoring/document_writer.h"
#include "authoring/package_writer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace showsaver::authoring {

// Calls visit with every text a package stores (header and document), named by the key the
// show description gives it ("saver.name", "sprite[2].name", "slide[0].texts").
void ForEachText(PackageContents& package, DocumentSpec& document,
                 const std::function<void(const std::string& key, std::string& text)>& visit);

// Whether every text a package stores is UTF-8.
[[nodiscard]] bool AllTextsAreUtf8(const PackageContents& package, const DocumentSpec& document);

// Whether a code page can hold the show's texts in a description: the system knows it and it
// keeps ASCII as it is (the separators and line breaks the player looks for are ASCII).
[[nodiscard]] bool IsUsableTextEncoding(std::string_view name);

// Converts every text from one character set to another, exactly (nothing replaced or
// approximated). Returns the keys of the texts that could not be converted; those keep their
// old bytes.
[[nodiscard]] std::vector<std::string> RecodeTexts(PackageContents& package, DocumentSpec& document,
                                                   std::string_view from, std::string_view to);

} // namespace showsaver::authoring
