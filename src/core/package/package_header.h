#pragma once

#include "core/base/bytes.h"
#include "core/imaging/dib.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver {

// Picture formats of the side blocks.
enum class PictureKind : std::uint16_t { Bmp = 0, Jpeg = 1, Png = 2 };

// ".bmp", ".jpg" or ".png"; empty for any other kind.
[[nodiscard]] std::string_view PictureExtension(std::uint16_t kind);

// The package header's fields, kept for the whole process, and what expanding it produced.
struct PackageHeader {
    std::string saverName;
    std::string companyName;
    std::string ownerNotice;
    std::string webLink;
    // The default feed addresses (';'-separated) found after '|' in the web link; absent without.
    std::optional<std::string> rssDefaultFeeds;
    int rssFeedsEditable = 0;
    std::string descriptionText;
    std::uint32_t musicLibrarySize = 0;
    std::uint32_t dialogPictureSize = 0;
    std::uint16_t dialogPictureKind = 0;
    std::uint32_t splashPictureSize = 0;
    std::uint16_t splashPictureKind = 0;
    std::uint16_t noSplash = 0;
    std::uint16_t splashSeconds = 0;
    std::uint32_t previewPictureSize = 0;
    std::uint16_t previewPictureKind = 0;
    std::uint16_t useFixedPreview = 0;

    // Length word plus compressed header: the side blocks start this far after the offset.
    std::uint32_t headerBlockSize = 0;

    // Paths of the expanded side files; empty when not expanded.
    std::string musicLibraryPath;
    std::string dialogPicturePath;
    std::string splashPicturePath;
    std::string previewPicturePath;
    // The still picture of the fixed preview, or empty.
    HDIB fixedPreviewImage;
};

PackageHeader& ThePackageHeader();

} // namespace showsaver
