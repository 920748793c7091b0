// bmp2bw's --palette COLOURS: a list of colours or a palette file, read into the table a panel
// expects, index i the i-th colour.
#ifndef BWSHADE_TOOLS_PALETTE_COLOURS_H
#define BWSHADE_TOOLS_PALETTE_COLOURS_H

#include <string>
#include <vector>

#include "bwshade/pixel.h"

namespace bmp2bw {

constexpr int kFewestPaletteColours = 2;
constexpr int kMostPaletteColours = 256;

// Whether given is a list: only hex digits and commas, at least one comma.
bool IsPaletteList(const std::string& given);

// A list: RRGGBB colours separated by commas. A file's text: a line that is #RRGGBB or RRGGBB,
// alone or followed by blanks and a name, is a colour; any other line beginning with # is a
// comment; blank lines are skipped (a carriage return before a line's end is ignored). A text
// whose first line is "GIMP Palette" is a GIMP palette: lines of three decimal levels 0 to 255
// and an optional name, with "Name:" and "Columns:" lines, comments and blank lines skipped.
// Either way 2 to 256 colours (alpha 0). On failure colours is empty and complaint names the
// colour or line at fault ("colour 3: ...", "line 5: ...") or the count.
bool ParsePaletteList(const std::string& list, std::vector<bwshade::Pixel>& colours,
                      std::string& complaint);
bool ParsePaletteText(const std::string& text, std::vector<bwshade::Pixel>& colours,
                      std::string& complaint);

// The list, or the file at the path given names read as ParsePaletteText reads its text.
bool ReadPaletteColours(const std::string& given, std::vector<bwshade::Pixel>& colours,
                        std::string& complaint);

// The smallest of 1, 2, 4 and 8 bits whose table holds count colours (count 1 to 256).
int DepthHolding(int count);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PALETTE_COLOURS_H
