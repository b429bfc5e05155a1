/*
 * Tests the archive reader and writer against each other and against hand-built byte streams. The
 * areas covered are little-endian primitives read from an offset, string length prefixes in byte,
 * WORD, DWORD and UTF-16 forms, object tags with new-class records and back-references, stream
 * schemas, the escaped DWORD tag form, raw blocks, and the error cause for truncated or malformed
 * input. Small CObject classes deserialise themselves through ArchiveReader and are found by name
 * in one shared ClassRegistry. Stream wraps bytes in a MemoryFile and a reader, and each test owns
 * a HeadlessHost whose code page a reader built afterwards uses to convert wide strings.
 */
#include "authoring/archive_writer.h"
#include "core/base/memory_file.h"
#include "core/storage/archive.h"
#include "hosts/headless/headless_host.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>

namespace showsaver {
namespace {

using authoring::ArchiveWriter;
using authoring::LengthForm;

// A shape with two fields, the base of the test hierarchy.
class CTestShape : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CTestShape)
public:
    // Reads the body in the order WriteShapeBody emits it, a WORD and then a length-prefixed
    // string; CTestBox reads this as the head of its own body.
    void Serialize(ArchiveReader& archive) override {
        m_width = archive.ReadWord();
        m_name = archive.ReadString();
    }
    std::uint16_t m_width = 0;
    std::string m_name;
};
// Schema 0 and not versionable, so a stream naming schema 1 for this class is expected to fail
// with BadSchema.
SHOWSAVER_IMPLEMENT_SERIAL(CTestShape, CObject, 0);

// A derived class with schema 3 that holds a nested object of any class.
class CTestBox : public CTestShape {
    SHOWSAVER_DECLARE_SERIAL(CTestBox)
public:
    void Serialize(ArchiveReader& archive) override {
        CTestShape::Serialize(archive);
        m_depth = archive.ReadDword();
        // The schema is sampled on both sides of the nested read; the nested-objects test expects
        // 3 both times, so reading a schema-0 child must not leave its schema in place for the
        // parent.
        m_schemaBeforeChild = archive.CurrentSchema();
        m_child = archive.ReadObject();
        m_schemaAfterChild = archive.CurrentSchema();
    }
    std::uint32_t m_depth = 0;
    // Repeated references resolve to the same shared_ptr, so boxes that share one child compare
    // equal on m_child.
    std::shared_ptr<CObject> m_child;
    std::uint32_t m_schemaBeforeChild = 0;
    std::uint32_t m_schemaAfterChild = 0;
};
// Not versionable, so a stream must name schema 3 exactly, as NewClass("CTestBox", 3) does in the
// nested-objects test.
SHOWSAVER_IMPLEMENT_SERIAL(CTestBox, CTestShape, 3);

// A class without fields: two bytes per object once its class is known, to fill the table.
class CTestEmpty : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CTestEmpty)
};
SHOWSAVER_IMPLEMENT_SERIAL(CTestEmpty, CObject, 0);

// A versionable class at schema 2 whose schema-2 form adds a string.
class CTestVersioned : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CTestVersioned)
public:
    void Serialize(ArchiveReader& archive) override {
        // CurrentSchema is the schema from the stream's class record, not the compiled 2, so a
        // schema-1 stream leaves m_note empty and reads nothing more.
        m_schema = archive.CurrentSchema();
        m_value = archive.ReadWord();
        if (m_schema >= 2) {
            m_note = archive.ReadString();
        }
    }
    std::uint32_t m_schema = 0;
    std::uint16_t m_value = 0;
    std::string m_note;
};
// The versionable flag lets the stream carry an older schema; without it, as with CTestShape,
// another schema fails with BadSchema.
SHOWSAVER_IMPLEMENT_SERIAL(CTestVersioned, CObject, kVersionableSchema | 2);

// A link of a chain: its body is the next link or null.
class CTestChain : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CTestChain)
public:
    // Each link reads the next as a nested object, so a chain of N links recurses N levels into
    // ReadObject; the nesting test builds on this.
    void Serialize(ArchiveReader& archive) override { m_next = archive.ReadObject(); }
    std::shared_ptr<CObject> m_next;
};
SHOWSAVER_IMPLEMENT_SERIAL(CTestChain, CObject, 0);

// A registered class without a factory, like an abstract base.
const RuntimeClass kAbstractClass{"CTestAbstract", 0, &CObject::kRuntimeClass, nullptr};

