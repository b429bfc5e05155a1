#include "hosts/posix/iconv_text_converter.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace showsaver::posix {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::size_t kOutputPiece = 4096;

// A character set name as iconv takes it: letters, digits and the punctuation names use, so
// that no option suffix ("//TRANSLIT") can come in with a name read from a feed.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 40) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

class Descriptor {
public:
    Descriptor(const std::string& to, const std::string& from)
        : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Descriptor() {
        if (Valid()) {
            iconv_close(m_cd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

std::optional<std::string> IconvTextConverter::ToUtf8(std::string_view charset,
                                                      std::string_view bytes) {
    if (!IsPlainName(charset)) {
        return std::nullopt;
    }
    const Descriptor cd{"UTF-8", std::string(charset)};
    if (!cd.Valid()) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::array<char, kOutputPiece> piece{};
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outAt = piece.data();
        std::size_t outLeft = piece.size();
        const std::size_t result = iconv(cd.Get(), &in, &inLeft, &outAt, &outLeft);
        out.append(piece.data(), piece.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // An invalid or cut-off sequence: one byte of it becomes the replacement character and
        // the conversion starts afresh after it.
        out += kReplacement;
        ++in;
        --inLeft;
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::optional<std::string> ConvertExactly(std::string_view from, std::string_view to,
                                          std::string_view bytes) {
    if (!IsPlainName(from) || !IsPlainName(to)) {
        return std::nullopt;
    }
    const Descriptor cd{std::string(to), std::string(from)};
    if (!cd.Valid()) {
        return std::nullopt;
    }
    std::string out;
    std::array<char, kOutputPiece> piece{};
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Each round converts what fits; a round without input ends the text (a stateful set may
    // write a shift back to its first state). A character converted only approximately counts
    // as failed, as does one the set can't hold.
    for (bool done = false; !done;) {
        char* outAt = piece.data();
        std::size_t outLeft = piece.size();
        done = inLeft == 0;
        const std::size_t result = done ? iconv(cd.Get(), nullptr, nullptr, &outAt, &outLeft)
                                        : iconv(cd.Get(), &in, &inLeft, &outAt, &outLeft);
        out.append(piece.data(), piece.size() - outLeft);
        if (result == static_cast<std::size_t>(-1) && errno == E2BIG) {
            done = false;
        } else if (result != 0) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace showsaver::posix
