#include "tools/held_bytes.h"

#include <algorithm>
#include <cerrno>

#include "tools/platform.h"

namespace bmp2bw {
namespace {

constexpr std::size_t kHeldInMemory = std::size_t{4} << 20;
constexpr std::size_t kCopyBlock = std::size_t{1} << 16;

}  // namespace

HeldBytes::~HeldBytes() {
  spillSink.reset();
  if (spill != nullptr) std::fclose(spill);
}

int HeldBytes::Error() const {
  if (error != 0 || spillSink == nullptr) return error;
  return spillSink->Error();
}

bool HeldBytes::Write(const void* bytes, std::size_t count) {
  if (!WriteHere(bytes, count)) return false;
  position += count;
  extent = std::max(extent, position);
  return true;
}

bool HeldBytes::WriteHere(const void* bytes, std::size_t count) {
  if (spill == nullptr && count <= kHeldInMemory - memory.size()) {
    // Room for all at once: growing by doubling would copy, two blocks alive at the peak.
    if (memory.capacity() == 0) memory.reserve(kHeldInMemory);
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    memory.insert(memory.end(), first, first + count);
    return true;
  }
  return OpenSpill() && spillSink->Write(bytes, count);
}

bool HeldBytes::OpenSpill() {
  if (spill != nullptr) return true;
  spill = CreateScratchFile(error);
  if (spill == nullptr) return false;
  spillSink = std::make_unique<bwshade::FileSink>(spill);
  // Past the bytes in memory, which are sent first.
  return spillSink->Seek(memory.size());
}

bool HeldBytes::MoveMemoryToSpill() {
  if (memoryInSpill) return true;
  if (!OpenSpill() || !spillSink->Seek(0) || !WriteMemory(*spillSink)) return false;
  memory.clear();
  memory.shrink_to_fit();
  memoryInSpill = true;
  return true;
}

// No write at all when nothing is held: an empty vector's data may be null, which fwrite must
// not get.
bool HeldBytes::WriteMemory(bwshade::ByteSink& sink) const {
  return memory.empty() || sink.Write(memory.data(), memory.size());
}

bool HeldBytes::Seek(std::uint64_t offset) {
  if (!MoveMemoryToSpill() || !spillSink->Seek(offset)) return false;
  position = offset;
  return true;
}

bool HeldBytes::SendSpill(bwshade::FileSink& out) {
  // From where the memory's bytes end; the writes left the position elsewhere.
  if (std::fflush(spill) != 0 || !spillSink->Seek(memoryInSpill ? 0 : memory.size())) return false;
  std::vector<std::uint8_t> block(kCopyBlock);
  for (std::size_t got = 0; (got = std::fread(block.data(), 1, block.size(), spill)) > 0;) {
    if (!out.Write(block.data(), got)) return false;
  }
  return std::ferror(spill) == 0;
}

bool HeldBytes::SendTo(std::FILE* stream) {
  bwshade::FileSink out(stream);
  const bool sent = WriteMemory(out) && (spill == nullptr || SendSpill(out));
  if (sent && std::fflush(stream) == 0) return true;
  error = out.Error() != 0 ? out.Error() : (errno != 0 ? errno : EIO);
  return false;
}

}  // namespace bmp2bw
