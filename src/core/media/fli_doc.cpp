#include "core/media/fli_doc.h"

#include "platform/services.h"

#include <algorithm>
#include <utility>

namespace showsaver {

namespace {

// Chunk data is read into memory in pieces no larger than this, as a 16-bit reader would.
constexpr std::size_t kReadPiece = 32767;
constexpr std::uint32_t kChunkSizeMask = 0x00FFFFFF;
constexpr int kPaletteEntries = 256;

// The decoder's view of the working bitmap: the colour table and the bottom-up rows of an 8-bit
// picture of the animation's size. Writes that fall outside the picture are dropped.
class FrameCanvas {
public:
    FrameCanvas(HDIB& bitmap, int width, int height) {
        const auto format = DibCheckFormat(bitmap.View());
        if (!format || DibBitCount(bitmap) != 8 || DibNumColors(bitmap) != kPaletteEntries ||
            DibWidth(bitmap) != width || DibHeight(bitmap) != height) {
            return;
        }
        m_colors = bitmap.Data() + kInfoHeaderSize;
        m_bits = bitmap.Data() + format->bitsOffset;
        m_width = width;
        m_height = height;
        m_stride = DibStride(width, 8);
    }

    [[nodiscard]] bool Valid() const { return m_bits != nullptr; }
    [[nodiscard]] int Width() const { return m_width; }
    [[nodiscard]] int Height() const { return m_height; }

    void Put(std::int64_t x, std::int64_t y, std::uint8_t index) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            return;
        }
        // Picture row y (0 = top) is the bitmap's row height - 1 - y.
        m_bits[static_cast<std::uint64_t>(m_height - 1 - y) * m_stride +
               static_cast<std::uint64_t>(x)] = index;
    }

    void SetColor(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        if (index < 0 || index >= kPaletteEntries) {
            return;
        }
        std::uint8_t* entry = m_colors + static_cast<std::size_t>(index) * 4;
        entry[0] = blue;
        entry[1] = green;
        entry[2] = red;
        entry[3] = 0;
    }

    void Clear() {
        for (int y = 0; y < m_height; ++y) {
            std::fill_n(m_bits + static_cast<std::uint64_t>(y) * m_stride, m_width, 0);
        }
    }

private:
    std::uint8_t* m_colors = nullptr;
    std::uint8_t* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_stride = 0;
};

// Bytes of one chunk's data, either held in memory or read from the file as they are asked for.
// Both end at the chunk's data length (or the file's end), so the two give the same picture.
class ChunkSource {
public:
    ChunkSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_left(size) {}
    ChunkSource(FliFile& file, std::uint64_t length) : m_file(&file), m_left(length) {}

    [[nodiscard]] bool Byte(std::uint8_t& value) {
        if (m_left == 0) {
            return false;
        }
        if (m_file != nullptr) {
            if (!m_file->ReadByte(value)) {
                m_left = 0;
                return false;
            }
        } else {
            value = *m_data++;
        }
        --m_left;
        return true;
    }
    [[nodiscard]] bool Word(std::uint16_t& value) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!Byte(low) || !Byte(high)) {
            return false;
        }
        value = static_cast<std::uint16_t>(low | (high << 8));
        return true;
    }

private:
    const std::uint8_t* m_data = nullptr;
    FliFile* m_file = nullptr;
    std::uint64_t m_left = 0;
};

// The packets of one delta line from column 0: each a column skip and a signed count of units
// (one byte, or a two-byte pair for the word delta); a negative count repeats one unit, a
// positive count copies that many units. False when the data ran out.
[[nodiscard]] bool DecodeDeltaPackets(ChunkSource& source, FrameCanvas& canvas, std::int64_t y,
                                      int packets, int unitBytes) {
    std::int64_t x = 0;
    std::uint8_t unit[2] = {};
    for (int packet = 0; packet < packets; ++packet) {
        std::uint8_t skip = 0;
        std::uint8_t countByte = 0;
        if (!source.Byte(skip) || !source.Byte(countByte)) {
            return false;
        }
        x += skip;
        const int count = static_cast<std::int8_t>(countByte);
        const bool repeat = count < 0;
        const int units = repeat ? -count : count;
        for (int i = 0; i < units; ++i) {
            if (!repeat || i == 0) {
                for (int b = 0; b < unitBytes; ++b) {
                    if (!source.Byte(unit[b])) {
                        return false;
                    }
                }
            }
            for (int b = 0; b < unitBytes; ++b) {
                canvas.Put(x++, y, unit[b]);
            }
        }
    }
    return true;
}

