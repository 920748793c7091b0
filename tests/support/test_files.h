// Files for tests: a fresh scratch directory per test and whole-file reads and writes.
#ifndef BWSHADE_TESTS_SUPPORT_TEST_FILES_H
#define BWSHADE_TESTS_SUPPORT_TEST_FILES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bwshade::test {

using Bytes = std::vector<std::uint8_t>;

// A directory of its own, removed with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path; }
  // The path of name inside the directory (the file need not exist).
  std::string File(const std::string& name) const;
  // Writes bytes to name inside the directory and returns its path.
  std::string Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string path;
};

// The whole content of a file; empty when it cannot be read.
Bytes ReadFileBytes(const std::filesystem::path& path);
bool FileExists(const std::string& path);
// A file shipped in tests/data.
std::string DataFile(const std::string& relativePath);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_TEST_FILES_H
