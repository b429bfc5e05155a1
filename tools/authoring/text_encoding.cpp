#include "authoring/text_encoding.h"

#include "hosts/posix/iconv_text_converter.h"

#include <optional>

namespace showsaver::authoring {

void ForEachText(PackageContents& package, DocumentSpec& document,
                 const std::function<void(const std::string& key, std::string& text)>& visit) {
    visit("saver.name", package.saverName);
    visit("saver.company", package.companyName);
    visit("saver.notice", package.ownerNotice);
    visit("saver.web_link", package.webLink);
    visit("saver.description", package.descriptionText);
    if (package.optionalBlock) {
        for (std::string& text : package.optionalBlock->texts) {
            visit("saver.optional_block.texts", text);
        }
    }
    visit("document.saved_folder", document.savedFolder);
    for (std::string& text : document.texts7) {
        visit("document.unused_texts", text);
    }
    visit("document.background.picture_name", document.backgroundPicturePath);
    visit("document.intro.file", document.introMediaPath);
    visit("document.music.file", document.musicPath);
    for (std::size_t i = 0; i < document.sprites.size(); ++i) {
        SpriteSpec& s = document.sprites[i];
        const std::string where = "sprite[" + std::to_string(i) + "].";
        visit(where + "name", s.label1);
        visit(where + "note", s.label2);
        visit(where + "picture_name", s.picturePath);
        visit(where + "collision_sound_name", s.collisionSoundPath);
        visit(where + "hedge_sound_name", s.hedgeSoundPath);
        visit(where + "vedge_sound_name", s.vedgeSoundPath);
    }
    for (std::size_t i = 0; i < document.slides.size(); ++i) {
        SlideSpec& s = document.slides[i];
        const std::string where = "slide[" + std::to_string(i) + "].texts";
        for (std::string* text : {&s.text1, &s.text2, &s.text7, &s.text16}) {
            visit(where, *text);
        }
    }
}

bool AllTextsAreUtf8(const PackageContents& package, const DocumentSpec& document) {
    // The visit only reads; the copies keep the signature one for reading and converting.
    PackageContents p = package;
    DocumentSpec d = document;
    bool all = true;
    ForEachText(p, d, [&](const std::string&, std::string& text) { all = all && IsUtf8(text); });
    return all;
}

bool IsUsableTextEncoding(std::string_view name) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    const std::optional<std::string> there = posix::ConvertExactly("UTF-8", name, ascii);
    const std::optional<std::string> back = posix::ConvertExactly(name, "UTF-8", ascii);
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

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace showsaver::authoring
