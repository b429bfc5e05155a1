// Arbitrary bytes as a file that may be a Windows executable with a package behind it: the search
// for the package start must neither crash nor read out of range, must answer the same over the
// bytes and over a reader, and must never point past the end of the file.
#include "core/base/memory_file.h"
#include "core/package/pe_overlay.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    const ByteView input(data, size);

    PackageOffsetError bytesError = PackageOffsetError::None;
    const std::optional<std::uint64_t> fromBytes = FindPackageOffset(input, size, &bytesError);
    MemoryFile file(input);
    PackageOffsetError readerError = PackageOffsetError::None;
    const std::optional<std::uint64_t> fromReader = FindPackageOffset(file, &readerError);
    if (fromBytes != fromReader || bytesError != readerError) {
        std::abort();
    }
    if (fromBytes && *fromBytes > size) {
        std::abort();
    }
    static_cast<void>(DescribePackageOffsetError(bytesError));

    // Given only the headers' window and part of what follows, the search either agrees with the
    // whole file's answer or says it ran out of bytes in the padding.
    if (size > 0) {
        const std::size_t window =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kPackageSearchWindow));
        const std::size_t given = window + data[size - 1] % (size - window + 1);
        PackageOffsetError partError = PackageOffsetError::None;
        const std::optional<std::uint64_t> fromPart =
            FindPackageOffset(input.first(given), size, &partError);
        if (fromPart ? fromPart != fromBytes
                     : partError != bytesError &&
                           partError != PackageOffsetError::PaddingPastBytesGiven) {
            std::abort();
        }
    }
    return 0;
}
