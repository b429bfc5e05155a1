/*
 * Creates a folder with a unique name using mkdtemp, which replaces the six X's in place, and
 * deletes it recursively when the object is destroyed.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace showsaver::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "showsaver-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

} // namespace showsaver::testing
