#include "core/storage/archive.h"

#include "core/base/code_page.h"
#include "core/base/large_block.h"
#include "platform/services.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace showsaver {

using namespace archive_format;

namespace {

// A WORD tag in the DWORD form: its class bit moves from bit 15 to bit 31.
constexpr std::uint32_t WidenTag(std::uint16_t tag) {
    return (static_cast<std::uint32_t>(tag & kClassTagBit) << 16) | (tag & 0x7FFFu);
}

[[noreturn]] void Fail(ArchiveError cause) {
    throw ArchiveException(cause);
}

// Sets the archive's current schema for one object body and puts the outer one back after it,
// so a nested object does not leave its schema behind for the rest of its parent's body.
class SchemaScope {
public:
    SchemaScope(std::uint32_t& current, std::uint32_t schema)
        : m_current(current), m_saved(current) {
        m_current = schema;
    }
    ~SchemaScope() { m_current = m_saved; }
    SchemaScope(const SchemaScope&) = delete;
    SchemaScope& operator=(const SchemaScope&) = delete;

private:
    std::uint32_t& m_current;
    std::uint32_t m_saved;
};

// Counts one level of object nesting for as long as a body is being read.
class DepthScope {
public:
    explicit DepthScope(std::uint32_t& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    std::uint32_t& m_depth;
};

} // namespace

const char* ArchiveException::what() const noexcept {
    switch (m_cause) {
    case ArchiveError::EndOfFile:
        return "archive: read past the end of the data";
    case ArchiveError::BadIndex:
        return "archive: bad object or class index";
    case ArchiveError::BadClass:
        return "archive: bad class";
    case ArchiveError::BadSchema:
        return "archive: bad schema";
    }
    return "archive: error";
}

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const {
    for (const RuntimeClass* cls = this; cls != nullptr; cls = cls->base) {
        if (cls == &other) {
            return true;
        }
    }
    return false;
}

// The root class is abstract in the stream: it has no factory, so a stream can't create one.
const RuntimeClass CObject::kRuntimeClass{"CObject", 0, nullptr, nullptr};

void CObject::Serialize(ArchiveReader&) {}

void ClassRegistry::Register(const RuntimeClass& cls) {
    const auto [it, inserted] = m_classes.emplace(cls.name, &cls);
    // Two different classes under one stream name would make the stream ambiguous.
    assert(inserted || it->second == &cls);
    (void)it;
    (void)inserted;
}

const RuntimeClass* ClassRegistry::Find(std::string_view name) const {
    const auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second;
}

ArchiveReader::ArchiveReader(platform::IReadableFile& file, std::uint64_t offset,
                             const ClassRegistry& registry)
    : m_file(file), m_registry(registry), m_filePos(offset) {}

std::uint64_t ArchiveReader::Position() const {
    return m_filePos - Buffered();
}

std::uint64_t ArchiveReader::Remaining() const {
    const std::uint64_t size = m_file.Size();
    const std::uint64_t position = Position();
    return size > position ? size - position : 0;
}

void ArchiveReader::Fill(std::size_t wanted) {
    assert(wanted <= kBufferSize);
    if (Buffered() >= wanted) {
        return;
    }
    // Keep the unread bytes and top the buffer up behind them.
    std::memmove(m_buffer.data(), m_buffer.data() + m_bufBegin, Buffered());
    m_bufEnd -= m_bufBegin;
    m_bufBegin = 0;
    while (m_bufEnd < wanted) {
        const std::size_t got =
            m_file.ReadAt(m_filePos, m_buffer.data() + m_bufEnd, kBufferSize - m_bufEnd);
        if (got == 0) {
            Fail(ArchiveError::EndOfFile);
        }
        m_bufEnd += got;
        m_filePos += got;
    }
}

void ArchiveReader::ReadFromFile(std::uint8_t* dst, std::size_t count) {
    // Only called with an empty buffer, so the file position is the stream position.
    assert(Buffered() == 0);
    while (count > 0) {
        const std::size_t got = m_file.ReadAt(m_filePos, dst, count);
        if (got == 0) {
            Fail(ArchiveError::EndOfFile);
        }
        dst += got;
        count -= got;
        m_filePos += got;
    }
}

void ArchiveReader::Skip(std::uint64_t count) {
    if (count > Remaining()) {
        Fail(ArchiveError::EndOfFile);
    }
    const std::size_t fromBuffer =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, Buffered()));
    m_bufBegin += fromBuffer;
    m_filePos += count - fromBuffer;
}

