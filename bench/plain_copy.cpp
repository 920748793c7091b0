// Copies a file through user space in 1 MiB blocks, one fread and one fwrite each: what any
// converter that reads and writes every byte costs at the least (cp copies inside the kernel,
// which no converter can).
//
// Usage: plain_copy IN OUT
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_copy IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = in != nullptr ? std::fopen(argv[2], "wb") : nullptr;
  if (out == nullptr) return 2;
  std::vector<unsigned char> block(std::size_t{1} << 20);
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), in);
    if (count == 0) break;
    if (std::fwrite(block.data(), 1, count, out) != count) return 1;
  }
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  return std::fclose(out) == 0 && !readFailed ? 0 : 1;
}
