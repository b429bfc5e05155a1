#include "core/package/package_header.h"

#include "core/package/language.h"
#include "core/package/zlib_block.h"
#include "platform/services.h"

#include <charconv>
#include <cstring>

namespace showsaver {

namespace {

// Both words of this value in the marker mean "no optional block follows".
constexpr std::uint32_t kNoOptionalBlock = 0xFFFFFFFFu;
// The language indexes a package may choose through the override (English to Russian).
constexpr int kFirstLanguage = 1;
constexpr int kLastLanguage = 8;

// Reads the inflated header field by field. Every read is checked against the inflated bytes;
// after the first read that would run past them the reader is failed and yields only zeros.
class FieldReader {
public:
    explicit FieldReader(ByteView bytes) : m_bytes(bytes) {}

    [[nodiscard]] bool Failed() const { return m_failed; }

    std::uint16_t U16() {
        const std::uint8_t* p = Take(2);
        return p != nullptr ? LoadLE16(p) : 0;
    }
    std::uint32_t U32() {
        const std::uint8_t* p = Take(4);
        return p != nullptr ? LoadLE32(p) : 0;
    }
    void Skip(std::size_t count) { static_cast<void>(Take(count)); }

    // A string is a byte count that includes the terminating zero, then that many bytes. The
    // text ends at the first zero; a string without one keeps all its bytes.
    std::string String() {
        const std::uint32_t count = U32();
        const std::uint8_t* p = Take(count);
        if (p == nullptr || count == 0) {
            return {};
        }
        const auto* text = reinterpret_cast<const char*>(p);
        const void* zero = std::memchr(text, 0, count);
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                            : count;
        return std::string(text, length);
    }

private:
    const std::uint8_t* Take(std::size_t count) {
        if (m_failed || count > m_bytes.size() - m_position) {
            m_failed = true;
            return nullptr;
        }
        const std::uint8_t* p = m_bytes.data() + m_position;
        m_position += count;
        return p;
    }