std::uint8_t ArchiveReader::ReadByte() {
    Fill(1);
    return m_buffer[m_bufBegin++];
}

std::uint16_t ArchiveReader::ReadWord() {
    Fill(2);
    const std::uint16_t value = LoadLE16(m_buffer.data() + m_bufBegin);
    m_bufBegin += 2;
    return value;
}

std::uint32_t ArchiveReader::ReadDword() {
    Fill(4);
    const std::uint32_t value = LoadLE32(m_buffer.data() + m_bufBegin);
    m_bufBegin += 4;
    return value;
}

void ArchiveReader::ReadBytes(void* dst, std::size_t count) {
    // A read that can't complete fails before it copies anything.
    if (count > Remaining()) {
        Fail(ArchiveError::EndOfFile);
    }
    auto* out = static_cast<std::uint8_t*>(dst);
    while (count > 0) {
        if (Buffered() == 0) {
            if (count >= kBufferSize) {
                // Large reads go straight to the file instead of through the buffer.
                ReadFromFile(out, count);
                return;
            }
            Fill(count);
        }
        const std::size_t n = std::min(count, Buffered());
        std::memcpy(out, m_buffer.data() + m_bufBegin, n);
        m_bufBegin += n;
        out += n;
        count -= n;
    }
}

std::uint32_t ArchiveReader::ReadStringLength(bool& wide) {
    wide = false;
    // A UTF-16 marker is followed by a complete prefix of its own; the loop reads that prefix
    // the same way (a repeated marker only repeats the flag), without recursion.
    for (;;) {
        const std::uint8_t byteLength = ReadByte();
        if (byteLength != kLongLengthByte) {
            return byteLength;
        }
        const std::uint16_t wordLength = ReadWord();
        if (wordLength == kWideMarker) {
            wide = true;
            continue;
        }
        if (wordLength == kDwordLengthMarker) {
            return ReadDword();
        }
        return wordLength;
    }
}

std::string ArchiveReader::ReadString() {
    bool wide = false;
    const std::uint32_t length = ReadStringLength(wide);
    const std::uint64_t byteCount = wide ? std::uint64_t{length} * 2 : length;
    // The length comes from the input: check it against the data before allocating for it.
    if (byteCount > Remaining()) {
        Fail(ArchiveError::EndOfFile);
    }
    if (!wide) {
        std::string text(length, '\0');
        ReadBytes(text.data(), text.size());
        return text;
    }
    Bytes raw(static_cast<std::size_t>(byteCount));
    ReadBytes(raw.data(), raw.size());
    std::u16string units(length, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(LoadLE16(raw.data() + 2 * i));
    }
    if (const platform::ILocale* locale = platform::Host().locale) {
        return locale->WideToAnsi(units);
    }
    // Without a host (never in the player) the Western code page is the sensible default.
    return WideToAnsi(units, CodePage::Western);
}

const RuntimeClass& ArchiveReader::ReadNewClass(std::uint32_t& schema) {
    const std::uint16_t streamSchema = ReadWord();
    const std::uint16_t nameLength = ReadWord();
    if (nameLength > kMaxClassNameLength || nameLength > Remaining()) {
        Fail(ArchiveError::BadClass);
    }
    std::array<char, kMaxClassNameLength> name{};
    ReadBytes(name.data(), nameLength);
    const RuntimeClass* cls = m_registry.Find(std::string_view(name.data(), nameLength));
    if (cls == nullptr) {
        Fail(ArchiveError::BadClass);
    }
    if ((cls->schema & ~kVersionableSchema) != streamSchema &&
        (cls->schema & kVersionableSchema) == 0) {
        Fail(ArchiveError::BadSchema);
    }
    // A versionable class loads with the stream's schema; for any other class it equals the
    // registered one.
    schema = streamSchema;
    return *cls;
}

