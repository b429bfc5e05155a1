#pragma once

#include "core/base/bytes.h"
#include "core/storage/archive.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace showsaver::authoring {

// How long a string's length prefix is. Shortest picks the smallest form that holds the length;
// the others force a longer form (still valid to read) and fall back to a longer one when the
// length doesn't fit.
enum class LengthForm { Shortest, Word, Dword };

// Writes the archive encoding the player's ArchiveReader reads, appending to a byte buffer.
// Objects are numbered as the reader numbers them: classes and objects share one table that
// starts at 1, and a new object takes its index before its body is written.
class ArchiveWriter {
public:
    // Writes the body of one object (its fields in stream order, nested objects included).
    using BodyWriter = std::function<void(ArchiveWriter&)>;

    ArchiveWriter() = default;

    void WriteByte(std::uint8_t value) { m_bytes.push_back(value); }
    void WriteWord(std::uint16_t value) { AppendLE16(m_bytes, value); }
    void WriteDword(std::uint32_t value) { AppendLE32(m_bytes, value); }
    void WriteBytes(ByteView bytes) { AppendBytes(m_bytes, bytes); }

    // A length prefix and the characters, in the ANSI code page, without a terminator.
    void WriteString(std::string_view text, LengthForm form = LengthForm::Shortest);
    // The UTF-16 form: the marker FF FE FF, a second length prefix counting characters, and two
    // bytes per character.
    void WriteWideString(std::u16string_view text, LengthForm form = LengthForm::Shortest);
    // A DWORD size and the bytes; an empty block is just the size 0.
    void WriteRawBlock(ByteView bytes);

    // The null object (tag 0).
    void WriteNull() { WriteWord(0); }
    // A reference to the table entry at index (the DWORD form past 0x7FFE).
    void WriteReference(std::uint32_t index);
    // An object of the named class: a reference when identity (if not null) was written before,
    // otherwise the class (its new-class record the first time, its class tag later) and the
    // body. The schema counts only with the class's first record. Returns the object's index.
    std::uint32_t WriteObject(std::string_view className, std::uint16_t schema,
                              const void* identity, const BodyWriter& body);
    // The same for a registered class: its name and the low 16 bits of its schema.
    std::uint32_t WriteObject(const RuntimeClass& cls, const void* identity,
                              const BodyWriter& body);

    // The index the next new class or object will take.
    [[nodiscard]] std::uint32_t NextIndex() const { return m_nextIndex; }
    // The table index of an object written earlier, or 0.
    [[nodiscard]] std::uint32_t IndexOf(const void* identity) const;

    [[nodiscard]] const Bytes& Data() const { return m_bytes; }
    [[nodiscard]] std::size_t Size() const { return m_bytes.size(); }
    // Hands the written bytes over and leaves the writer's buffer empty (the table stays).
    [[nodiscard]] Bytes Release();

private:
    void WriteLength(std::uint32_t length, LengthForm form);
    void WriteClassTag(std::uint32_t classIndex);

    Bytes m_bytes;
    std::uint32_t m_nextIndex = 1; // index 0 stands for null
    std::unordered_map<std::string, std::uint32_t> m_classes;
    std::unordered_map<const void*, std::uint32_t> m_objects;
};

} // namespace showsaver::authoring
