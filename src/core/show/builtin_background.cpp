#include "core/show/builtin_background.h"

#include "core/imaging/jpeg_file.h"
#include "platform/services.h"

#include <array>
#include <cstdint>

namespace showsaver {

namespace {

constexpr std::uint8_t kBackgroundJpeg[] = {
#include "core/show/builtin_background_picture.inc"
};

constexpr std::uint8_t kPreviewJpeg[] = {
#include "core/show/builtin_preview_picture.inc"
};

HDIB& KeptPicture() {
    static HDIB picture;
    return picture;
}

} // namespace

ByteView BuiltinBackgroundJpeg() {
    return {kBackgroundJpeg, sizeof kBackgroundJpeg};
}

ByteView BuiltinPreviewJpeg() {
    return {kPreviewJpeg, sizeof kPreviewJpeg};
}

const HDIB& BuiltinBackgroundPicture() {
    HDIB& picture = KeptPicture();
    // Only a decoded picture is kept: a module that lacks the resource is asked again, which
    // costs nothing and lets a later host supply it.
    if (!picture) {
        if (const platform::IModule* module = platform::Host().module) {
            picture = ReadJpegResource(*module, kBackgroundResourceName);
        }
    }
    return picture;
}

void ForgetBuiltinBackgroundPicture() {
    KeptPicture().Reset();
}

} // namespace showsaver
