#pragma once

#include "core/imaging/dib.h"
#include "core/storage/archive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace showsaver {

// The serialisable owner of one packed DIB and the palette built from its colour table. The
// palette follows the picture: a picture without colour table leaves the object without one.
class CDIB : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CDIB)

public:
    CDIB() = default;
    ~CDIB() override = default;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Frees the picture and the palette.
    void Clear();
    // Becomes a copy of other: its picture (byte for byte), palette and reserved members.
    void Copy(const CDIB& other);
    // Takes the picture over, freeing the current one; the palette is rebuilt from it.
    void SetDib(HDIB dib);

    [[nodiscard]] const HDIB& GetDib() const { return m_hDib; }
    [[nodiscard]] const Palette& GetPalette() const { return m_palette; }
    [[nodiscard]] bool IsEmpty() const { return !m_hDib; }
    [[nodiscard]] std::int32_t GetWidth() const { return DibWidth(m_hDib); }
    [[nodiscard]] std::int32_t GetHeight() const { return DibHeight(m_hDib); }
    [[nodiscard]] int GetBitCount() const { return DibBitCount(m_hDib); }
    [[nodiscard]] std::int32_t GetReserved1() const { return m_reserved1; }
    [[nodiscard]] std::int32_t GetReserved2() const { return m_reserved2; }

    // Each of these replaces the picture by the converted one and returns true, or leaves it
    // and returns false when the conversion refuses the picture or runs out of memory.
    // A 24 or 32-bit picture becomes its smooth resample to width × height.
    bool Resample(std::int32_t width, std::int32_t height);
    // A picture of 1, 4, 8, 24 or 32 bits becomes 32 bits with alpha.
    bool ToRgba32();
    // A picture of 8, 24 or 32 bits becomes 24 bits flattened onto the background colour.
    bool Flatten(ColorRef background);

    // Decodes a BMP, JPEG or PNG file, chosen by the kind of typeName when it is not empty,
    // else of path. The object is empty afterwards when the file is missing or doesn't decode;
    // the result tells whether a picture was loaded.
    bool LoadFile(const std::string& path, std::string_view typeName);

    // Loads the stream form: a present flag, then the block's size and bytes.
    void Serialize(ArchiveReader& archive) override;

private:
    // Takes a converted picture over; false (nothing changed) for a null one.
    bool Replace(HDIB dib);

    HDIB m_hDib;
    Palette m_palette;
    std::int32_t m_reserved1 = 0;
    std::int32_t m_reserved2 = -1;
};

} // namespace showsaver
