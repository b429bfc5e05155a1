#pragma once

#include "core/imaging/dib.h"
#include "platform/file_system.h"

#include <cstdint>
#include <memory>
#include <string>

namespace showsaver {

// The two animation flavours, told apart by the header's magic.
inline constexpr std::uint16_t kFliMagic = 0xAF11;
inline constexpr std::uint16_t kFlcMagic = 0xAF12;
// Frame records start after the 128-byte file header.
inline constexpr std::uint64_t kFliFirstRecordOffset = 128;
// Record types: a prefix record is skipped, any other record is read as a frame.
inline constexpr std::uint16_t kFliPrefixRecord = 0xF100;
inline constexpr std::uint16_t kFliFrameRecord = 0xF1FA;
inline constexpr std::uint32_t kFliRecordHeaderSize = 16;
inline constexpr std::uint32_t kFliChunkHeaderSize = 6;

// Sub-chunk types the decoder acts on.
enum class FliChunk : std::uint16_t {
    Palette8 = 4,
    WordDelta = 7,
    Palette6 = 11,
    ByteDelta = 12,
    Black = 13,
    ByteRun = 15,
    Copy = 16,
};

// An animation file open for reading, with the read position the decoder moves along. Reads past
// the end come back short and leave the position at the end.
class FliFile {
public:
    explicit FliFile(std::unique_ptr<platform::IReadableFile> file);
    // Over a file the caller keeps alive (tests, fuzzing).
    explicit FliFile(platform::IReadableFile& file) : m_file(&file) {}

    [[nodiscard]] std::uint64_t Size() const { return m_file->Size(); }
    [[nodiscard]] std::uint64_t Position() const { return m_position; }
    void Seek(std::uint64_t position) { m_position = position; }
    // Reads up to count bytes; the number read.
    [[nodiscard]] std::size_t Read(void* dst, std::size_t count);
    [[nodiscard]] bool ReadByte(std::uint8_t& value);
    [[nodiscard]] bool ReadLE16(std::uint16_t& value);
    [[nodiscard]] bool ReadLE32(std::uint32_t& value);
    // The bytes left between the position and the end of the file.
    [[nodiscard]] std::uint64_t Remaining() const;

private:
    std::unique_ptr<platform::IReadableFile> m_owned;
    platform::IReadableFile* m_file = nullptr;
    std::uint64_t m_position = 0;
};

// A frame or prefix record's header as found by the resynchronising search.
struct FliRecordHeader {
    std::uint32_t size = 0;
    std::uint16_t type = 0;
    std::uint16_t chunkCount = 0;
};

// An FLI/FLC animation: the header, the bitmap frame 0 decodes into, and the frame decoders the
// clip window streams the rest of the animation with.
class CFliDoc {
public:
    // Loads the header and frame 0 from the file at path; false when the file can't be opened.
    // A document whose header is not an animation's loads without a bitmap.
    [[nodiscard]] bool OnOpenDocument(const std::string& path);
    // Loading: the header fields in order, the bitmap, frame 0, the loop start. A wrong magic or
    // a width or height of 0 stops loading without a bitmap.
    void Serialize(FliFile& file);

    // Reads the next record header, first dropping bytes until a frame or prefix record's type
    // shows up. False at the end of the file.
    [[nodiscard]] static bool ReadRecordHeader(FliFile& file, FliRecordHeader& header);
    // Seeks to the first record and decodes frame records 0 to index into the bitmap.
    [[nodiscard]] bool DecodeFramesFromStart(FliFile& file, HDIB& bitmap, int index) const;
    // Decodes the next frame record from the file's position; paletteChanged is set when the
    // record held a palette chunk.
    [[nodiscard]] bool DecodeNextFrame(FliFile& file, HDIB& bitmap, bool& paletteChanged) const;

    std::uint32_t m_fileSize = 0;
    std::uint16_t m_magic = 0;
    int m_frameCount = 0;
    int m_width = 0;
    int m_height = 0;
    std::uint16_t m_depth = 0;
    std::uint16_t m_flags = 0;
    // Read but unused: playback runs at the window's own fixed rate.
    std::uint16_t m_speed = 0;
    // The file offset just after frame 0, where a looping animation starts over.
    std::uint64_t m_loopStart = 0;
    // Frame 0 as an 8-bit bottom-up bitmap; null when loading stopped early.
    HDIB m_hFrame;
    // Chunk data longer than this is not held in memory: the byte-run decoder then reads the file
    // byte by byte and the delta decoders leave the frame unchanged.
    std::uint64_t m_chunkMemoryLimit = std::uint64_t{64} * 1024 * 1024;

private:
    [[nodiscard]] bool DecodeFrameRecord(FliFile& file, const FliRecordHeader& header, HDIB& bitmap,
                                         bool& paletteChanged) const;
};

} // namespace showsaver
