#pragma once

#include "core/base/bytes.h"
#include "platform/file_system.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace showsaver {

class ArchiveReader;
class CObject;
class CScreenSaverDoc;

// Why an archive load ended.
enum class ArchiveError { EndOfFile, BadIndex, BadClass, BadSchema };

// Thrown by the reader and caught by the document loader; never crosses a library boundary.
class ArchiveException : public std::exception {
public:
    explicit ArchiveException(ArchiveError cause) : m_cause(cause) {}
    [[nodiscard]] ArchiveError Cause() const { return m_cause; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    ArchiveError m_cause;
};

// The numbers of the archive encoding, shared by the reader and the authoring writer.
namespace archive_format {
// Object tags: 0 is null, 1 to 0x7FFE refer to the load table, 0x7FFF announces a DWORD tag,
// 0xFFFF a new-class record, and bit 15 (bit 31 in a DWORD tag) marks a class tag.
inline constexpr std::uint16_t kNullTag = 0;
inline constexpr std::uint16_t kBigObjectTag = 0x7FFF;
inline constexpr std::uint16_t kNewClassTag = 0xFFFF;
inline constexpr std::uint16_t kClassTagBit = 0x8000;
inline constexpr std::uint32_t kBigClassTagBit = 0x80000000u;
// String length prefixes: a BYTE below 0xFF is the length; 0xFF is followed by a WORD that is
// the length (up to 0xFFFD) or one of two markers.
inline constexpr std::uint8_t kLongLengthByte = 0xFF;
inline constexpr std::uint16_t kMaxWordLength = 0xFFFD;
inline constexpr std::uint16_t kWideMarker = 0xFFFE;
inline constexpr std::uint16_t kDwordLengthMarker = 0xFFFF;
// The longest class name a new-class record may carry.
inline constexpr std::uint16_t kMaxClassNameLength = 63;
} // namespace archive_format

// Marks a registered schema as versionable: a stream may then carry another schema number.
inline constexpr std::uint32_t kVersionableSchema = 0x80000000u;

// The run-time description of an archive class: its exact name, schema, base and factory.
struct RuntimeClass {
    std::string_view name;
    std::uint32_t schema = 0;
    const RuntimeClass* base = nullptr;
    std::shared_ptr<CObject> (*create)() = nullptr;

    // True when this class is other or derives from it.
    [[nodiscard]] bool IsDerivedFrom(const RuntimeClass& other) const;
};

// The root of every class that can stand in an archive.
class CObject {
public:
    static const RuntimeClass kRuntimeClass;

    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;

    [[nodiscard]] virtual const RuntimeClass& GetRuntimeClass() const { return kRuntimeClass; }
    // Loads the object's fields from the archive, in stream order. Throws ArchiveException.
    virtual void Serialize(ArchiveReader& archive);

    [[nodiscard]] bool IsKindOf(const RuntimeClass& cls) const {
        return GetRuntimeClass().IsDerivedFrom(cls);
    }
};

// Declares the run-time class of an archive class (inside the class body).
#define SHOWSAVER_DECLARE_SERIAL(Class)                                                            \
public:                                                                                            \
    static const ::showsaver::RuntimeClass kRuntimeClass;                                          \
    [[nodiscard]] const ::showsaver::RuntimeClass& GetRuntimeClass() const override {              \
        return kRuntimeClass;                                                                      \
    }

// Defines it (in one source file): exact stream name, base class and schema number.
#define SHOWSAVER_IMPLEMENT_SERIAL(Class, Base, schemaNumber)                                      \
    const ::showsaver::RuntimeClass Class::kRuntimeClass {                                         \
#Class, schemaNumber, &Base::kRuntimeClass,                                                \
            []() -> std::shared_ptr < ::showsaver::CObject> { return std::make_shared<Class>(); }  \
    }

// The classes a stream may name, by exact (case-sensitive) name.
class ClassRegistry {
public:
    void Register(const RuntimeClass& cls);
    [[nodiscard]] const RuntimeClass* Find(std::string_view name) const;

private:
    std::unordered_map<std::string_view, const RuntimeClass*> m_classes;
};

// Reads the archive encoding from a file, starting at a given offset, through a 4 KB buffer.
// Every read that runs past the data throws ArchiveException(EndOfFile); nothing is allocated
// for a size larger than what remains of the file.
class ArchiveReader {
public:
    // How many new objects may be loading inside one another. Real documents nest two or three
    // deep; a stream that nests deeper is refused with BadClass before it can exhaust the stack.
    static constexpr std::uint32_t kMaxObjectDepth = 256;
    static constexpr std::size_t kBufferSize = 4096;

    ArchiveReader(platform::IReadableFile& file, std::uint64_t offset,
                  const ClassRegistry& registry);

    [[nodiscard]] std::uint8_t ReadByte();
    [[nodiscard]] std::uint16_t ReadWord();
    [[nodiscard]] std::uint32_t ReadDword();
    void ReadBytes(void* dst, std::size_t count);
    // A length-prefixed string; UTF-16 strings come back in the ANSI code page.
    [[nodiscard]] std::string ReadString();

    // The next object: new, or one read earlier (shared), or null. With an expected class the
    // object must be of it or derive from it (else BadClass).
    [[nodiscard]] std::shared_ptr<CObject> ReadObject(const RuntimeClass* expected = nullptr);
    template <class T>
    [[nodiscard]] std::shared_ptr<T> ReadObjectAs() {
        return std::static_pointer_cast<T>(ReadObject(&T::kRuntimeClass));
    }

    // n raw bytes that follow a size word; nothing for n = 0.
    [[nodiscard]] std::optional<Bytes> ReadRawBlock(std::uint32_t size);

    // The schema of the object whose body is being loaded.
    [[nodiscard]] std::uint32_t CurrentSchema() const { return m_currentSchema; }
    // File position of the next byte to be read (the start offset counts).
    [[nodiscard]] std::uint64_t Position() const;
    // Bytes left between the position and the end of the file.
    [[nodiscard]] std::uint64_t Remaining() const;

    // The document being loaded, for the load routines of its parts.
    CScreenSaverDoc* documentContext = nullptr;

private:
    struct LoadEntry {
        const RuntimeClass* cls = nullptr; // set for a class entry
        std::uint32_t streamSchema = 0;    // schema read for a class entry
        std::shared_ptr<CObject> object;   // set for an object entry
    };

    [[nodiscard]] std::size_t Buffered() const { return m_bufEnd - m_bufBegin; }
    void Fill(std::size_t wanted);
    void ReadFromFile(std::uint8_t* dst, std::size_t count);
    void Skip(std::uint64_t count);
    [[nodiscard]] std::uint32_t ReadStringLength(bool& wide);
    [[nodiscard]] const RuntimeClass& ReadNewClass(std::uint32_t& schema);

    platform::IReadableFile& m_file;
    const ClassRegistry& m_registry;
    std::uint64_t m_filePos; // file position of the first byte after the buffer's contents
    std::array<std::uint8_t, kBufferSize> m_buffer{};
    std::size_t m_bufBegin = 0;                      // first unread byte in the buffer
    std::size_t m_bufEnd = 0;                        // end of the valid bytes in the buffer
    std::vector<LoadEntry> m_loadTable{LoadEntry{}}; // index 0 stands for null
    std::uint32_t m_currentSchema = 0;
    std::uint32_t m_objectDepth = 0; // new objects whose bodies are being read
};

} // namespace showsaver
