#include "tools/held_bytes.h"

#include <cerrno>

#include "tools/platform.h"

namespace bmp2bw {
namespace {

constexpr std::size_t kHeldInMemory = std::size_t{4} << 20;
constexpr std::size_t kCopyBlock = std::size_t{1} << 16;

}  // namespace

HeldBytes::~HeldBytes() {
  if (spill != nullptr) std::fclose(spill);
}

bool HeldBytes::Write(const void* bytes, std::size_t count) {
  if (spill == nullptr && count <= kHeldInMemory - memory.size()) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    memory.insert(memory.end(), first, first + count);
    return true;
  }
  return Spill(bytes, count);
}

bool HeldBytes::Spill(const void* bytes, std::size_t count) {
  if (spill == nullptr) spill = CreateScratchFile(error);
  if (spill == nullptr) return false;
  if (std::fwrite(bytes, 1, count, spill) != count) {
    error = errno;
    return false;
  }
  return true;
}

bool HeldBytes::SendTo(std::FILE* stream) {
  bwshade::FileSink out(stream);
  bool sent = out.Write(memory.data(), memory.size());
  if (sent && spill != nullptr) {
    sent = std::fflush(spill) == 0 && std::fseek(spill, 0, SEEK_SET) == 0;
    std::vector<std::uint8_t> block(kCopyBlock);
    for (std::size_t got = 0;
         sent && (got = std::fread(block.data(), 1, block.size(), spill)) > 0;) {
      sent = out.Write(block.data(), got);
    }
    sent = sent && std::ferror(spill) == 0;
  }
  if (sent && std::fflush(stream) == 0) return true;
  error = out.Error() != 0 ? out.Error() : (errno != 0 ? errno : EIO);
  return false;
}

}  // namespace bmp2bw