    ByteView m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

// The language override: "AppLanguage" under the author's company and saver key, a decimal
// text. Only the eight known indexes are taken; any other number would select texts that do not
// exist, so it is ignored like a zero.
void ApplyLanguageOverride(const std::string& companyName, const std::string& saverName) {
    auto* store = platform::Host().preferences;
    if (store == nullptr) {
        return;
    }
    const std::string key = "SOFTWARE\\" + companyName + "\\" + saverName;
    const std::optional<std::string> value =
        store->ReadString(platform::Hive::CurrentUser, key, "AppLanguage");
    if (!value) {
        return;
    }
    const char* first = value->data();
    const char* last = first + value->size();
    while (first != last && (*first == ' ' || *first == '\t')) {
        ++first;
    }
    int index = 0;
    const auto [end, error] = std::from_chars(first, last, index);
    static_cast<void>(end);
    if (error == std::errc() && index >= kFirstLanguage && index <= kLastLanguage) {
        SetLanguageIndex(index);
    }
}

// Splits text at its first '|': text keeps what stands before it, the rest is returned.
std::optional<std::string> SplitAtBar(std::string& text) {
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) {
        return std::nullopt;
    }
    std::string rest = text.substr(bar + 1);
    text.resize(bar);
    return rest;
}

// Parses the inflated header strictly in field order.
PackageHeaderStatus ParseFields(ByteView inflated, PackageHeader& header,
                                const PackageHeaderOptions& options, PackageHeaderLayout& layout) {
    FieldReader reader(inflated);
    layout.reserved = reader.U32(); // read and not used
    header.saverName = reader.String();

    const std::uint32_t marker0 = reader.U32();
    const std::uint32_t marker1 = reader.U32();
    layout.marker[0] = marker0;
    layout.marker[1] = marker1;
    layout.hasOptionalBlock = marker0 != kNoOptionalBlock && marker1 != kNoOptionalBlock;
    if (layout.hasOptionalBlock) {
        // The optional block carries nothing the player uses: two words and four strings.
        layout.optionalWords[0] = reader.U16();
        layout.optionalWords[1] = reader.U16();
        for (std::string& text : layout.optionalTexts) {
            text = reader.String();
        }
    }

    header.companyName = reader.String();
    if (reader.Failed()) {
        return PackageHeaderStatus::FieldsPastEnd;
    }
    // The override is read before the description is filtered so that it governs it.
    if (options.localize && !header.companyName.empty()) {
        ApplyLanguageOverride(header.companyName, header.saverName);
    }

    header.ownerNotice = reader.String();
    layout.storedNotice = header.ownerNotice;
    // The notice is cut at its first '|'; what follows is not the player's.
    static_cast<void>(SplitAtBar(header.ownerNotice));

    header.webLink = reader.String();
    layout.storedWebLink = header.webLink;
    header.rssDefaultFeeds = SplitAtBar(header.webLink);
    if (header.rssDefaultFeeds) {
        if (!header.rssDefaultFeeds->empty() && header.rssDefaultFeeds->front() == '*') {
            header.rssDefaultFeeds->erase(0, 1);
            header.rssFeedsEditable = 0;
        } else {
            header.rssFeedsEditable = 1;
        }
    }

    header.descriptionText = reader.String();
    if (reader.Failed()) {
        return PackageHeaderStatus::FieldsPastEnd;
    }
    if (options.localize && !header.descriptionText.empty()) {
        const std::string filtered = FilterLanguageLines(header.descriptionText);
        header.descriptionText =
            ExpandTextMacros(filtered, TextMacros{header.companyName, header.saverName});
    }

    header.musicLibrarySize = reader.U32();
    header.dialogPictureSize = reader.U32();
    header.dialogPictureKind = reader.U16();
    header.splashPictureSize = reader.U32();
    header.splashPictureKind = reader.U16();
    header.noSplash = reader.U16();
    header.splashSeconds = reader.U16();
    header.previewPictureSize = reader.U32();
    header.previewPictureKind = reader.U16();
    header.useFixedPreview = reader.U16();
    // A header that ends before its last field is refused whole rather than half used.
    return reader.Failed() ? PackageHeaderStatus::FieldsPastEnd : PackageHeaderStatus::Ok;
}

} // namespace

std::string_view PictureExtension(std::uint16_t kind) {
    switch (kind) {
    case static_cast<std::uint16_t>(PictureKind::Bmp):
        return ".bmp";
    case static_cast<std::uint16_t>(PictureKind::Jpeg):
        return ".jpg";
    case static_cast<std::uint16_t>(PictureKind::Png):
        return ".png";
    default:
        return {};
    }
}

std::string_view DescribePackageHeaderStatus(PackageHeaderStatus status) {
    switch (status) {
    case PackageHeaderStatus::Ok:
        return "the package header is sound";
    case PackageHeaderStatus::CannotOpen:
        return "the file can't be opened";
    case PackageHeaderStatus::NoLength:
        return "there are fewer than 4 bytes at the package offset";
    case PackageHeaderStatus::LengthPastFile:
        return "the compressed header runs past the end of the file";
    case PackageHeaderStatus::HeaderTooShort:
        return "the compressed header is too short to hold its uncompressed size";
    case PackageHeaderStatus::SizeTooLarge:
        return "the header's uncompressed size is implausibly large";
    case PackageHeaderStatus::InflateFailed:
        return "the compressed header does not inflate";
    case PackageHeaderStatus::FieldsPastEnd:
        return "the header's fields run past its inflated bytes";
    }
    return "unknown failure";
}

PackageHeaderStatus ReadPackageHeaderFrom(platform::IReadableFile& file, std::uint64_t offset,
                                          PackageHeader& header,
                                          const PackageHeaderOptions& options) {
    const std::uint64_t fileSize = file.Size();
    std::uint8_t lengthBytes[4] = {};
    if (offset > fileSize || fileSize - offset < 4 ||
        file.ReadAt(offset, lengthBytes, sizeof lengthBytes) != sizeof lengthBytes) {
        return PackageHeaderStatus::NoLength;
    }
    const std::uint32_t length = LoadLE32(lengthBytes);
    // The length is checked against what the file holds before anything is allocated for it.
    if (length > fileSize - offset - 4) {
        return PackageHeaderStatus::LengthPastFile;
    }
    if (length < 4) {
        return PackageHeaderStatus::HeaderTooShort;
    }
    if (length > kMaxInflatedSize) {
        return PackageHeaderStatus::SizeTooLarge;
    }
    Bytes compressed(length);
    if (file.ReadAt(offset + 4, compressed.data(), length) != length) {
        return PackageHeaderStatus::LengthPastFile;
    }
    const std::uint32_t inflatedSize = LoadLE32(compressed.data());
    const ByteView stream = ByteView(compressed).subspan(4);
    if (inflatedSize > kMaxInflatedSize || inflatedSize > kMaxInflateRatio * stream.size()) {
        return PackageHeaderStatus::SizeTooLarge;
    }
    const std::optional<Bytes> inflated = InflateBounded(stream, inflatedSize, 0);
    if (!inflated) {
        return PackageHeaderStatus::InflateFailed;
    }

    // Fields are read only from the bytes the stream actually produced, which may be fewer than
    // the declared size.
    PackageHeader parsed;
    PackageHeaderLayout layout;
    const PackageHeaderStatus status = ParseFields(*inflated, parsed, options, layout);
    if (status != PackageHeaderStatus::Ok) {
        return status;
    }
    parsed.headerBlockSize = length + 4;
    header = std::move(parsed);
    if (options.layout != nullptr) {
        layout.compressedLength = length;
        layout.declaredSize = inflatedSize;
        layout.inflatedSize = static_cast<std::uint32_t>(inflated->size());
        *options.layout = layout;
    }
    return PackageHeaderStatus::Ok;
}

bool ReadPackageHeader() {
    const platform::Services& host = platform::Host();
    const std::unique_ptr<platform::IReadableFile> file =
        host.files->OpenRead(host.module->ModuleFilePath());
    if (!file) {
        return false;
    }
    return ReadPackageHeaderFrom(*file, host.module->PackageOffset(), ThePackageHeader()) ==
           PackageHeaderStatus::Ok;
}

bool ReadPackageHeaderOrReport() {
    if (ReadPackageHeader()) {
        return true;
    }
    platform::Host().shell->MessageBox(kPackageUnreadableMessage, platform::MessageIcon::Error);
    return false;
}

void FreePackageHeader() {
    ThePackageHeader() = PackageHeader{};
}

std::uint64_t DocumentOffset() {
    const PackageHeader& header = ThePackageHeader();
    return platform::Host().module->PackageOffset() + header.headerBlockSize +
           header.musicLibrarySize + header.dialogPictureSize + header.splashPictureSize +
           header.previewPictureSize;
}

} // namespace showsaver
