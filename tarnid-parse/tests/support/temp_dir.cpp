/*
 * Creates a uniquely named directory under the system temporary directory on construction and
 * removes its whole tree on destruction; write places files inside it.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>

namespace tarnid::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnid-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    // Parent directories are made first, so a name containing slashes works.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

}  // namespace tarnid::testing
