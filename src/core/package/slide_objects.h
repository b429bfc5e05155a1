#pragma once

#include "core/package/embedded_block.h"
#include "core/storage/archive.h"

#include <memory>
#include <vector>

namespace showsaver {

// One slide object of the show document. The player only reads it to stay in step with the
// stream and keeps it with the document; no playback step looks at its fields.
class CSsSlideObject : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CSsSlideObject)

public:
    void Serialize(ArchiveReader& archive) override;

    std::string m_text1;
    std::string m_text2;
    std::uint32_t m_value3 = 0;
    std::uint32_t m_value4 = 10;
    std::uint32_t m_value5 = 0;
    std::uint32_t m_value6 = 0;
    std::string m_text7;
    EmbeddedBlock m_block1;
    std::uint32_t m_value10 = 0;
    std::uint32_t m_value11 = 0;
    std::uint32_t m_value12 = 0;
    std::uint32_t m_value13 = 0;
    std::uint32_t m_value15 = 0;
    std::string m_text16;
    EmbeddedBlock m_block2;
};

// The document's slide objects, in stream order; the list owns them.
class CSsSlideObjectList : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CSsSlideObjectList)

public:
    // A count, then that many slide objects in the archive's object encoding.
    void Serialize(ArchiveReader& archive) override;

    std::vector<std::shared_ptr<CSsSlideObject>> m_objects;
};

} // namespace showsaver
