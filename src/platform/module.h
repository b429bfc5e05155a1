#pragma once

#include "core/base/bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace showsaver::platform {

// The running player's own file and what is built into it.
class IModule {
public:
    virtual ~IModule() = default;
    // Full path of the file that holds the package (the player executable, or a package file).
    [[nodiscard]] virtual std::string ModuleFilePath() const = 0;
    // Byte offset of the package inside that file.
    [[nodiscard]] virtual std::uint64_t PackageOffset() const = 0;
    // Bytes of a resource built into the program, by type ("JPEG", "PNG") and name.
    [[nodiscard]] virtual std::optional<Bytes> FindResource(std::string_view type,
                                                            std::string_view name) const = 0;
};

} // namespace showsaver::platform
