/*
 * Appends the archive encoding to one growing buffer. WriteLength sizes the prefixes of narrow and
 * wide strings, references and class tags switch to a DWORD form from kBigObjectTag up, and
 * WriteObject numbers classes and objects from one shared counter so that later writes can point
 * back to them.
 */
#include "authoring/archive_writer.h"

#include <utility>

namespace showsaver::authoring {

using namespace archive_format;

// With Shortest, a length under kLongLengthByte takes one byte. Every other case writes that
// escape byte first, then a WORD, or the DWORD marker and a DWORD when Dword is asked for or the
// length exceeds kMaxWordLength.
void ArchiveWriter::WriteLength(std::uint32_t length, LengthForm form) {
    if (form == LengthForm::Shortest && length < kLongLengthByte) {
        WriteByte(static_cast<std::uint8_t>(length));
        return;
    }
    WriteByte(kLongLengthByte);
    if (form != LengthForm::Dword && length <= kMaxWordLength) {
        WriteWord(static_cast<std::uint16_t>(length));
        return;
    }
    WriteWord(kDwordLengthMarker);
    WriteDword(length);
}

void ArchiveWriter::WriteString(std::string_view text, LengthForm form) {
    WriteLength(static_cast<std::uint32_t>(text.size()), form);
    WriteBytes(AsBytes(text));
}

void ArchiveWriter::WriteWideString(std::u16string_view text, LengthForm form) {
    WriteByte(kLongLengthByte);
    WriteWord(kWideMarker);
    WriteLength(static_cast<std::uint32_t>(text.size()), form);
    for (const char16_t unit : text) {
        WriteWord(static_cast<std::uint16_t>(unit));
    }
}

void ArchiveWriter::WriteRawBlock(ByteView bytes) {
    WriteDword(static_cast<std::uint32_t>(bytes.size()));
    WriteBytes(bytes);
}

void ArchiveWriter::WriteReference(std::uint32_t index) {
    if (index < kBigObjectTag) {
        WriteWord(static_cast<std::uint16_t>(index));
        return;
    }
    WriteWord(kBigObjectTag);
    WriteDword(index);
}

// The class index carries kClassTagBit in the WORD form, or kBigClassTagBit in the DWORD form,
// which keeps it apart from an object reference to the same index.
void ArchiveWriter::WriteClassTag(std::uint32_t classIndex) {
    if (classIndex < kBigObjectTag) {
        WriteWord(static_cast<std::uint16_t>(kClassTagBit | classIndex));
        return;
    }
    WriteWord(kBigObjectTag);
    WriteDword(kBigClassTagBit | classIndex);
}

// In a fresh writer, the first object of a new class makes the class index 1 and the object index
// 2. A second object of that class writes class tag 1 and takes index 3. A null identity is never
// recorded, so such objects are always written in full.
std::uint32_t ArchiveWriter::WriteObject(std::string_view className, std::uint16_t schema,
                                         const void* identity, const BodyWriter& body) {
    if (const std::uint32_t earlier = IndexOf(identity); earlier != 0) {
        WriteReference(earlier);
        return earlier;
    }
    const auto found = m_classes.find(std::string(className));
    if (found != m_classes.end()) {
        WriteClassTag(found->second);
    } else {
        WriteWord(kNewClassTag);
        WriteWord(schema);
        WriteWord(static_cast<std::uint16_t>(className.size()));
        WriteBytes(AsBytes(className));
        m_classes.emplace(std::string(className), m_nextIndex++);
    }
    // The object is numbered before its body, as the reader numbers it.
    const std::uint32_t index = m_nextIndex++;
    if (identity != nullptr) {
        m_objects.emplace(identity, index);
    }
    if (body) {
        body(*this);
    }
    return index;
}

std::uint32_t ArchiveWriter::WriteObject(const RuntimeClass& cls, const void* identity,
                                         const BodyWriter& body) {
    return WriteObject(cls.name, static_cast<std::uint16_t>(cls.schema), identity, body);
}

std::uint32_t ArchiveWriter::IndexOf(const void* identity) const {
    if (identity == nullptr) {
        return 0;
    }
    const auto found = m_objects.find(identity);
    return found == m_objects.end() ? 0 : found->second;
}

Bytes ArchiveWriter::Release() {
    return std::exchange(m_bytes, Bytes{});
}

} // namespace showsaver::authoring
