#pragma once

#include "core/base/bytes.h"

#include <utility>

namespace showsaver {

// A packed device-independent bitmap: the 40-byte information header, the colour table and the
// pixel rows, bottom-up, each row padded to four bytes. The handle owns its block; moving it
// hands the picture on.
class HDIB {
public:
    HDIB() = default;
    explicit HDIB(Bytes block) : m_block(std::move(block)) {}
    HDIB(HDIB&&) noexcept = default;
    HDIB& operator=(HDIB&&) noexcept = default;
    HDIB(const HDIB&) = delete;
    HDIB& operator=(const HDIB&) = delete;

    explicit operator bool() const { return !m_block.empty(); }
    [[nodiscard]] std::uint8_t* Data() { return m_block.data(); }
    [[nodiscard]] const std::uint8_t* Data() const { return m_block.data(); }
    [[nodiscard]] std::size_t Size() const { return m_block.size(); }
    void Reset() { Bytes().swap(m_block); }

private:
    Bytes m_block;
};

} // namespace showsaver
