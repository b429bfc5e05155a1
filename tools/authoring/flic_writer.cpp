#include "flic_writer.h"

#include "core/media/fli_doc.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace showsaver::authoring {

namespace {

constexpr std::size_t kHeaderSize = 128;
// Packets count at most this many bytes (or pairs) in one go in either direction.
constexpr int kMaxLiteral = 127;
constexpr int kMaxSkip = 255;
constexpr int kMaxLinePackets = 255;

[[nodiscard]] std::uint8_t At(const FlicPixels& pixels, int width, int x, int y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return at < pixels.size() ? pixels[at] : 0;
}

[[nodiscard]] bool Changed(const FlicPixels& previous, const FlicPixels& current, int width, int x,
                           int y) {
    return At(previous, width, x, y) != At(current, width, x, y);
}

// Packets that only skip columns, until the next packet's skip from x to column fits in a byte.
void AppendSkipPackets(Bytes& out, int column, int& x, int& packets) {
    while (column - x > kMaxSkip) {
        out.push_back(kMaxSkip);
        out.push_back(0);
        x += kMaxSkip;
        ++packets;
    }
}

// Packets of a line for the byte-oriented delta: column skips and literal runs over the changed
// columns. Returns the packet count and appends the packets.
int ByteDeltaLine(Bytes& out, const FlicPixels& previous, const FlicPixels& current, int width,
                  int y) {
    int packets = 0;
    int x = 0;
    int column = 0;
    while (column < width) {
        if (!Changed(previous, current, width, column, y)) {
            ++column;
            continue;
        }
        AppendSkipPackets(out, column, x, packets);
        int end = column;
        while (end < width && end - column < kMaxLiteral &&
               Changed(previous, current, width, end, y)) {
            ++end;
        }
        out.push_back(static_cast<std::uint8_t>(column - x));
        out.push_back(static_cast<std::uint8_t>(end - column));
        for (int i = column; i < end; ++i) {
            out.push_back(At(current, width, i, y));
        }
        ++packets;
        x = end;
        column = end;
    }
    return packets;
}

// A chunk the player decodes and then leaves at its announced size: the data is padded to an even
// length inside the size, since the pad rule applies only to the chunks the reader skips.
[[nodiscard]] Bytes DecodedChunk(FliChunk type, Bytes data) {
    if (data.size() % 2 != 0) {
        data.push_back(0);
    }
    Bytes chunk;
    AppendLE32(chunk, static_cast<std::uint32_t>(6 + data.size()));
    AppendLE16(chunk, static_cast<std::uint16_t>(type));
    AppendBytes(chunk, data);
    return chunk;
}

} // namespace

Bytes FlicChunk(std::uint16_t type, ByteView data) {
    Bytes chunk;
    AppendLE32(chunk, static_cast<std::uint32_t>(6 + data.size()));
    AppendLE16(chunk, type);
    AppendBytes(chunk, data);
    // An odd chunk is followed by a pad byte its size does not count, which the reader skips.
    if (data.size() % 2 != 0) {
        chunk.push_back(0);
    }
    return chunk;
}

Bytes FlicPaletteChunk(const std::vector<FlicPalettePacket>& packets, bool sixBits) {
    Bytes data;
    AppendLE16(data, static_cast<std::uint16_t>(packets.size()));
    for (const FlicPalettePacket& packet : packets) {
        data.push_back(packet.skip);
        data.push_back(static_cast<std::uint8_t>(packet.colors.size() & 0xFF));
        for (const FlicColor& color : packet.colors) {
            const int shift = sixBits ? 2 : 0;
            data.push_back(static_cast<std::uint8_t>(color.red >> shift));
            data.push_back(static_cast<std::uint8_t>(color.green >> shift));
            data.push_back(static_cast<std::uint8_t>(color.blue >> shift));
        }
    }
    // The reader skips one byte after a palette of odd length: the pad DecodedChunk adds.
    return DecodedChunk(sixBits ? FliChunk::Palette6 : FliChunk::Palette8, std::move(data));
}