// Built once on first use and shared by every Stream. Only these six names resolve, so any other
// class name in a stream fails with BadClass.
const ClassRegistry& TestClasses() {
    static const ClassRegistry registry = [] {
        ClassRegistry classes;
        classes.Register(CTestShape::kRuntimeClass);
        classes.Register(CTestBox::kRuntimeClass);
        classes.Register(CTestEmpty::kRuntimeClass);
        classes.Register(CTestVersioned::kRuntimeClass);
        classes.Register(CTestChain::kRuntimeClass);
        classes.Register(kAbstractClass);
        return classes;
    }();
    return registry;
}

// Bytes written out by hand.
Bytes B(std::initializer_list<std::uint8_t> bytes) {
    // Builds a byte vector from an inline list.
    return Bytes(bytes);
}
// Copies the characters as bytes, with no length prefix and no terminator.
Bytes Ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    // Joins the parts in the order given.
    Bytes out;
    for (const Bytes& part : parts) {
        AppendBytes(out, part);
    }
    return out;
}
// The new-class record of a class, by hand: tag FFFF, schema, name length, name.
Bytes NewClass(std::string_view name, std::uint16_t schema = 0) {
    // In a fresh stream the class takes table index 1, and later objects of it are introduced by
    // the class tag 0x8000 | 1, written 01 80.
    Bytes out = B({0xFF, 0xFF});
    AppendLE16(out, schema);
    // The name length is a WORD; the cast keeps only the low 16 bits of longer names.
    AppendLE16(out, static_cast<std::uint16_t>(name.size()));
    AppendBytes(out, AsBytes(name));
    return out;
}

// A reader over bytes in memory, starting at offset.
struct Stream {
    // Members are built in declaration order, so bytes is filled before file is made from it, and
    // file exists before reader starts at offset.
    explicit Stream(Bytes data, std::uint64_t offset = 0)
        : bytes(std::move(data)), file(bytes), reader(file, offset, TestClasses()) {}
    Bytes bytes;
    MemoryFile file;
    ArchiveReader reader;
};

// Returns the ArchiveError carried by an ArchiveException that action throws, or nullopt if action
// returns; other exceptions propagate.
std::optional<ArchiveError> CauseOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ArchiveException& e) {
        return e.Cause();
    }
    return std::nullopt;
}

// Writes exactly what CTestShape::Serialize reads, keeping writer-built and hand-built bodies in
// step.
void WriteShapeBody(ArchiveWriter& w, std::uint16_t width, std::string_view name) {
    w.WriteWord(width);
    w.WriteString(name);
}

class ArchiveTest : public ::testing::Test {
protected:
    // The wide-string test changes this host's code page, and a reader constructed after the
    // change converts with the new page.
    headless::HeadlessHost m_host;
};

TEST_F(ArchiveTest, PrimitivesAreLittleEndianAndStartAtTheGivenOffset) {
    // Offset 3 skips the three filler bytes, so Position starts at 3 and Remaining counts the 9
    // bytes after them.
    Stream s(B({0xEE, 0xEE, 0xEE, 0x7A, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'a', 'b'}), 3);
    EXPECT_EQ(s.reader.Position(), 3u);
    EXPECT_EQ(s.reader.Remaining(), 9u);
    EXPECT_EQ(s.reader.ReadByte(), 0x7A);
    // The bytes 34 12 read as 0x1234, low byte first.
    EXPECT_EQ(s.reader.ReadWord(), 0x1234);
    EXPECT_EQ(s.reader.ReadDword(), 0x12345678u);
    char two[2] = {};
    s.reader.ReadBytes(two, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(s.reader.Position(), 12u);
    EXPECT_EQ(s.reader.Remaining(), 0u);
}

TEST_F(ArchiveTest, ByteRunsLongerThanTheBufferArriveWhole) {
    Bytes data = B({1, 2, 3});
    for (int i = 0; i < 9000; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 7));
    }
    AppendLE16(data, 0xCAFE);
    Stream s(data);
    EXPECT_EQ(s.reader.ReadByte(), 1); // fills the buffer, so the run starts inside it
    // Bytes 02 03 give 0x0302, leaving the 9000-byte run to start at index 3.
    EXPECT_EQ(s.reader.ReadWord(), 0x0302);
    Bytes run(9000);
    s.reader.ReadBytes(run.data(), run.size());
    // The run must equal data[3..9003) exactly, with no bytes lost or repeated where the buffer
    // refills.
    EXPECT_EQ(run, Bytes(data.begin() + 3, data.begin() + 9003));
    EXPECT_EQ(s.reader.ReadWord(), 0xCAFE);
}

struct PrefixCase {
    const char* what;
    std::size_t length;
    Bytes prefix;
};

