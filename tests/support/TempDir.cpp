/*
 * Claims a new folder on construction and deletes the whole tree on destruction.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace salto::test {

TempDir::TempDir(const std::string& prefix) {
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so one is never shared; the
    // next attempt draws another random number.
    if (std::filesystem::create_directory(candidate, ec)) {
      _path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

std::filesystem::path TempDir::Write(const std::string& relativePath, const std::string& content) const {
  const auto path = _path / relativePath;
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line endings exactly as given.
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

}  // namespace salto::test
