// On POSIX systems wchar_t holds UTF-32 and file names are UTF-8 bytes; the conversion is done
// here rather than through the C library so that the process locale plays no part.
#include <cstdint>
#include <cwchar>
#include <new>

#include "bmp/size_arithmetic.h"
#include "export/path_conversion.h"

namespace bwshade {
namespace {

constexpr std::size_t kMaxUtf8BytesPerCharacter = 4;

bool IsScalarValue(std::uint32_t code) {
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Appends the UTF-8 form of a scalar value and returns the position after it.
char* AppendUtf8(std::uint32_t code, char* out) {
  auto put = [&out](std::uint32_t byte) { *out++ = static_cast<char>(byte); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6);
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12);
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18);
    put(0x80 | (code >> 12 & 0x3F));
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

std::unique_ptr<char[]> ToNarrowPath(const wchar_t* path) {
  if (path == nullptr) return nullptr;
  const std::size_t length = std::wcslen(path);
  std::size_t capacity = 0;
  if (!MultiplySizes(length, kMaxUtf8BytesPerCharacter, capacity) || capacity == SIZE_MAX) {
    return nullptr;
  }
  std::unique_ptr<char[]> narrow(new (std::nothrow) char[capacity + 1]);
  if (narrow == nullptr) return nullptr;
  char* out = narrow.get();
  for (std::size_t i = 0; i < length; ++i) {
    const auto code = static_cast<std::uint32_t>(path[i]);
    if (!IsScalarValue(code)) {
      narrow[0] = '\0';
      return narrow;
    }
    out = AppendUtf8(code, out);
  }
  *out = '\0';
  return narrow;
}

}  // namespace bwshade
