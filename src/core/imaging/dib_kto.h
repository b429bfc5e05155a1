#pragma once

#include "core/base/geometry.h"
#include "core/imaging/dib.h"
#include "core/storage/archive.h"
#include "platform/graphics_device.h"

#include <cstdint>
#include <span>

namespace showsaver {

// Which inner loops Blit may use: the fastest the build has (SSE2 where the compiler targets
// it), or the portable ones, which give the same bytes.
enum class BlitPath { Fastest, Portable };

// An image in the display's own pixel format: 8-bit display-palette indexes, 16-bit 5-5-5
// colours or 32-bit colours, kept as a packed DIB whose rows start right after the header (and
// the 256-entry colour table at 8 bits). Composing a frame is then copying and blending rows,
// and presenting it needs no conversion. The sprite classes derive from it.
class CDibKTO : public CObject {
    SHOWSAVER_DECLARE_SERIAL(CDibKTO)

public:
    // The key value that means "no key".
    static constexpr int kNoKey = -1;
    // Transparent markers of sprite images: bit 15 is never set in a 5-5-5 colour, and ordinary
    // 32-bit pixels have a fourth byte of 0.
    static constexpr std::uint16_t kTransparent16 = 0xFFFF;
    static constexpr std::uint32_t kTransparent32 = 0x01FFFFFF;
    // An 8-bit mask pixel at least this opaque is copied, anything below it is not.
    static constexpr std::uint8_t kOpaqueMask8 = 230;
    // The block layout: 40-byte header, and at 8 bits a 256-entry table before the rows.
    static constexpr std::size_t kBits8Offset = kInfoHeaderSize + 256 * 4;

    // The depth follows the screen: 16 for a colour depth of 15 or 16, 32 for 24 and above,
    // 8 otherwise. It never changes afterwards.
    CDibKTO();
    // A chosen depth (8, 16 or 32; anything else is read as a screen colour depth), for images
    // that must not follow the screen (the renderer, tests).
    explicit CDibKTO(int depth);
    ~CDibKTO() override;
    CDibKTO(const CDibKTO&) = delete;
    CDibKTO& operator=(const CDibKTO&) = delete;

    // 1 when this call locked the block, 0 when it was locked already or there is no block.
    // The pixels stay where they are either way; the lock only marks who releases it.
    int Lock();
    void Unlock();
    [[nodiscard]] std::uint8_t* LockedPointer() const { return m_pLocked; }

    [[nodiscard]] int GetDepth() const { return m_nDepth; }
    [[nodiscard]] const HDIB& GetDib() const { return m_hDib; }
    [[nodiscard]] virtual int GetWidth() const;
    [[nodiscard]] virtual int GetHeight() const;
    [[nodiscard]] virtual Rect GetRect() const;

    // A new image of width × height in the layout of the depth (8 bits: the display palette as
    // colour table). False, with no block left, for negative or oversized sizes or when memory
    // runs out.
    virtual bool Create(int width, int height);
    // Takes the picture over. At 8 bits it must be an uncompressed 8-bit picture with a
    // 256-entry table and a 40-byte header; deeper images keep its conversion to their format
    // (1, 4, 8 or 24-bit sources). False, with no block left, when it can't be used.
    bool SetDib(HDIB dib);
    // Takes a block already in this image's layout (a prepared sprite picture) as it is. False,
    // with no block left, for a block of another depth or layout.
    bool AdoptPrepared(HDIB block);

    // True when the image is 8-bit and a palette is given.
    [[nodiscard]] virtual bool UsesPalette(const Palette* palette) const;
    // Draws the whole image at (x, y) of the device at its own size.
    virtual void Draw(platform::DeviceContext dc, int x, int y);

    // Copies the width × height region whose top-left is (sourceX, sourceY) of this image to
    // (x, y) of the destination, with a key, an opacity percentage, an alpha mask (one byte per
    // pixel of this image, rows of exactly its width, bottom row first) and a matte colour
    // behind semi-transparent pixels. The mode is the mask when one is given, else the key when
    // it is not kNoKey, else a plain copy. Both images need the same depth and the region must
    // lie inside both; anything else (and a mask shorter than the image) writes nothing.
    virtual void Blit(CDibKTO& destination, int x, int y, int width, int height, int sourceX,
                      int sourceY, int key, int opacity, std::span<const std::uint8_t> mask,
                      bool matte, ColorRef matteColor);
    // Blit with a chosen set of inner loops (the tests compare them); false when refused.
    bool BlitWith(BlitPath path, CDibKTO& destination, int x, int y, int width, int height,
                  int sourceX, int sourceY, int key, int opacity,
                  std::span<const std::uint8_t> mask, bool matte, ColorRef matteColor);

    // The pixel at (x, y) counted from the top; null outside the image.
    [[nodiscard]] std::uint8_t* PixelAddress(int x, int y);
    [[nodiscard]] int GetStride() const;
    // The byte, 16-bit word or 32-bit value at (x, y) from the top; 0 outside the image.
    [[nodiscard]] std::uint32_t GetPixel(int x, int y);
    // The 256 (blue, green, red, 0) entries of an 8-bit image; null for other depths.
    [[nodiscard]] const std::uint8_t* GetColorTable();
    [[nodiscard]] int GetColorCount();
    // The first pixel row in memory (the bottom row); null without a block.
    [[nodiscard]] std::uint8_t* GetBits();

private:
    // The block's own size. The pixel routines use these rather than the virtual ones, which
    // sprites override with the size of one phase.
    [[nodiscard]] int ImageWidth() const;
    [[nodiscard]] int ImageHeight() const;
    // Bytes per pixel row for a width at the image's depth.
    [[nodiscard]] std::size_t StrideFor(int width) const;
    [[nodiscard]] std::size_t BitsOffset() const;
    void Free();

    std::uint8_t* m_pLocked = nullptr;
    HDIB m_hDib;
    std::int32_t m_nDepth = 32;
};

// A 1, 4, 8 or 24-bit picture as 16-bit 5-5-5 (red div 8 in bits 10-14, green div 8 in 5-9,
// blue div 8 in 0-4); null for other depths.
[[nodiscard]] HDIB DibToRgb555(const HDIB& dib);
// The same picture as 32 bits: blue, green, red and a fourth byte of 0.
[[nodiscard]] HDIB DibToRgb32(const HDIB& dib);

// A palette of the 8-bit image's colour-table colours (flags 0); false, and the palette left
// as it was, for an image without colours.
[[nodiscard]] bool CreateImagePalette(Palette& palette, CDibKTO& image);

} // namespace showsaver