Bytes FlicByteRunChunk(int width, int height, const FlicPixels& pixels) {
    Bytes data;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        int packets = 0;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < kMaxLiteral &&
                   At(pixels, width, x + run, y) == At(pixels, width, x, y)) {
                ++run;
            }
            if (run >= 2) {
                row.push_back(static_cast<std::uint8_t>(run));
                row.push_back(At(pixels, width, x, y));
                x += run;
            } else {
                // Literal bytes until the next repeat of two or the row's end.
                int end = x + 1;
                while (end < width && end - x < kMaxLiteral + 1 &&
                       !(end + 1 < width &&
                         At(pixels, width, end, y) == At(pixels, width, end + 1, y))) {
                    ++end;
                }
                const int count = end - x;
                row.push_back(static_cast<std::uint8_t>(-count));
                for (int i = x; i < end; ++i) {
                    row.push_back(At(pixels, width, i, y));
                }
                x = end;
            }
            ++packets;
        }
        // The reader skips the old packet count; it is written for older readers.
        data.push_back(static_cast<std::uint8_t>(std::min(packets, kMaxLinePackets)));
        AppendBytes(data, row);
    }
    return DecodedChunk(FliChunk::ByteRun, std::move(data));
}

Bytes FlicByteDeltaChunk(int width, int height, const FlicPixels& previous,
                         const FlicPixels& current) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Changed(previous, current, width, x, y)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    Bytes data;
    if (first < 0) {
        AppendLE16(data, 0);
        AppendLE16(data, 0);
        return DecodedChunk(FliChunk::ByteDelta, std::move(data));
    }
    AppendLE16(data, static_cast<std::uint16_t>(first));
    AppendLE16(data, static_cast<std::uint16_t>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        Bytes packets;
        const int count = ByteDeltaLine(packets, previous, current, width, y);
        data.push_back(static_cast<std::uint8_t>(count));
        AppendBytes(data, packets);
    }
    return DecodedChunk(FliChunk::ByteDelta, std::move(data));
}

Bytes FlicWordDeltaChunk(int width, int height, const FlicPixels& previous,
                         const FlicPixels& current) {
    Bytes lines;
    int lineCount = 0;
    int nextY = 0;
    const int pairs = width / 2;
    const bool oddWidth = width % 2 != 0;
    for (int y = 0; y < height; ++y) {
        bool lineChanged = false;
        for (int x = 0; x < width && !lineChanged; ++x) {
            lineChanged = Changed(previous, current, width, x, y);
        }
        if (!lineChanged) {
            continue;
        }
        if (y > nextY) {
            // Minus the number of lines to skip, as a 16-bit word (top bits 11).
            AppendLE16(lines, static_cast<std::uint16_t>(-(y - nextY)));
        }
        if (oddWidth && Changed(previous, current, width, width - 1, y)) {
            AppendLE16(lines,
                       static_cast<std::uint16_t>(0x8000 | At(current, width, width - 1, y)));
        }
        Bytes packets;
        int packetCount = 0;
        int x = 0;
        int pair = 0;
        while (pair < pairs) {
            const int column = pair * 2;
            if (!Changed(previous, current, width, column, y) &&
                !Changed(previous, current, width, column + 1, y)) {
                ++pair;
                continue;
            }
            AppendSkipPackets(packets, column, x, packetCount);
            // A run of equal pairs is repeated; anything else goes literally.
            int run = 1;
            while (pair + run < pairs && run < kMaxLiteral + 1 &&
                   At(current, width, column + run * 2, y) == At(current, width, column, y) &&
                   At(current, width, column + run * 2 + 1, y) ==
                       At(current, width, column + 1, y)) {
                ++run;
            }
            packets.push_back(static_cast<std::uint8_t>(column - x));
            if (run >= 2) {
                packets.push_back(static_cast<std::uint8_t>(-run));
                packets.push_back(At(current, width, column, y));
                packets.push_back(At(current, width, column + 1, y));
            } else {
                int end = pair + 1;
                while (end < pairs && end - pair < kMaxLiteral &&
                       (Changed(previous, current, width, end * 2, y) ||
                        Changed(previous, current, width, end * 2 + 1, y))) {
                    ++end;
                }
                run = end - pair;
                packets.push_back(static_cast<std::uint8_t>(run));
                for (int i = pair; i < end; ++i) {
                    packets.push_back(At(current, width, i * 2, y));
                    packets.push_back(At(current, width, i * 2 + 1, y));
                }
            }
            ++packetCount;
            pair += run;
            x = (pair)*2;
        }
        AppendLE16(lines, static_cast<std::uint16_t>(packetCount));
        AppendBytes(lines, packets);
        ++lineCount;
        nextY = y + 1;
    }
    Bytes data;
    AppendLE16(data, static_cast<std::uint16_t>(lineCount));
    AppendBytes(data, lines);
    return DecodedChunk(FliChunk::WordDelta, std::move(data));
}

