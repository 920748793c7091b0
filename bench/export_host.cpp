// The smallest host of the export: links libbwshade.so and calls BMP2BWShade on two paths, with
// none of bmp2bw's checks before and after, so that a timing shows the library alone.
//
// Usage: export_host IN OUT (ASCII paths)
#include <cstdio>
#include <string>

#include "bwshade/bwshade.h"

namespace {

std::wstring Widened(const char* path) {
  std::wstring wide;
  for (const char* c = path; *c != '\0'; ++c) wide.push_back(static_cast<wchar_t>(*c));
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: export_host IN OUT\n");
    return 2;
  }
  return BMP2BWShade(Widened(argv[1]).c_str(), Widened(argv[2]).c_str()) == 999 ? 0 : 1;
}
