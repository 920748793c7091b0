// Finding the nearest colour-table entry for indexed saves: exactly the plain scan's answers
// (squared distance of blue, green and red, the lowest index among equals), much faster.
#ifndef BWSHADE_BMP_NEAREST_COLOUR_SEARCH_H
#define BWSHADE_BMP_NEAREST_COLOUR_SEARCH_H

#include <cstdint>

#include "bwshade/pixel.h"

namespace bwshade {

// The plain scan over count entries of table (0 to 256); 0 when count is 0.
std::uint8_t ScanNearestEntry(const Pixel* table, int count, const Pixel& colour);

// The calling thread's own search state: every thread has its own, so const images can be
// encoded from several threads at once.
class NearestColourSearch {
 public:
  // The search of the calling thread, prepared for table (rebuilt only when the table changed).
  static NearestColourSearch& ForTable(const Pixel* table, int count);
  std::uint8_t Find(const Pixel& colour);
  // Find for each of count colours, into indices: one call for a row.
  void FindEach(const Pixel* colours, int count, std::uint8_t* indices);

  struct State;

 private:
  NearestColourSearch() = default;
  const Pixel* table = nullptr;
  int count = 0;
  State* state = nullptr;  // null without memory for it: Find scans the table
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_NEAREST_COLOUR_SEARCH_H
