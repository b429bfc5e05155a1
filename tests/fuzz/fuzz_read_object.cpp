// Reads objects from arbitrary bytes with a registry of classes whose bodies use every kind of
// archive read, so the tags, the load table, strings and raw blocks all meet hostile input.
#include "authoring/archive_writer.h"
#include "core/base/memory_file.h"
#include "core/package/document_classes.h"
#include "core/storage/archive.h"
#include "hosts/headless/headless_host.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace showsaver {
namespace {

// Bodies read values and nested objects but keep no strong pointers to the nested objects: a
// stream may refer an object to itself, and the reader's table already keeps them alive while
// the stream is read.

// A leaf: a WORD and a string.
class CFuzzLeaf : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CFuzzLeaf)
public:
    void Serialize(ArchiveReader& archive) override {
        m_value = archive.ReadWord();
        m_text = archive.ReadString();
    }
    std::uint16_t m_value = 0;
    std::string m_text;
};
SHOWSAVER_IMPLEMENT_SERIAL(CFuzzLeaf, CObject, 0);

// Derived from the leaf: adds a raw block and one nested leaf (or anything derived from it).
class CFuzzPicture : public CFuzzLeaf {
    SHOWSAVER_DECLARE_SERIAL(CFuzzPicture)
public:
    void Serialize(ArchiveReader& archive) override {
        CFuzzLeaf::Serialize(archive);
        m_block = archive.ReadRawBlock(archive.ReadDword());
        m_hasChild = archive.ReadObject(&CFuzzLeaf::kRuntimeClass) != nullptr;
    }
    std::optional<Bytes> m_block;
    bool m_hasChild = false;
};
SHOWSAVER_IMPLEMENT_SERIAL(CFuzzPicture, CFuzzLeaf, 0);

// A list: a DWORD count, then that many objects of any class.
class CFuzzList : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CFuzzList)
public:
    void Serialize(ArchiveReader& archive) override {
        const std::uint32_t count = archive.ReadDword();
        for (std::uint32_t i = 0; i < count; ++i) {
            m_present += archive.ReadObject() != nullptr ? 1 : 0;
        }
    }
    std::uint32_t m_present = 0;
};
SHOWSAVER_IMPLEMENT_SERIAL(CFuzzList, CObject, 0);

// Versionable at schema 1: its later schemas add a raw read of the size given by a WORD.
class CFuzzVersioned : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CFuzzVersioned)
public:
    void Serialize(ArchiveReader& archive) override {
        m_note = archive.ReadString();
        if (archive.CurrentSchema() > 1) {
            const std::uint16_t size = archive.ReadWord();
            if (size <= archive.Remaining()) {
                Bytes extra(size);
                archive.ReadBytes(extra.data(), extra.size());
            }
        }
    }
    std::string m_note;
};
SHOWSAVER_IMPLEMENT_SERIAL(CFuzzVersioned, CObject, kVersionableSchema | 1);

const ClassRegistry& FuzzClasses() {
    static const ClassRegistry registry = [] {
        ClassRegistry classes;
        classes.Register(CFuzzLeaf::kRuntimeClass);
        classes.Register(CFuzzPicture::kRuntimeClass);
        classes.Register(CFuzzList::kRuntimeClass);
        classes.Register(CFuzzVersioned::kRuntimeClass);
        // The player's own document classes too: their bodies meet the same hostile input.
        RegisterDocumentClasses(classes);
        return classes;
    }();
    return registry;
}

// One object of each class, so the input can reach every class by a two-byte class tag
// (0x8001, 0x8003, 0x8005, 0x8007) and refer to objects 2, 4, 6 and 8 without having to spell
// a class name first.
const Bytes& Preamble() {
    static const Bytes bytes = [] {
        authoring::ArchiveWriter w;
        w.WriteObject(CFuzzLeaf::kRuntimeClass, nullptr, [](authoring::ArchiveWriter& o) {
            o.WriteWord(1);
            o.WriteString("leaf");
        });
        w.WriteObject(CFuzzPicture::kRuntimeClass, nullptr, [](authoring::ArchiveWriter& o) {
            o.WriteWord(2);
            o.WriteString("");
            o.WriteRawBlock(AsBytes("BM"));
            o.WriteNull();
        });
        w.WriteObject(CFuzzList::kRuntimeClass, nullptr,
                      [](authoring::ArchiveWriter& o) { o.WriteDword(0); });
        w.WriteObject("CFuzzVersioned", 2, nullptr, [](authoring::ArchiveWriter& o) {
            o.WriteString("");
            o.WriteWord(0);
        });
        return w.Release();
    }();
    return bytes;
}

} // namespace
} // namespace showsaver

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    static headless::HeadlessHost host;
    if (size == 0) {
        return 0;
    }
    // The first byte chooses whether the known objects come first; the rest is the stream.
    Bytes stream;
    if ((data[0] & 1) != 0) {
        stream = Preamble();
    }
    stream.insert(stream.end(), data + 1, data + size);
    MemoryFile file(stream);
    ArchiveReader reader(file, 0, FuzzClasses());
    try {
        // A handful of top-level objects, the way a document reads its lists one after another.
        for (int i = 0; i < 20 && reader.Remaining() > 0; ++i) {
            (void)reader.ReadObject();
        }
    } catch (const ArchiveException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
