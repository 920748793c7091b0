/*
 * Gives tests a directory of their own to write into, reads whole files back as bytes, and finds
 * shipped data below a directory fixed at build time.
 */
#include "support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace bwshade::test {

ScratchDirectory::ScratchDirectory() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the directory already exists, so a name in use is drawn
  // again; other failures throw.
  do {
    path = (base / ("bwshade-test-" + std::to_string(random()))).string();
  } while (!std::filesystem::create_directory(path));
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overload reports a failed removal here instead of throwing, which a destructor
  // must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string ScratchDirectory::File(const std::string& name) const { return path + "/" + name; }

std::string ScratchDirectory::Write(const std::string& name, const Bytes& bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return file;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string DataFile(const std::string& relativePath) {
  return std::string(BWSHADE_TEST_DATA_DIR) + "/" + relativePath;
}

}  // namespace bwshade::test
