#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.

#include <filesystem>
#include <string>

namespace salto::test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "salto-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  /// Writes a text file below the folder (creating sub-folders) and returns its path.
  std::filesystem::path Write(const std::string& relativePath, const std::string& content) const;

 private:
  std::filesystem::path _path;
};

}  // namespace salto::test
