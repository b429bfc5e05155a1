// Arbitrary bytes as the start of an SWF file: the stage-size reader must not read past them and
// must always give a stage of at least 10 × 10 pixels.
#include "core/media/swf_header.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace showsaver;
    const SwfStageSize stage = ReadSwfStageSize(ByteView(data, size));
    if (stage.width < 10 || stage.height < 10) {
        std::abort();
    }
    return 0;
}