std::shared_ptr<CObject> ArchiveReader::ReadObject(const RuntimeClass* expected) {
    const std::uint16_t tag = ReadWord();
    const std::uint32_t bigTag = tag == kBigObjectTag ? ReadDword() : WidenTag(tag);

    if ((bigTag & kBigClassTagBit) == 0) {
        // An object read earlier (or null): no body follows.
        if (bigTag == kNullTag) {
            return nullptr;
        }
        if (bigTag >= m_loadTable.size()) {
            Fail(ArchiveError::BadIndex);
        }
        std::shared_ptr<CObject> object = m_loadTable[bigTag].object;
        // An index that names a class entry names no object: treated like an index out of range.
        if (!object) {
            Fail(ArchiveError::BadIndex);
        }
        if (expected != nullptr && !object->IsKindOf(*expected)) {
            Fail(ArchiveError::BadClass);
        }
        return object;
    }

    const RuntimeClass* cls = nullptr;
    std::uint32_t schema = 0;
    if (tag == kNewClassTag) {
        cls = &ReadNewClass(schema);
        m_loadTable.push_back(LoadEntry{cls, schema, nullptr});
    } else {
        const std::uint32_t classIndex = bigTag & ~kBigClassTagBit;
        // Index 0, an index past the table and an object entry all fail to name a class.
        if (classIndex == 0 || classIndex >= m_loadTable.size() ||
            m_loadTable[classIndex].cls == nullptr) {
            Fail(ArchiveError::BadIndex);
        }
        cls = m_loadTable[classIndex].cls;
        schema = m_loadTable[classIndex].streamSchema;
    }

    if (expected != nullptr && !cls->IsDerivedFrom(*expected)) {
        Fail(ArchiveError::BadClass);
    }
    // A class without a factory (an abstract base) can't stand in a stream as an object.
    if (cls->create == nullptr) {
        Fail(ArchiveError::BadClass);
    }
    if (m_objectDepth >= kMaxObjectDepth) {
        Fail(ArchiveError::BadClass);
    }

    std::shared_ptr<CObject> object = cls->create();
    if (!object) {
        throw std::bad_alloc();
    }
    // The object takes its index before its body is read, so objects inside it number higher.
    m_loadTable.push_back(LoadEntry{nullptr, 0, object});
    const DepthScope depth(m_objectDepth);
    const SchemaScope schemaScope(m_currentSchema, schema);
    object->Serialize(*this);
    return object;
}

std::optional<Bytes> ArchiveReader::ReadRawBlock(std::uint32_t size) {
    if (size == 0) {
        return std::nullopt;
    }
    // Nothing is allocated for a size the data can't hold.
    if (size > Remaining()) {
        Fail(ArchiveError::EndOfFile);
    }
    Bytes block;
    try {
        block = ZeroedBlock(size);
    } catch (const std::bad_alloc&) {
        // A block that can't be allocated is skipped; its owner goes without it.
        Skip(size);
        return std::nullopt;
    }
    // The buffered bytes come first, the rest straight from the file; the buffer is then empty
    // and the next read continues right after the block.
    const std::size_t fromBuffer = std::min<std::size_t>(size, Buffered());
    std::memcpy(block.data(), m_buffer.data() + m_bufBegin, fromBuffer);
    m_bufBegin += fromBuffer;
    if (fromBuffer < size) {
        m_bufBegin = m_bufEnd = 0;
        ReadFromFile(block.data() + fromBuffer, size - fromBuffer);
    }
    return block;
}

} // namespace showsaver
