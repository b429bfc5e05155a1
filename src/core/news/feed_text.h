#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace showsaver {

// The bytes of a download, gathered piece by piece. Zero bytes are kept: a feed in UTF-16 is
// full of them, and in any other feed they are skipped when the text is decoded, so nothing after
// a stray zero is lost. It stops growing at kMaxFeedBytes, so a server that never stops sending
// can't exhaust the memory.
class FeedText {
public:
    static constexpr std::size_t kMaxFeedBytes = std::size_t{8} << 20;

    // Appends a piece. False once the text is complete and nothing more needs to be read.
    bool Append(std::string_view piece) {
        if (m_complete) {
            return false;
        }
        const std::size_t room = kMaxFeedBytes - m_text.size();
        if (piece.size() >= room) {
            piece = piece.substr(0, room);
            m_complete = true;
        }
        m_text.append(piece);
        return !m_complete;
    }

    [[nodiscard]] std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
    bool m_complete = false;
};

} // namespace showsaver
