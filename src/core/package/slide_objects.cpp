#include "core/package/slide_objects.h"

namespace showsaver {

SHOWSAVER_IMPLEMENT_SERIAL(CSsSlideObject, CObject, 0);
SHOWSAVER_IMPLEMENT_SERIAL(CSsSlideObjectList, CObject, 0);

void CSsSlideObject::Serialize(ArchiveReader& archive) {
    m_text1 = archive.ReadString();
    m_text2 = archive.ReadString();
    m_value3 = archive.ReadWord();
    m_value4 = archive.ReadWord();
    m_value5 = archive.ReadWord();
    m_value6 = archive.ReadWord();
    m_text7 = archive.ReadString();
    (void)archive.ReadWord(); // read and discarded
    m_block1 = ReadEmbeddedBlock(archive);
    m_value10 = archive.ReadDword();
    m_value11 = archive.ReadDword();
    m_value12 = archive.ReadWord();
    m_value13 = archive.ReadWord();
    (void)archive.ReadWord(); // read and discarded
    m_value15 = archive.ReadWord();
    m_text16 = archive.ReadString();
    m_block2 = ReadEmbeddedBlock(archive);
}

void CSsSlideObjectList::Serialize(ArchiveReader& archive) {
    const std::uint32_t count = archive.ReadDword();
    // No room is reserved from the count: a damaged count ends at the stream's end instead.
    for (std::uint32_t i = 0; i < count; ++i) {
        // A null entry holds nothing worth keeping; the list never carries empty slots.
        if (auto object = archive.ReadObjectAs<CSsSlideObject>()) {
            m_objects.push_back(std::move(object));
        }
    }
}

} // namespace showsaver
