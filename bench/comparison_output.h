// What the comparison programs share with each other: the brightness decision, written out as
// the library's contract states it, and the headers of the 24-bit file the library's export writes.
#ifndef BWSHADE_BENCH_COMPARISON_OUTPUT_H
#define BWSHADE_BENCH_COMPARISON_OUTPUT_H

#include <cstdint>
#include <cstdio>

namespace comparison {

constexpr std::int32_t kDefaultResolution = 3780;

inline void PutLittle(std::uint8_t* bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// (0.3 red + 0.6 green) + 0.1 blue, one rounded double operation per step, truncated.
inline bool IsBright(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double a = red * 0.3;
  const double b = green * 0.6;
  const double s = a + b;
  const double c = blue * 0.1;
  return static_cast<int>(s + c) > 127;
}

inline std::size_t RowLength24(int width) {
  return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

// Both headers of a 24-bit bottom-up file, an unset (0) resolution written as 3780.
inline bool WriteHeaders24(std::FILE* out, int width, int height, std::int32_t xResolution,
                           std::int32_t yResolution) {
  const auto pixelBytes =
      static_cast<std::uint32_t>(RowLength24(width) * static_cast<std::size_t>(height));
  std::uint8_t head[54] = {'B', 'M'};
  PutLittle(head + 2, 54 + pixelBytes, 4);
  PutLittle(head + 10, 54, 4);
  PutLittle(head + 14, 40, 4);
  PutLittle(head + 18, static_cast<std::uint32_t>(width), 4);
  PutLittle(head + 22, static_cast<std::uint32_t>(height), 4);
  PutLittle(head + 26, 1, 2);
  PutLittle(head + 28, 24, 2);
  PutLittle(head + 34, pixelBytes, 4);
  PutLittle(head + 38, static_cast<std::uint32_t>(xResolution ? xResolution : kDefaultResolution),
            4);
  PutLittle(head + 42, static_cast<std::uint32_t>(yResolution ? yResolution : kDefaultResolution),
            4);
  return std::fwrite(head, 1, sizeof head, out) == sizeof head;
}

}  // namespace comparison

#endif  // BWSHADE_BENCH_COMPARISON_OUTPUT_H
