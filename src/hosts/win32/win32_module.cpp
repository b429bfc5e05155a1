#include "core/package/package_slot.h"
#include "hosts/win32/win32_services.h"
#include "hosts/win32/windows_api.h"

namespace showsaver::win32 {

namespace {

// The package slot: the marker the build's padding step looks for, then the padded size of the
// executable, written by that step after linking. The layout is kPackageSlotMarker followed by
// a 64-bit little-endian value.
struct PackageSlotBytes {
    std::array<std::uint8_t, kPackageSlotMarker.size()> marker;
    std::uint8_t value[8];
};
static_assert(sizeof(PackageSlotBytes) == kPackageSlotSize);

} // namespace

} // namespace showsaver::win32

// Volatile, so that the compiler reads the bytes the padding step wrote rather than the zero the
// program was linked with. The extern name keeps it out of any identical-data folding.
extern "C" {
extern volatile const showsaver::win32::PackageSlotBytes g_showsaverPackageSlot;
volatile const showsaver::win32::PackageSlotBytes g_showsaverPackageSlot = {
    showsaver::kPackageSlotMarker, {0, 0, 0, 0, 0, 0, 0, 0}};
}

namespace showsaver::win32 {

std::string Win32Module::ModuleFilePath() const {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return std::string(path, length);
}

std::uint64_t Win32Module::PackageOffset() const {
    std::uint64_t offset = 0;
    for (int i = 7; i >= 0; --i) {
        offset = (offset << 8) | g_showsaverPackageSlot.value[i];
    }
    return offset;
}

std::optional<Bytes> Win32Module::FindResource(std::string_view type, std::string_view name) const {
    const std::string typeText(type);
    const std::string nameText(name);
    const HRSRC found = FindResourceA(nullptr, nameText.c_str(), typeText.c_str());
    if (found == nullptr) {
        return std::nullopt;
    }
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const DWORD size = SizeofResource(nullptr, found);
    const auto* bytes =
        loaded != nullptr ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return Bytes(bytes, bytes + size);
}

} // namespace showsaver::win32