Bytes FlicBlackChunk() {
    return DecodedChunk(FliChunk::Black, {});
}

Bytes FlicCopyChunk(int width, int height, const FlicPixels& pixels) {
    Bytes data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data.push_back(At(pixels, width, x, y));
        }
    }
    // The reader moves on by width × height after a full frame, so no pad byte follows.
    Bytes chunk;
    AppendLE32(chunk, static_cast<std::uint32_t>(6 + data.size()));
    AppendLE16(chunk, 16);
    AppendBytes(chunk, data);
    return chunk;
}

FlicWriter::FlicWriter(int width, int height, bool flc)
    : m_width(width), m_height(height), m_flc(flc) {}

void FlicWriter::AddRecord(std::uint16_t type, std::uint16_t chunkCount, ByteView body) {
    AppendLE32(m_records, static_cast<std::uint32_t>(16 + body.size()));
    AppendLE16(m_records, type);
    AppendLE16(m_records, chunkCount);
    m_records.insert(m_records.end(), 8, 0);
    AppendBytes(m_records, body);
    // An odd record is followed by a pad byte its size does not count; the reader skips it.
    if (body.size() % 2 != 0) {
        m_records.push_back(0);
    }
}

void FlicWriter::AddFrame(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& chunk : chunks) {
        AppendBytes(body, chunk);
    }
    AddRecord(kFliFrameRecord, static_cast<std::uint16_t>(chunks.size()), body);
    ++m_frames;
}

void FlicWriter::AddRingFrame(const std::vector<Bytes>& chunks) {
    AddFrame(chunks);
    m_ring = true;
}

void FlicWriter::AddPrefixRecord(ByteView body) {
    AddRecord(kFliPrefixRecord, 0, body);
}

void FlicWriter::AddRawBytes(ByteView bytes) {
    AppendBytes(m_records, bytes);
}

Bytes FlicWriter::Finish() const {
    Bytes file;
    AppendLE32(file, static_cast<std::uint32_t>(kHeaderSize + m_records.size()));
    AppendLE16(file, m_flc ? kFlcMagic : kFliMagic);
    AppendLE16(file, static_cast<std::uint16_t>(m_frames - (m_ring ? 1 : 0)));
    AppendLE16(file, static_cast<std::uint16_t>(m_width));
    AppendLE16(file, static_cast<std::uint16_t>(m_height));
    AppendLE16(file, 8); // depth
    AppendLE16(file, 3); // flags: written and closed properly
    // FLC counts milliseconds per frame, FLI 1/70 s ticks; the player ignores both.
    AppendLE16(file, m_flc ? 80 : 5);
    file.resize(kHeaderSize, 0);
    AppendBytes(file, m_records);
    return file;
}

Bytes MakeFlicAnimation(int width, int height, bool flc, const std::vector<FlicColor>& palette,
                        const std::vector<FlicPixels>& frames) {
    FlicWriter writer(width, height, flc);
    if (frames.empty()) {
        return writer.Finish();
    }
    std::vector<FlicPalettePacket> packets{{0, palette}};
    if (palette.empty() || palette.size() > 256) {
        packets.clear();
    }
    writer.AddFrame({FlicPaletteChunk(packets, !flc), FlicByteRunChunk(width, height, frames[0])});
    auto delta = [&](const FlicPixels& previous, const FlicPixels& current) {
        return flc ? FlicWordDeltaChunk(width, height, previous, current)
                   : FlicByteDeltaChunk(width, height, previous, current);
    };
    for (std::size_t i = 1; i < frames.size(); ++i) {
        writer.AddFrame({delta(frames[i - 1], frames[i])});
    }
    writer.AddRingFrame({delta(frames.back(), frames[0])});
    return writer.Finish();
}

} // namespace showsaver::authoring
