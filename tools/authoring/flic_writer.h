#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <vector>

namespace showsaver::authoring {

// One colour of an animation's palette, eight bits per component.
struct FlicColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// One palette packet: skip entries, then set the colours that follow.
struct FlicPalettePacket {
    std::uint8_t skip = 0;
    // 1 to 256 colours (256 is written as the count 0).
    std::vector<FlicColor> colors;
};

// A picture of the animation's size: one palette index per pixel, rows top to bottom.
using FlicPixels = std::vector<std::uint8_t>;

// A sub-chunk of a type the player skips: its 6-byte header (size including the header, type),
// the data as given and a pad byte, not counted, after odd data.
[[nodiscard]] Bytes FlicChunk(std::uint16_t type, ByteView data);
// A palette chunk of type 4 (eight bits per component) or, with sixBits, type 11 (the components
// are written shifted right by 2). A pad byte follows when the parsed length is odd.
[[nodiscard]] Bytes FlicPaletteChunk(const std::vector<FlicPalettePacket>& packets, bool sixBits);
// A full frame as byte runs (type 15).
[[nodiscard]] Bytes FlicByteRunChunk(int width, int height, const FlicPixels& pixels);
// The changes from previous to current as a byte-oriented delta (type 12).
[[nodiscard]] Bytes FlicByteDeltaChunk(int width, int height, const FlicPixels& previous,
                                       const FlicPixels& current);
// The changes from previous to current as a word-oriented delta (type 7); an odd width's last
// column travels in the line's last-pixel word.
[[nodiscard]] Bytes FlicWordDeltaChunk(int width, int height, const FlicPixels& previous,
                                       const FlicPixels& current);
// A frame cleared to index 0 (type 13).
[[nodiscard]] Bytes FlicBlackChunk();
// A full frame uncompressed (type 16).
[[nodiscard]] Bytes FlicCopyChunk(int width, int height, const FlicPixels& pixels);

// Writes an FLI or FLC animation record by record. The header's frame count is the number of
// frames added minus the ring frame when one was marked.
class FlicWriter {
public:
    FlicWriter(int width, int height, bool flc);

    // A frame record holding the chunks in order.
    void AddFrame(const std::vector<Bytes>& chunks);
    // The ring frame that brings the picture back to frame 0; not counted in the header.
    void AddRingFrame(const std::vector<Bytes>& chunks);
    // A prefix record (type 0xF100) with the given body (an odd body gets an uncounted pad byte).
    void AddPrefixRecord(ByteView body);
    // Bytes between records, for a reader that has to resynchronise.
    void AddRawBytes(ByteView bytes);
    // The whole file.
    [[nodiscard]] Bytes Finish() const;

private:
    void AddRecord(std::uint16_t type, std::uint16_t chunkCount, ByteView body);

    int m_width;
    int m_height;
    bool m_flc;
    int m_frames = 0;
    bool m_ring = false;
    Bytes m_records;
};

// A whole animation from its pictures and one palette: frame 0 as byte runs with the palette,
// each later frame as a delta of the flavour's kind, and the ring frame back to frame 0.
[[nodiscard]] Bytes MakeFlicAnimation(int width, int height, bool flc,
                                      const std::vector<FlicColor>& palette,
                                      const std::vector<FlicPixels>& frames);

} // namespace showsaver::authoring