// Type 12: u16 first line, u16 line count, then per line a packet-count byte and byte packets.
void DecodeByteDelta(ChunkSource& source, FrameCanvas& canvas) {
    std::uint16_t firstLine = 0;
    std::uint16_t lineCount = 0;
    if (!source.Word(firstLine) || !source.Word(lineCount)) {
        return;
    }
    for (int line = 0; line < lineCount; ++line) {
        std::uint8_t packets = 0;
        if (!source.Byte(packets) ||
            !DecodeDeltaPackets(source, canvas, std::int64_t{firstLine} + line, packets, 1)) {
            return;
        }
    }
}

// Type 7: lines introduced by option words (skip lines, last pixel of an odd-width line) and a
// packet count; packets move two-pixel pairs.
void DecodeWordDelta(ChunkSource& source, FrameCanvas& canvas) {
    std::uint16_t lineCount = 0;
    if (!source.Word(lineCount)) {
        return;
    }
    std::int64_t y = 0;
    for (int line = 0; line < lineCount; ++line) {
        bool lastPixelPending = false;
        std::uint8_t lastPixel = 0;
        std::uint16_t word = 0;
        for (;;) {
            if (!source.Word(word)) {
                return;
            }
            if ((word & 0xC000) == 0xC000) {
                // The word is minus the number of lines to skip.
                y -= static_cast<std::int16_t>(word);
            } else if ((word & 0xC000) == 0x8000) {
                lastPixel = static_cast<std::uint8_t>(word & 0xFF);
                lastPixelPending = true;
            } else {
                break;
            }
        }
        if (!DecodeDeltaPackets(source, canvas, y, word, 2)) {
            return;
        }
        if (lastPixelPending) {
            canvas.Put(canvas.Width() - 1, y, lastPixel);
        }
        ++y;
    }
}

// Type 15: every row starts with an unused packet count, then signed counts until the row is full
// (positive: one byte repeated, negative: literal bytes).
void DecodeByteRun(ChunkSource& source, FrameCanvas& canvas) {
    for (int y = 0; y < canvas.Height(); ++y) {
        std::uint8_t oldPacketCount = 0;
        if (!source.Byte(oldPacketCount)) {
            return;
        }
        int x = 0;
        while (x < canvas.Width()) {
            std::uint8_t countByte = 0;
            if (!source.Byte(countByte)) {
                return;
            }
            const int count = static_cast<std::int8_t>(countByte);
            if (count > 0) {
                std::uint8_t value = 0;
                if (!source.Byte(value)) {
                    return;
                }
                for (int i = 0; i < count; ++i) {
                    canvas.Put(x++, y, value);
                }
            } else {
                for (int i = 0; i < -count; ++i) {
                    std::uint8_t value = 0;
                    if (!source.Byte(value)) {
                        return;
                    }
                    canvas.Put(x++, y, value);
                }
            }
        }
    }
}

// Type 16: the rows top to bottom, straight from the file.
void DecodeCopy(FliFile& file, FrameCanvas& canvas) {
    if (canvas.Width() == 0) {
        return;
    }
    Bytes row(static_cast<std::size_t>(canvas.Width()));
    for (int y = 0; y < canvas.Height(); ++y) {
        const std::size_t got = file.Read(row.data(), row.size());
        for (std::size_t x = 0; x < got; ++x) {
            canvas.Put(static_cast<std::int64_t>(x), y, row[x]);
        }
        if (got < row.size()) {
            return;
        }
    }
}

// Reads a chunk's data into memory in pieces; not held when it is longer than the limit. Never
// more than the file still holds.
[[nodiscard]] Bytes ReadChunkData(FliFile& file, std::uint64_t length, std::uint64_t limit,
                                  bool& held) {
    held = false;
    const std::uint64_t available = std::min(length, file.Remaining());
    if (available > limit) {
        return {};
    }
    // The length is bounded by what the file still holds, so a hostile size costs nothing.
    Bytes data(static_cast<std::size_t>(available));
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t piece = std::min(kReadPiece, data.size() - at);
        const std::size_t got = file.Read(data.data() + at, piece);
        at += got;
        if (got < piece) {
            break;
        }
    }
    data.resize(at);
    held = true;
    return data;
}