TEST_F(ArchiveTest, StringLengthsUseTheShortestPrefixBothWays) {
    const PrefixCase cases[] = {
        {"the empty string", 0, B({0x00})},
        {"254 is the longest one-byte length", 254, B({0xFE})},
        {"255 needs FF and a WORD", 255, B({0xFF, 0xFF, 0x00})},
        {"300 in the WORD form", 300, B({0xFF, 0x2C, 0x01})},
        {"0xFFFD is the longest WORD length", 0xFFFD, B({0xFF, 0xFD, 0xFF})},
        {"0xFFFE is a marker as a WORD, so it takes a DWORD", 0xFFFE,
         B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {"70000 in the DWORD form", 70000, B({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        // Each case checks the writer's prefix and total size, then reads prefix and text back
        // followed by a trailing WORD. For 300 (0x012C) the prefix is FF 2C 01; for 70000
        // (0x00011170) it is FF FF FF 70 11 01 00.
        const std::string text(c.length, 'x');
        ArchiveWriter w;
        w.WriteString(text);
        EXPECT_EQ(Bytes(w.Data().begin(), w.Data().begin() + c.prefix.size()), c.prefix) << c.what;
        EXPECT_EQ(w.Size(), c.prefix.size() + c.length) << c.what;

        // The trailing 21 43 shows that ReadString consumed exactly the prefix and the text.
        Bytes data = Cat({c.prefix, Ascii(text), B({0x21, 0x43})});
        Stream s(data);
        EXPECT_EQ(s.reader.ReadString(), text) << c.what;
        EXPECT_EQ(s.reader.ReadWord(), 0x4321) << c.what;
    }
}

TEST_F(ArchiveTest, LongerPrefixesThanNeededStillRead) {
    ArchiveWriter w;
    // LengthForm forces a wider prefix than the length needs, so "abc" takes FF 03 00 instead of
    // 03.
    w.WriteString("abc", LengthForm::Word);
    w.WriteString("de", LengthForm::Dword);
    EXPECT_EQ(w.Data(), Cat({B({0xFF, 0x03, 0x00}), Ascii("abc"),
                             B({0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}), Ascii("de")}));
    Stream s(w.Data());
    EXPECT_EQ(s.reader.ReadString(), "abc");
    EXPECT_EQ(s.reader.ReadString(), "de");
}

TEST_F(ArchiveTest, WideStringsAreConvertedToTheHostsCodePage) {
    // FF FE FF marks UTF-16; the second prefix 03 counts characters of two bytes each.
    Stream three(B({0xFF, 0xFE, 0xFF, 0x03, 'A', 0x00, 'b', 0x00, 0xE9, 0x00, 0x07}));
    EXPECT_EQ(three.reader.ReadString(), "Ab\xE9");
    // The 07 after the three two-byte characters shows that the count is in characters, not bytes.
    EXPECT_EQ(three.reader.ReadByte(), 0x07);

    // Cyrillic Zhe has no place in the Western code page but one in the Cyrillic one.
    const Bytes zhe = B({0xFF, 0xFE, 0xFF, 0x02, 0x16, 0x04, 'A', 0x00});
    Stream western(zhe);
    // A character the code page lacks becomes '?', and conversion goes on with the next one.
    EXPECT_EQ(western.reader.ReadString(), "?A");
    // western was built before this change; only readers made afterwards use the Cyrillic page.
    m_host.codePage = CodePage::Cyrillic;
    Stream cyrillic(zhe);
    EXPECT_EQ(cyrillic.reader.ReadString(), "\xC6"
                                            "A");
}

TEST_F(ArchiveTest, WideStringsTakeAnyLengthPrefixAfterTheMarker) {
    ArchiveWriter w;
    w.WriteWideString(std::u16string(300, u'z'));
    w.WriteWideString(u"");
    // After the FF FE FF marker, the count of 300 takes the WORD form FF 2C 01. The total is 6
    // bytes of header, 300 × 2 = 600 bytes of text, and 4 bytes for the empty string (marker plus
    // 00).
    EXPECT_EQ(Bytes(w.Data().begin(), w.Data().begin() + 6),
              B({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(w.Size(), 6u + 600u + 4u);
    Stream s(w.Data());
    EXPECT_EQ(s.reader.ReadString(), std::string(300, 'z'));
    EXPECT_EQ(s.reader.ReadString(), "");
    EXPECT_EQ(s.reader.Remaining(), 0u);
}

TEST_F(ArchiveTest, ObjectsOfOneClassShareItsRecordAndReferencesReturnTheSameObject) {
    // Table: 1 class CTestShape, 2 first shape, 3 second shape.
    const Bytes data = Cat({
        NewClass("CTestShape"), B({0x07, 0x00, 0x02, 'h', 'i'}), // first shape
        B({0x01, 0x80, 0x08, 0x00, 0x00}),                       // class tag 0x8001, second shape
        B({0x02, 0x00}),                                         // reference to the first
        B({0xFF, 0x7F, 0x03, 0x00, 0x00, 0x00}),                 // big-tag reference to the second
        B({0x00, 0x00}),                                         // null
    });
    Stream s(data);
    // The new-class record takes index 1 and this object takes 2; the second shape, introduced by
    // class tag 0x8001, becomes 3.
    const auto first = s.reader.ReadObjectAs<CTestShape>();
    const auto second = s.reader.ReadObjectAs<CTestShape>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_width, 7);
    EXPECT_EQ(first->m_name, "hi");
    EXPECT_EQ(second->m_width, 8);
    EXPECT_NE(first, second);
    // The reference tag 02 00 yields the very object read first, not a new one.
    EXPECT_EQ(s.reader.ReadObject(), first);
    EXPECT_EQ(s.reader.ReadObject(&CTestShape::kRuntimeClass), second);
    const std::uint64_t beforeNull = s.reader.Position();
    EXPECT_EQ(s.reader.ReadObject(&CTestShape::kRuntimeClass), nullptr);
    // A null tag has no body, so exactly its two bytes are consumed.
    EXPECT_EQ(s.reader.Position(), beforeNull + 2); // no body after a null
    EXPECT_EQ(s.reader.Remaining(), 0u);

    // The writer produces the same bytes for the same objects (all but the big-tag form,
    // which it uses only past 0x7FFE).
    ArchiveWriter w;
    // a and b are never read; only their addresses matter, as the writer's identity for each
    // object.
    const int a = 0;
    const int b = 0;
    EXPECT_EQ(
        w.WriteObject("CTestShape", 0, &a, [](ArchiveWriter& o) { WriteShapeBody(o, 7, "hi"); }),
        2u);
    EXPECT_EQ(
        w.WriteObject("CTestShape", 0, &b, [](ArchiveWriter& o) { WriteShapeBody(o, 8, ""); }), 3u);
    // A pointer seen before produces only a reference, so the empty body callback is never used
    // and the existing index 2 is returned.
    EXPECT_EQ(w.WriteObject("CTestShape", 0, &a, {}), 2u);
    EXPECT_EQ(Bytes(w.Data()), Bytes(data.begin(), data.begin() + static_cast<long>(w.Size())));
    // The last 8 bytes of data, the 6-byte big-tag reference and the 2-byte null, have no
    // counterpart here.
    EXPECT_EQ(w.Size(), data.size() - 8);
}

TEST_F(ArchiveTest, NestedObjectsNumberAfterTheirParentAndKeepTheParentsSchema) {
    // Table: 1 class CTestBox, 2 box, 3 class CTestShape, 4 shape inside the box.
    const Bytes data = Cat({
        NewClass("CTestBox", 3), B({0x05, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00}),
        NewClass("CTestShape"), B({0x01, 0x00, 0x01, 'c'}), // the nested shape
        B({0x04, 0x00}),                                    // reference to the nested shape
        B({0x02, 0x00}),                                    // reference to the box
    });
    Stream s(data);
    // The numbering is CTestBox class 1, box 2, nested CTestShape class 3, nested shape 4, because
    // the child is numbered while the box body is still being read.
    const auto box = s.reader.ReadObjectAs<CTestBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->m_depth, 9u);
    EXPECT_EQ(box->m_schemaBeforeChild, 3u);
    EXPECT_EQ(box->m_schemaAfterChild, 3u);
    const auto child = std::dynamic_pointer_cast<CTestShape>(box->m_child);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->m_name, "c");
    // Back at the top level with nothing being read, the schema is 0 again.
    EXPECT_EQ(s.reader.CurrentSchema(), 0u);
    EXPECT_EQ(s.reader.ReadObject(&CTestShape::kRuntimeClass), box->m_child);
    // A derived object satisfies an expected base class.
    EXPECT_EQ(s.reader.ReadObject(&CTestShape::kRuntimeClass), box);

    ArchiveWriter w;
    const std::uint32_t boxIndex = w.WriteObject("CTestBox", 3, box.get(), [&](ArchiveWriter& o) {
        WriteShapeBody(o, 5, "");
        o.WriteDword(9);
        // This returns 4 because the box took 2 and the CTestShape class took 3 before the body
        // ran.
        EXPECT_EQ(o.WriteObject(CTestShape::kRuntimeClass, child.get(),
                                [](ArchiveWriter& n) { WriteShapeBody(n, 1, "c"); }),
                  4u);
    });
    EXPECT_EQ(boxIndex, 2u);
    // Both objects are already known, so these calls write only the references 04 00 and 02 00,
    // matching the hand-built tail.
    w.WriteObject("CTestShape", 0, child.get(), {});
    w.WriteObject("CTestBox", 3, box.get(), {});
    EXPECT_EQ(w.Data(), data);
}

TEST_F(ArchiveTest, VersionableClassesLoadWithTheStreamsSchema) {
    const Bytes data = Cat({
        NewClass("CTestVersioned", 1), B({0x11, 0x00}), // schema 1: no note
        B({0x01, 0x80, 0x22, 0x00}),                    // the same class again: still schema 1
    });
    Stream s(data);
    const auto first = s.reader.ReadObjectAs<CTestVersioned>();
    const auto second = s.reader.ReadObjectAs<CTestVersioned>();
    ASSERT_TRUE(first && second);
    // The second object arrives by class tag 0x8001 and still loads with the schema 1 recorded for
    // the class, not the compiled 2.
    EXPECT_EQ(first->m_schema, 1u);
    EXPECT_EQ(second->m_schema, 1u);
    EXPECT_EQ(second->m_value, 0x22);
    EXPECT_EQ(s.reader.Remaining(), 0u);

    Stream current(Cat({NewClass("CTestVersioned", 2), B({0x33, 0x00, 0x02, 'o', 'k'})}));
    const auto latest = current.reader.ReadObjectAs<CTestVersioned>();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->m_schema, 2u);
    EXPECT_EQ(latest->m_note, "ok");
}

TEST_F(ArchiveTest, TagsPastTheWordRangeUseTheDwordForm) {
    // Fill the table to index 0x7FFF with empty objects: class 1, objects 2 to 0x7FFF.
    ArchiveWriter w;
    const int firstEmpty = 0;
    // The class takes index 1 and this object index 2; each object after it costs only the class
    // tag 01 80.
    w.WriteObject(CTestEmpty::kRuntimeClass, &firstEmpty, {});
    while (w.NextIndex() <= 0x7FFF) {
        w.WriteObject(CTestEmpty::kRuntimeClass, nullptr, {});
    }
    // A writer index is handed out before it is used, so the last empty object takes 0x7FFF.
    ASSERT_EQ(w.NextIndex(), 0x8000u);
    // 0x7FFE fits the two-byte form FE 7F. 0x7FFF as a WORD is the escape FF 7F, so that reference
    // is written FF 7F plus the DWORD 0x00007FFF.
    w.WriteReference(0x7FFE);
    w.WriteReference(0x7FFF);
    const int shapeA = 0;
    const int shapeB = 0;
    const std::size_t tail = w.Size();
    // The class takes 0x8000, past what a WORD tag can hold, so later tags for it use the escape
    // with a DWORD that has the top bit set for a class.
    EXPECT_EQ(w.WriteObject(CTestShape::kRuntimeClass, &shapeA,
                            [](ArchiveWriter& o) { WriteShapeBody(o, 1, ""); }),
              0x8001u); // class 0x8000, object 0x8001
    EXPECT_EQ(w.WriteObject(CTestShape::kRuntimeClass, &shapeB,
                            [](ArchiveWriter& o) { WriteShapeBody(o, 2, ""); }),
              0x8002u);
    w.WriteObject(CTestShape::kRuntimeClass, &shapeA, {});
    // Worked out by hand: the second shape's class tag is FF 7F + DWORD 0x80008000, the
    // reference to the first FF 7F + DWORD 0x00008001.
    const Bytes expectedTail = Cat({NewClass("CTestShape"), B({0x01, 0x00, 0x00}),
                                    B({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0x02, 0x00, 0x00}),
                                    B({0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00})});
    EXPECT_EQ(Bytes(w.Data().begin() + static_cast<long>(tail), w.Data().end()), expectedTail);
    // These 8 bytes are the two references written above: FE 7F, then FF 7F with the DWORD 00 00
    // FF 7F for 0x7FFF.
    EXPECT_EQ(Bytes(w.Data().begin() + static_cast<long>(tail) - 8,
                    w.Data().begin() + static_cast<long>(tail)),
              B({0xFE, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}));

    Stream s(w.Data());
    // The array is indexed by table index; slots 0 (null) and 1 (the class) stay empty.
    std::shared_ptr<CObject> empties[0x8000];
    for (std::uint32_t index = 2; index <= 0x7FFF; ++index) {
        empties[index] = s.reader.ReadObject(&CTestEmpty::kRuntimeClass);
        ASSERT_TRUE(empties[index]);
    }
    EXPECT_EQ(s.reader.ReadObject(), empties[0x7FFE]);
    EXPECT_EQ(s.reader.ReadObject(), empties[0x7FFF]);
    const auto a = s.reader.ReadObjectAs<CTestShape>();
    const auto b = s.reader.ReadObjectAs<CTestShape>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->m_width, 2);
    EXPECT_EQ(s.reader.ReadObject(), a);
    EXPECT_EQ(s.reader.Remaining(), 0u);
}

TEST_F(ArchiveTest, RawBlockOfSizeZeroReadsNothing) {
    Stream s(B({0x00, 0x00, 0x00, 0x00, 0x34, 0x12}));
    const std::uint32_t size = s.reader.ReadDword();
    EXPECT_EQ(size, 0u);
    // A zero size yields nullopt rather than an empty vector, and consumes nothing, so the WORD
    // after it still reads.
    EXPECT_EQ(s.reader.ReadRawBlock(size), std::nullopt);
    EXPECT_EQ(s.reader.ReadWord(), 0x1234);
}

TEST_F(ArchiveTest, RawBlocksKeepTheStreamPositionsExact) {
    // Sizes inside the buffer, up to its end, and past it; the stream starts at offset 5 so the
    // block straddles the buffer's edges.
    const std::uint32_t sizes[] = {1, 4000, 4090, 4096, 4097, 10000};
    for (const std::uint32_t size : sizes) {
        Bytes block(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            block[i] = static_cast<std::uint8_t>(i * 13 + 1);
        }
        ArchiveWriter w;
        w.WriteBytes(B({0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
        w.WriteWord(0xBEEF);
        w.WriteRawBlock(block);
        w.WriteWord(0x1234);
        w.WriteString("end");
        Stream s(w.Data(), 5);
        EXPECT_EQ(s.reader.ReadWord(), 0xBEEF) << size;
        // WriteRawBlock puts the block's size as a DWORD before the bytes; the reader takes the
        // size separately and passes it in.
        const std::uint32_t n = s.reader.ReadDword();
        const std::optional<Bytes> read = s.reader.ReadRawBlock(n);
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(*read, block) << size;
        // 5 offset bytes, a 2-byte WORD and a 4-byte size come before the block, so the position
        // must land just past its last byte.
        EXPECT_EQ(s.reader.Position(), 5u + 2u + 4u + size) << size;
        EXPECT_EQ(s.reader.ReadWord(), 0x1234) << size;
        EXPECT_EQ(s.reader.ReadString(), "end") << size;
        EXPECT_EQ(s.reader.Remaining(), 0u) << size;
    }
}

struct TruncationCase {
    const char* what;
    Bytes bytes;
    std::function<void(ArchiveReader&)> read;
};

TEST_F(ArchiveTest, ReadsPastTheEndFailWithEndOfFile) {
    const TruncationCase cases[] = {
        {"a WORD with one byte", B({0x01}), [](ArchiveReader& r) { (void)r.ReadWord(); }},
        {"a DWORD with three bytes", B({1, 2, 3}), [](ArchiveReader& r) { (void)r.ReadDword(); }},
        {"five bytes from four", B({1, 2, 3, 4}),
         [](ArchiveReader& r) {
             char buf[5];
             r.ReadBytes(buf, 5);
         }},
        {"a string whose WORD length is cut", B({0xFF, 0x01}),
         [](ArchiveReader& r) { (void)r.ReadString(); }},
        {"a string whose DWORD length is cut", B({0xFF, 0xFF, 0xFF, 0x01, 0x00}),
         [](ArchiveReader& r) { (void)r.ReadString(); }},
        {"a string one character short", B({0x05, 'a', 'b', 'c', 'd'}),
         [](ArchiveReader& r) { (void)r.ReadString(); }},
        {"a string claiming 4 GB", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}),
         [](ArchiveReader& r) { (void)r.ReadString(); }},
        {"a UTF-16 string one byte short", B({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 'c'}),
         [](ArchiveReader& r) { (void)r.ReadString(); }},
        {"a raw block one byte short", B({1, 2, 3, 4}),
         [](ArchiveReader& r) { (void)r.ReadRawBlock(5); }},
        {"a raw block claiming 4 GB", B({1, 2, 3, 4}),
         [](ArchiveReader& r) { (void)r.ReadRawBlock(0xFFFFFFFFu); }},
        {"an object tag with one byte", B({0x01}), [](ArchiveReader& r) { (void)r.ReadObject(); }},
        {"a big tag without its DWORD", B({0xFF, 0x7F, 0x02, 0x00}),
         [](ArchiveReader& r) { (void)r.ReadObject(); }},
        {"a new-class record without its schema", B({0xFF, 0xFF, 0x00}),
         [](ArchiveReader& r) { (void)r.ReadObject(); }},
        {"an object body cut in its string", Cat({NewClass("CTestShape"), B({1, 0, 3, 'a'})}),
         [](ArchiveReader& r) { (void)r.ReadObject(); }},
    };
    for (const auto& c : cases) {
        Stream s(c.bytes);
        // Every case must fail with EndOfFile, including the string and raw block whose lengths
        // claim far more than the stream holds.
        EXPECT_EQ(CauseOf([&] { c.read(s.reader); }), ArchiveError::EndOfFile) << c.what;
    }
}

struct ObjectErrorCase {
    const char* what;
    Bytes bytes;
    int objectsBefore; // read without an expected class before the failing one
    const RuntimeClass* expected;
    ArchiveError cause;
};

TEST_F(ArchiveTest, MalformedObjectsFailWithTheirCause) {
    // Gives later cases a table with the CTestShape class at 1 and a shape at 2, so tags can name
    // an existing class or object.
    const Bytes shape = Cat({NewClass("CTestShape"), B({0x01, 0x00, 0x00})}); // class 1, object 2
    const ObjectErrorCase cases[] = {
        {"a reference past the table", B({0x05, 0x00}), 0, nullptr, ArchiveError::BadIndex},
        {"a big-tag reference past the table", B({0xFF, 0x7F, 0x03, 0x00, 0x00, 0x00}), 0, nullptr,
         ArchiveError::BadIndex},
        {"class tag 0", B({0x00, 0x80}), 0, nullptr, ArchiveError::BadIndex},
        {"a class tag past the table", Cat({shape, B({0x03, 0x80})}), 1, nullptr,
         ArchiveError::BadIndex},
        {"a class tag naming an object", Cat({shape, B({0x02, 0x80})}), 1, nullptr,
         ArchiveError::BadIndex},
        {"a big class tag naming an object", Cat({shape, B({0xFF, 0x7F, 0x02, 0, 0, 0x80})}), 1,
         nullptr, ArchiveError::BadIndex},
        {"a reference naming a class", Cat({shape, B({0x01, 0x00})}), 1, nullptr,
         ArchiveError::BadIndex},
        {"an unregistered class name", NewClass("CUnknown"), 0, nullptr, ArchiveError::BadClass},
        {"class names compare case-sensitively", NewClass("CTESTSHAPE"), 0, nullptr,
         ArchiveError::BadClass},
        {"a class name of 64 characters", NewClass(std::string(64, 'C')), 0, nullptr,
         ArchiveError::BadClass},
        {"a class name cut short", B({0xFF, 0xFF, 0, 0, 10, 0, 'C', 'T', 'e', 's', 't'}), 0,
         nullptr, ArchiveError::BadClass},
        {"a class without a factory", NewClass("CTestAbstract"), 0, nullptr,
         ArchiveError::BadClass},
        {"another schema for a class that isn't versionable", NewClass("CTestShape", 1), 0, nullptr,
         ArchiveError::BadSchema},
        {"a new object of an unexpected class", shape, 0, &CTestBox::kRuntimeClass,
         ArchiveError::BadClass},
        {"a known class that isn't the expected one", Cat({shape, B({0x01, 0x80, 1, 0, 0})}), 1,
         &CTestBox::kRuntimeClass, ArchiveError::BadClass},
        {"a reference to an object of an unexpected class", Cat({shape, B({0x02, 0x00})}), 1,
         &CTestVersioned::kRuntimeClass, ArchiveError::BadClass},
    };
    for (const auto& c : cases) {
        Stream s(c.bytes);
        // Reads the leading shape without an expected class, so only the final read meets the
        // malformed tag.
        for (int i = 0; i < c.objectsBefore; ++i) {
            ASSERT_TRUE(s.reader.ReadObject()) << c.what;
        }
        // Reader state from the earlier reads in a case carries into this read, so bad tags are
        // judged against the table those reads built.
        EXPECT_EQ(CauseOf([&] { (void)s.reader.ReadObject(c.expected); }), c.cause) << c.what;
    }
}

// A chain of depth new links (one class record, then class tags), closed by a null.
Bytes Chain(std::uint32_t depth) {
    // The first link introduces the class, each further link uses class tag 01 80, and the null
    // ends the chain, giving depth links in all. For a depth of 1 the loop does not run.
    Bytes out = NewClass("CTestChain");
    for (std::uint32_t i = 1; i < depth; ++i) {
        AppendBytes(out, B({0x01, 0x80}));
    }
    AppendBytes(out, B({0x00, 0x00}));
    return out;
}

TEST_F(ArchiveTest, NestingIsLimitedBeforeTheStackRunsOut) {
    // Exactly kMaxObjectDepth links read successfully and consume the whole stream.
    Stream deepest(Chain(ArchiveReader::kMaxObjectDepth));
    EXPECT_TRUE(deepest.reader.ReadObject());
    EXPECT_EQ(deepest.reader.Remaining(), 0u);

    Stream tooDeep(Chain(ArchiveReader::kMaxObjectDepth + 1));
    // One level more fails with BadClass, the same cause as a chain of 10000 links; there is no
    // separate depth error.
    EXPECT_EQ(CauseOf([&] { (void)tooDeep.reader.ReadObject(); }), ArchiveError::BadClass);
    Stream hostile(Chain(10000));
    EXPECT_EQ(CauseOf([&] { (void)hostile.reader.ReadObject(); }), ArchiveError::BadClass);
}

TEST_F(ArchiveTest, WrittenDocumentsReadBackValueForValue) {
    // Something shaped like a document: a header, a list of boxes sharing one shape, raw bytes.
    const Bytes picture = {0x42, 0x4D, 0x00, 0x01, 0x02};
    // shared and boxes give the writer distinct addresses to key objects by; their values are
    // never written.
    const int shared = 0;
    const int boxes[3] = {};
    ArchiveWriter w;
    w.WriteString("Show");
    w.WriteWideString(u"\u00c5ngstr\u00f6m");
    w.WriteDword(3);
    for (const int& box : boxes) {
        w.WriteObject(CTestBox::kRuntimeClass, &box, [&](ArchiveWriter& o) {
            // The pointer difference gives widths 0, 1 and 2 for the three boxes.
            WriteShapeBody(o, static_cast<std::uint16_t>(&box - boxes), "box");
            o.WriteDword(0xDEADBEEF);
            // The body runs only in the first box; in the second and third boxes this call writes
            // just a reference to the same index.
            o.WriteObject(CTestShape::kRuntimeClass, &shared,
                          [](ArchiveWriter& n) { WriteShapeBody(n, 99, "shared"); });
        });
    }
    // The null tag reads back as nullptr.
    w.WriteNull();
    w.WriteRawBlock(picture);
    // An empty raw block is written as a zero size and reads back as nullopt, not as an empty
    // vector.
    w.WriteRawBlock({});
    w.WriteWord(0xABCD);

    // Release hands the buffer to the Stream and leaves the writer's Data empty, as the next line
    // checks.
    Stream s(w.Release(), 0);
    EXPECT_TRUE(w.Data().empty());
    EXPECT_EQ(s.reader.ReadString(), "Show");
    EXPECT_EQ(s.reader.ReadString(), "\xC5ngstr\xF6m");
    ASSERT_EQ(s.reader.ReadDword(), 3u);
    std::shared_ptr<CTestBox> read[3];
    for (std::uint16_t i = 0; i < 3; ++i) {
        read[i] = s.reader.ReadObjectAs<CTestBox>();
        ASSERT_TRUE(read[i]);
        EXPECT_EQ(read[i]->m_width, i);
        EXPECT_EQ(read[i]->m_name, "box");
        EXPECT_EQ(read[i]->m_depth, 0xDEADBEEFu);
    }
    // All three boxes hold the one shared child because the later boxes read only a reference to
    // it.
    EXPECT_EQ(read[0]->m_child, read[1]->m_child);
    EXPECT_EQ(read[0]->m_child, read[2]->m_child);
    EXPECT_EQ(std::static_pointer_cast<CTestShape>(read[2]->m_child)->m_name, "shared");
    EXPECT_EQ(s.reader.ReadObject(), nullptr);
    EXPECT_EQ(s.reader.ReadRawBlock(s.reader.ReadDword()), picture);
    EXPECT_EQ(s.reader.ReadRawBlock(s.reader.ReadDword()), std::nullopt);
    EXPECT_EQ(s.reader.ReadWord(), 0xABCD);
    EXPECT_EQ(s.reader.Remaining(), 0u);
}

} // namespace
} // namespace showsaver
