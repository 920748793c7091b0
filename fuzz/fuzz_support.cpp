/*
 * Gives fuzz targets a file on disk for code that takes paths, a way to stop on a broken property,
 * and a size test that needs only the headers. Write ends in Fail on an error, so no target runs
 * on a half-written file.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bwshade/bmp_format.h"

namespace bwshade::fuzz {
namespace {

std::filesystem::path ScratchDirectory() {
  std::error_code error;
  // With an error_code, a missing directory gives false instead of an exception.
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

ScratchFile::ScratchFile(const std::string& purpose)
    : path((ScratchDirectory() /
            ("bwshade-fuzz-" + std::to_string(getpid()) + "-" + purpose + ".bmp"))
               .string()) {}

ScratchFile::~ScratchFile() { std::remove(path.c_str()); }

void ScratchFile::Write(const std::uint8_t* data, std::size_t size) const {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("the scratch file can be created");
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose runs first, so a short write still closes the file and a failed flush is caught.
  if (std::fclose(file) != 0 || !written) Fail("the scratch file can be written");
}

void Fail(const char* property) {
  std::fprintf(stderr, "bwshade fuzz: violated: %s\n", property);
  std::abort();
}

bool AnnouncesLargeImage(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels) {
  if (InspectBmpMemory(data, size) != HeaderVerdict::kAccepted) return false;
  const InfoHeader header = ReadInfoHeader(data, size);
  // Widened before multiplying, as 65536 x 65536 overflows 32 bits; exactly maxPixels is not
  // large.
  return std::int64_t{header.biWidth} * header.biHeight > maxPixels;
}

}  // namespace bwshade::fuzz