// The palette chunks of both flavours; false when the chunk is cut short.
[[nodiscard]] bool DecodePalette(FliFile& file, FliChunk type, FrameCanvas& canvas) {
    std::uint16_t packets = 0;
    if (!file.ReadLE16(packets)) {
        return false;
    }
    const bool sixBits = type == FliChunk::Palette6;
    const std::uint8_t mask = sixBits ? 0x3F : 0xFF;
    std::uint64_t bytesRead = 2;
    int index = 0;
    for (int packet = 0; packet < packets; ++packet) {
        std::uint8_t skip = 0;
        std::uint8_t countByte = 0;
        if (!file.ReadByte(skip) || !file.ReadByte(countByte)) {
            return false;
        }
        bytesRead += 2;
        index += skip;
        const int count = countByte == 0 ? kPaletteEntries : countByte;
        for (int i = 0; i < count; ++i) {
            std::uint8_t rgb[3];
            if (file.Read(rgb, 3) != 3) {
                return false;
            }
            bytesRead += 3;
            for (std::uint8_t& component : rgb) {
                component = static_cast<std::uint8_t>(component & mask);
                if (sixBits) {
                    component = static_cast<std::uint8_t>(component << 2);
                }
            }
            // Entries past the 256th are dropped.
            canvas.SetColor(index + i, rgb[0], rgb[1], rgb[2]);
        }
        index += count;
    }
    if (bytesRead % 2 != 0) {
        std::uint8_t pad = 0;
        (void)file.ReadByte(pad);
    }
    return true;
}

// The data length a chunk size announces. A size below the chunk header's own length would make
// the length negative; it is taken as an empty chunk so the decoder still moves forward.
[[nodiscard]] std::uint64_t ChunkDataLength(std::uint32_t size) {
    return size >= kFliChunkHeaderSize ? size - kFliChunkHeaderSize : 0;
}

} // namespace

FliFile::FliFile(std::unique_ptr<platform::IReadableFile> file)
    : m_owned(std::move(file)), m_file(m_owned.get()) {}

std::size_t FliFile::Read(void* dst, std::size_t count) {
    const std::size_t got = m_file->ReadAt(m_position, dst, count);
    m_position += got;
    return got;
}

bool FliFile::ReadByte(std::uint8_t& value) {
    return Read(&value, 1) == 1;
}

bool FliFile::ReadLE16(std::uint16_t& value) {
    std::uint8_t bytes[2];
    if (Read(bytes, 2) != 2) {
        return false;
    }
    value = LoadLE16(bytes);
    return true;
}

bool FliFile::ReadLE32(std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (Read(bytes, 4) != 4) {
        return false;
    }
    value = showsaver::LoadLE32(bytes);
    return true;
}

std::uint64_t FliFile::Remaining() const {
    const std::uint64_t size = m_file->Size();
    return m_position < size ? size - m_position : 0;
}

bool CFliDoc::OnOpenDocument(const std::string& path) {
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr) {
        return false;
    }
    std::unique_ptr<platform::IReadableFile> opened = files->OpenRead(path);
    if (opened == nullptr) {
        return false;
    }
    FliFile file(std::move(opened));
    Serialize(file);
    return true;
}

void CFliDoc::Serialize(FliFile& file) {
    m_hFrame.Reset();
    m_frameCount = 0;
    m_width = 0;
    m_height = 0;
    m_loopStart = 0;
    std::uint16_t frameCount = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    file.Seek(0);
    if (!file.ReadLE32(m_fileSize) || !file.ReadLE16(m_magic)) {
        return;
    }
    if (m_magic != kFliMagic && m_magic != kFlcMagic) {
        return;
    }
    if (!file.ReadLE16(frameCount) || !file.ReadLE16(width) || !file.ReadLE16(height) ||
        !file.ReadLE16(m_depth) || !file.ReadLE16(m_flags) || !file.ReadLE16(m_speed)) {
        return;
    }
    m_frameCount = frameCount;
    m_width = width;
    m_height = height;
    // A picture without pixels is no animation: it loads without a bitmap, like a wrong magic.
    if (m_width == 0 || m_height == 0) {
        return;
    }
    HDIB bitmap = DibCreate(m_width, m_height, 8);
    if (!bitmap) {
        return;
    }
    (void)DecodeFramesFromStart(file, bitmap, 0);
    m_loopStart = file.Position();
    m_hFrame = std::move(bitmap);
    file.Seek(file.Size());
}

