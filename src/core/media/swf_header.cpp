#include "core/media/swf_header.h"

#include "core/media/file_kind.h"
#include "platform/services.h"

#include <cctype>
#include <cstdint>

namespace showsaver {

namespace {

// The signature, version and file length in front of the rectangle.
constexpr std::size_t kFixedHeaderSize = 8;
// The rectangle takes 5 + 4 × Nbits bits; at the widest (31-bit fields) that is 17 bytes.
constexpr std::size_t kLargestRectangleSize = 17;
constexpr int kTwipsPerPixel = 20;
constexpr int kSmallestStage = 10;

// Reads the rectangle's bit fields, most significant bit first.
class BitReader {
public:
    explicit BitReader(ByteView bytes) : m_bytes(bytes) {}
    [[nodiscard]] std::uint32_t Unsigned(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i) {
            const std::uint8_t byte = m_bytes[m_bit / 8];
            value = (value << 1) | ((byte >> (7 - m_bit % 8)) & 1u);
            ++m_bit;
        }
        return value;
    }
    [[nodiscard]] std::int64_t Signed(int bits) {
        const std::uint32_t value = Unsigned(bits);
        if (bits > 0 && (value >> (bits - 1)) != 0) {
            return static_cast<std::int64_t>(value) - (std::int64_t{1} << bits);
        }
        return value;
    }

private:
    ByteView m_bytes;
    std::size_t m_bit = 0;
};

} // namespace

SwfStageSize ReadSwfStageSize(ByteView header) {
    const SwfStageSize fallback;
    if (header.size() < kFixedHeaderSize + 1) {
        return fallback;
    }
    if (std::toupper(header[0]) != 'F' || std::toupper(header[1]) != 'W' ||
        std::toupper(header[2]) != 'S') {
        return fallback;
    }
    const ByteView rectangle = header.subspan(kFixedHeaderSize);
    const int fieldBits = rectangle[0] >> 3;
    // The movie's rectangle is read whole, however wide its fields are (up to 17 bytes rather
    // than a fixed 9), so a stage with fields above 16 bits keeps its size. A file that ends
    // inside the rectangle keeps the default.
    const std::size_t needed = (5 + 4 * static_cast<std::size_t>(fieldBits) + 7) / 8;
    if (rectangle.size() < needed) {
        return fallback;
    }
    BitReader bits(rectangle);
    (void)bits.Unsigned(5);
    const std::int64_t xMin = bits.Signed(fieldBits);
    const std::int64_t xMax = bits.Signed(fieldBits);
    const std::int64_t yMin = bits.Signed(fieldBits);
    const std::int64_t yMax = bits.Signed(fieldBits);
    const std::int64_t width = (xMax - xMin) / kTwipsPerPixel;
    const std::int64_t height = (yMax - yMin) / kTwipsPerPixel;
    if (width < kSmallestStage || height < kSmallestStage) {
        return fallback;
    }
    return SwfStageSize{static_cast<int>(width), static_cast<int>(height)};
}

SwfStageSize ReadSwfStageSizeFromFile(const std::string& path) {
    platform::IFileSystem* files = platform::Host().files;
    if (files == nullptr || IsNetworkAddress(path)) {
        return {};
    }
    const std::unique_ptr<platform::IReadableFile> file = files->OpenRead(path);
    if (file == nullptr) {
        return {};
    }
    std::uint8_t bytes[kFixedHeaderSize + kLargestRectangleSize] = {};
    const std::size_t got = file->ReadAt(0, bytes, sizeof bytes);
    return ReadSwfStageSize(ByteView(bytes, got));
}

} // namespace showsaver
