/*
 * Walks every text a package and its document store, each paired with the key the show description
 * gives it. Other code uses that walk to check the texts are UTF-8, to test whether a code page
 * can carry them, and to convert them in place. VisitTexts is a template, so one list of keys
 * serves both const reading and in-place rewriting. List entries share one key
 * ("document.unused_texts", "slide[0].texts"), so a caller may see the same key several times in a
 * row.
 */
#include "authoring/text_encoding.h"

#include "core/news/feed_decoding.h"
#include "hosts/posix/iconv_text_converter.h"

#include <optional>
#include <string>

namespace showsaver::authoring {

namespace {

// Every text of a package and its document with its description key, for reading (const
// arguments) or converting.
template <typename Package, typename Document, typename Visit>
void VisitTexts(Package& package, Document& document, Visit&& visit) {
    visit("saver.name", package.saverName);
    visit("saver.company", package.companyName);
    visit("saver.notice", package.ownerNotice);
    visit("saver.web_link", package.webLink);
    visit("saver.description", package.descriptionText);
    if (package.optionalBlock) {
        for (auto& text : package.optionalBlock->texts) {
            visit("saver.optional_block.texts", text);
        }
    }
    visit("document.saved_folder", document.savedFolder);
    for (auto& text : document.texts7) {
        visit("document.unused_texts", text);
    }
    visit("document.background.picture_name", document.backgroundPicturePath);
    visit("document.intro.file", document.introMediaPath);
    visit("document.music.file", document.musicPath);
    for (std::size_t i = 0; i < document.sprites.size(); ++i) {
        auto& s = document.sprites[i];
        const std::string where = "sprite[" + std::to_string(i) + "].";
        visit(where + "name", s.label1);
        visit(where + "note", s.label2);
        visit(where + "picture_name", s.picturePath);
        visit(where + "collision_sound_name", s.collisionSoundPath);
        visit(where + "hedge_sound_name", s.hedgeSoundPath);
        visit(where + "vedge_sound_name", s.vedgeSoundPath);
    }
    for (std::size_t i = 0; i < document.slides.size(); ++i) {
        auto& s = document.slides[i];
        const std::string where = "slide[" + std::to_string(i) + "].texts";
        // A slide's four texts are all reported under one key, "slide[i].texts", in the order
        // text1, text2, text7, text16.
        for (auto* text : {&s.text1, &s.text2, &s.text7, &s.text16}) {
            visit(where, *text);
        }
    }
}

} // namespace

void ForEachText(PackageContents& package, DocumentSpec& document,
                 const std::function<void(const std::string& key, std::string& text)>& visit) {
    VisitTexts(package, document, visit);
}

bool AllTextsAreUtf8(const PackageContents& package, const DocumentSpec& document) {
    bool all = true;
    VisitTexts(package, document, [&](const std::string&, const std::string& text) {
        // Once a text fails, the && skips IsValidUtf8 for every later text, but the walk itself
        // still runs to the end.
        all = all && IsValidUtf8(text);
    });
    return all;
}

bool IsUsableTextEncoding(std::string_view name) {
    std::string ascii;
    // The test string holds the bytes 0x01 to 0x7F (NUL left out), so the code page must map each
    // of them to itself in both directions.
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    const std::optional<std::string> there = posix::ConvertExactly("UTF-8", name, ascii);
    const std::optional<std::string> back = posix::ConvertExactly(name, "UTF-8", ascii);
    // A failed conversion gives an empty optional, which never equals ascii, so an unknown name is
    // reported as unusable.
    return there == ascii && back == ascii;
}

std::vector<std::string> RecodeTexts(PackageContents& package, DocumentSpec& document,
                                     std::string_view from, std::string_view to) {
    std::vector<std::string> failed;
    ForEachText(package, document, [&](const std::string& key, std::string& text) {
        if (std::optional<std::string> converted = posix::ConvertExactly(from, to, text)) {
            text = std::move(*converted);
        } else if (failed.empty() || failed.back() != key) {
            failed.push_back(key);
        }
    });
    return failed;
}

} // namespace showsaver::authoring
