#pragma once

#include "core/base/bytes.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>

namespace showsaver {

// A readable file over bytes in memory (tests, fuzzing, packages handed over whole).
class MemoryFile final : public platform::IReadableFile {
public:
    explicit MemoryFile(ByteView bytes) : m_bytes(bytes) {}
    [[nodiscard]] std::uint64_t Size() const override { return m_bytes.size(); }
    [[nodiscard]] std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t count) override {
        // An empty read copies nothing (the destination of an empty buffer may be null).
        if (offset >= m_bytes.size() || count == 0) {
            return 0;
        }
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, m_bytes.size() - offset));
        std::memcpy(dst, m_bytes.data() + offset, n);
        return n;
    }

private:
    ByteView m_bytes;
};

} // namespace showsaver
