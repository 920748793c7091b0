// Storage from the ordinary allocator, or, for large stores on 64-bit Linux, a mapping aligned
// and advised for transparent huge pages.
#include "image/pixel_storage.h"

#include <cstdint>
#include <new>

#include "bmp/size_arithmetic.h"

// AddressSanitizer checks bounds only on its own heap, so instrumented builds keep every store
// there; 32-bit address space is too scarce to round stores up to huge pages.
#if defined(__linux__) && UINTPTR_MAX > UINT32_MAX && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE)
#define BWSHADE_HUGE_PAGE_STORAGE 1
#endif
#endif

namespace bwshade {
namespace {

#if defined(BWSHADE_HUGE_PAGE_STORAGE)

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the rounding to whole huge pages would waste more than it saves.
constexpr std::size_t kMappedFromBytes = 4 * kHugePage;

// Bytes mapped for a store, or 0 for a store taken from the ordinary allocator.
std::size_t MappedBytes(std::size_t bytes) {
  if (bytes < kMappedFromBytes || bytes > SIZE_MAX - kHugePage * 2) return 0;
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* MapAnonymous(std::size_t bytes) {
  void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return address == MAP_FAILED ? nullptr : address;
}

// Maps one huge page more than needed and trims both ends so that the store starts on a huge page
// boundary; without room for that, an unaligned mapping of the exact size still gets most pages.
void* MapHugePageAligned(std::size_t bytes) {
  auto* padded = static_cast<std::uint8_t*>(MapAnonymous(bytes + kHugePage));
  if (padded == nullptr) return MapAnonymous(bytes);
  const auto address = reinterpret_cast<std::uintptr_t>(padded);
  const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
  if (head > 0) munmap(padded, head);
  munmap(padded + head + bytes, kHugePage - head);
  return padded + head;
}

void* MapStorage(std::size_t bytes) {
  void* storage = MapHugePageAligned(bytes);
  if (storage == nullptr) return nullptr;
  // Only advice: where the kernel offers no huge pages the store works with ordinary ones.
  madvise(storage, bytes, MADV_HUGEPAGE);
  return storage;
}

void UnmapStorage(void* storage, std::size_t bytes) { munmap(storage, bytes); }

#else

constexpr std::size_t MappedBytes(std::size_t) { return 0; }
void* MapStorage(std::size_t) { return nullptr; }
void UnmapStorage(void*, std::size_t) {}

#endif

}  // namespace

void* AllocateLargeStorage(std::size_t bytes) {
  const std::size_t mapped = MappedBytes(bytes);
  return mapped > 0 ? MapStorage(mapped) : ::operator new(bytes, std::nothrow);
}

void ReleaseLargeStorage(void* storage, std::size_t bytes) {
  if (storage == nullptr) return;
  const std::size_t mapped = MappedBytes(bytes);
  if (mapped > 0) {
    UnmapStorage(storage, mapped);
  } else {
    ::operator delete(storage);
  }
}

// Pixels need no construction: Pixel is a plain record of four bytes.
Pixel* AllocatePixelStorage(std::size_t pixelCount) {
  std::size_t bytes = 0;
  if (!MultiplySizes(pixelCount, sizeof(Pixel), bytes)) return nullptr;
  return static_cast<Pixel*>(AllocateLargeStorage(bytes));
}

void ReleasePixelStorage(Pixel* storage, std::size_t pixelCount) {
  std::size_t bytes = 0;
  MultiplySizes(pixelCount, sizeof(Pixel), bytes);
  ReleaseLargeStorage(storage, bytes);
}

}  // namespace bwshade