bool CFliDoc::ReadRecordHeader(FliFile& file, FliRecordHeader& header) {
    std::uint8_t bytes[6];
    for (std::uint8_t& byte : bytes) {
        if (!file.ReadByte(byte)) {
            return false;
        }
    }
    // Resynchronise on the next frame (0xF1FA) or prefix (0xF100) record type.
    while (bytes[5] != 0xF1 || (bytes[4] != 0xFA && bytes[4] != 0x00)) {
        std::copy(bytes + 1, bytes + 6, bytes);
        if (!file.ReadByte(bytes[5])) {
            return false;
        }
    }
    header.size = showsaver::LoadLE32(bytes);
    header.type = static_cast<std::uint16_t>(kFliPrefixRecord | bytes[4]);
    if (!file.ReadLE16(header.chunkCount)) {
        return false;
    }
    std::uint8_t reserved[8];
    return file.Read(reserved, sizeof reserved) == sizeof reserved;
}

bool CFliDoc::DecodeFramesFromStart(FliFile& file, HDIB& bitmap, int index) const {
    file.Seek(kFliFirstRecordOffset);
    bool paletteChanged = false;
    for (int frame = 0; frame <= index; ++frame) {
        if (!DecodeNextFrame(file, bitmap, paletteChanged)) {
            return false;
        }
    }
    return true;
}

bool CFliDoc::DecodeNextFrame(FliFile& file, HDIB& bitmap, bool& paletteChanged) const {
    FliRecordHeader header;
    for (;;) {
        if (!ReadRecordHeader(file, header)) {
            return false;
        }
        if (header.type != kFliPrefixRecord) {
            break;
        }
        // A prefix record is skipped whole and does not count as a frame. A size below the
        // header's own length is taken as a bare header.
        const std::uint64_t rest =
            header.size >= kFliRecordHeaderSize ? header.size - kFliRecordHeaderSize : 0;
        file.Seek(file.Position() + rest + (header.size % 2));
    }
    return DecodeFrameRecord(file, header, bitmap, paletteChanged);
}

bool CFliDoc::DecodeFrameRecord(FliFile& file, const FliRecordHeader& header, HDIB& bitmap,
                                bool& paletteChanged) const {
    FrameCanvas canvas(bitmap, m_width, m_height);
    if (!canvas.Valid()) {
        return false;
    }
    for (int chunk = 0; chunk < header.chunkCount; ++chunk) {
        std::uint32_t size = 0;
        std::uint16_t typeValue = 0;
        if (!file.ReadLE32(size) || !file.ReadLE16(typeValue)) {
            return false;
        }
        size &= kChunkSizeMask;
        const auto type = static_cast<FliChunk>(typeValue);
        switch (type) {
        case FliChunk::Palette8:
        case FliChunk::Palette6:
            if (!DecodePalette(file, type, canvas)) {
                return false;
            }
            paletteChanged = true;
            break;
        case FliChunk::WordDelta:
        case FliChunk::ByteDelta:
        case FliChunk::Black:
        case FliChunk::ByteRun:
        case FliChunk::Copy: {
            const std::uint64_t start = file.Position();
            const std::uint64_t length =
                type == FliChunk::Copy
                    ? static_cast<std::uint64_t>(m_width) * static_cast<std::uint64_t>(m_height)
                    : ChunkDataLength(size);
            if (type == FliChunk::Black) {
                canvas.Clear();
            } else if (type == FliChunk::Copy) {
                DecodeCopy(file, canvas);
            } else {
                bool held = false;
                const Bytes data = ReadChunkData(file, length, m_chunkMemoryLimit, held);
                if (held) {
                    ChunkSource source(data.data(), data.size());
                    if (type == FliChunk::ByteRun) {
                        DecodeByteRun(source, canvas);
                    } else if (type == FliChunk::ByteDelta) {
                        DecodeByteDelta(source, canvas);
                    } else {
                        DecodeWordDelta(source, canvas);
                    }
                } else if (type == FliChunk::ByteRun) {
                    // Without memory for the data the run-length frame is read byte by byte.
                    file.Seek(start);
                    ChunkSource source(file, length);
                    DecodeByteRun(source, canvas);
                }
            }
            file.Seek(start + length);
            break;
        }
        default:
            file.Seek(file.Position() + ChunkDataLength(size) + (size % 2));
            break;
        }
    }
    return true;
}

} // namespace showsaver
