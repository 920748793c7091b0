// Shared by the fuzz targets: per-process scratch files (the export reads and writes paths, not
// memory), the failure report, and the guard that keeps runs fast.
#ifndef BWSHADE_FUZZ_FUZZ_SUPPORT_H
#define BWSHADE_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace bwshade::fuzz {

// A file named for this process and purpose, in /dev/shm when it exists (no disk traffic),
// otherwise in the temporary directory. Removed when the object goes.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& purpose);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const { return path; }
  // Replaces the file's content; aborts when it cannot, since every later result would be noise.
  void Write(const std::uint8_t* data, std::size_t size) const;

 private:
  std::string path;
};

// Aborts with a message naming the broken property; libFuzzer then keeps the input.
[[noreturn]] void Fail(const char* property);

// True when the bytes have headers the load accepts and announce more than maxPixels pixels.
// Such images are legal but make a run take seconds; the resource-limit tests cover them.
bool AnnouncesLargeImage(const std::uint8_t* data, std::size_t size, std::int64_t maxPixels);

}  // namespace bwshade::fuzz

#endif  // BWSHADE_FUZZ_FUZZ_SUPPORT_H
