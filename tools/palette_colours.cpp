/*
 * Turns a palette given as text into a table of pixels. A word made only of hex digits and commas
 * is parsed as a list; any other is opened as a file, read whole into memory and parsed line by
 * line. Both parsers empty the table first, append colours in the order met, stop at the first
 * fault and end in the same count check. Failures pass through two helpers that clear the table,
 * so a half-read palette never reaches the caller. DepthHolding stands apart and works from a
 * count alone.
 */
#include "tools/palette_colours.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <utility>

namespace bmp2bw {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepts. Setting bit 0x20 turns a capital into its small
// letter, so 'B' and 'b' both give 11.
int HexValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Six hex digits at text[at]: the colour.
bwshade::Pixel HexColour(const std::string& text, std::size_t at) {
  const auto level = [&text, at](std::size_t k) {
    return static_cast<std::uint8_t>(HexValue(text[at + k]) * 16 + HexValue(text[at + k + 1]));
  };
  // The pairs go in last to first, as blue, green, red: "FF8000" becomes {0x00, 0x80, 0xFF, 0}.
  // Nothing is bounds-checked here, so callers test the text with IsHexColourLine first.
  return bwshade::Pixel{level(4), level(2), level(0), 0};
}

// #RRGGBB or RRGGBB, alone or followed by a blank.
bool IsHexColourLine(const std::string& line, std::size_t& digitsAt) {
  digitsAt = !line.empty() && line[0] == '#' ? 1 : 0;
  if (line.size() < digitsAt + 6) return false;
  for (std::size_t k = 0; k < 6; ++k) {
    if (!IsHexDigit(line[digitsAt + k])) return false;
  }
  // The size test comes first, so the seventh character is read only when there is one.
  return line.size() == digitsAt + 6 || IsBlank(line[digitsAt + 6]);
}

bool IsBlankLine(const std::string& line) {
  for (const char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// Three decimal levels 0 to 255, then nothing or a blank and a name.
bool ReadGimpColour(const std::string& line, bwshade::Pixel& colour) {
  std::size_t at = 0;
  int levels[3];
  for (int& level : levels) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    level = 0;
    // At most three digits are taken per level, so the value stays within 999 and cannot overflow
    // before the test against 255.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 3) {
      level = level * 10 + (line[at++] - '0');
    }
    if (at == start || level > 255) return false;
  }
  if (at < line.size() && !IsBlank(line[at])) return false;
  colour =
      bwshade::Pixel{static_cast<std::uint8_t>(levels[2]), static_cast<std::uint8_t>(levels[1]),
                     static_cast<std::uint8_t>(levels[0]), 0};
  return true;
}

bool StartsWith(const std::string& line, const char* prefix) {
  // compare clips to the line's length, so a line shorter than the prefix is simply unequal.
  return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool CountFits(std::vector<bwshade::Pixel>& colours, std::string& complaint) {
  const auto count = colours.size();
  if (count >= kFewestPaletteColours && count <= kMostPaletteColours) return true;
  complaint = std::to_string(count) + " colours, where a palette holds 2 to 256";
  colours.clear();
  return false;
}

// Returns false in every case, so a parser can report and leave in one statement.
bool Refuse(std::vector<bwshade::Pixel>& colours, std::string& complaint, std::string why) {
  colours.clear();
  complaint = std::move(why);
  return false;
}

}  // namespace

// Without a comma the word is a file name, even if it is all hex digits like "c0ffee".
bool IsPaletteList(const std::string& given) {
  bool comma = false;
  for (const char c : given) {
    if (c == ',') {
      comma = true;
    } else if (!IsHexDigit(c)) {
      return false;
    }
  }
  return comma;
}

bool ParsePaletteList(const std::string& list, std::vector<bwshade::Pixel>& colours,
                      std::string& complaint) {
  colours.clear();
  std::size_t start = 0;
  for (int number = 1;; ++number) {
    // With no comma left, find gives npos and min turns it into the list's end.
    const std::size_t end = std::min(list.find(',', start), list.size());
    std::size_t digitsAt = 0;
    const std::string item = list.substr(start, end - start);
    // Exactly six characters leaves no room for a '#' or a name, so the digits start at 0. A
    // trailing comma leaves an empty last item, which is refused here.
    if (item.size() != 6 || !IsHexColourLine(item, digitsAt)) {
      return Refuse(colours, complaint,
                    "colour " + std::to_string(number) + ": \"" + item + "\" is not RRGGBB");
    }
    colours.push_back(HexColour(item, 0));
    if (end == list.size()) break;
    start = end + 1;
  }
  return CountFits(colours, complaint);
}

bool ParsePaletteText(const std::string& text, std::vector<bwshade::Pixel>& colours,
                      std::string& complaint) {
  colours.clear();
  std::istringstream lines(text);
  std::string line;
  bool gimp = false;
  // The number rises on skipped lines too, so a complaint gives the line's place in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line == "GIMP Palette") {
      gimp = true;
      continue;
    }
    if (IsBlankLine(line)) continue;
    std::size_t digitsAt = 0;
    bwshade::Pixel colour{};
    if (gimp) {
      if (line[0] == '#' || StartsWith(line, "Name:") || StartsWith(line, "Columns:")) continue;
      if (ReadGimpColour(line, colour)) {
        colours.push_back(colour);
        continue;
      }
    } else if (IsHexColourLine(line, digitsAt)) {
      colours.push_back(HexColour(line, digitsAt));
      continue;
    } else if (line[0] == '#') {
      // Reached only after the colour test failed: "#FFFFFF" is a colour, "#FFF" a comment.
      continue;
    }
    return Refuse(colours, complaint,
                  "line " + std::to_string(number) + ": \"" + line + "\" is not a colour");
  }
  return CountFits(colours, complaint);
}

bool ReadPaletteColours(const std::string& given, std::vector<bwshade::Pixel>& colours,
                        std::string& complaint) {
  if (IsPaletteList(given)) return ParsePaletteList(given, colours, complaint);
  std::ifstream file(given, std::ios::binary);
  std::ostringstream text;
  if (!file) return Refuse(colours, complaint, "cannot read the palette file " + given);
  // An empty file stops the copy at once; its count of colours is the complaint.
  text << file.rdbuf();
  if (file.bad()) return Refuse(colours, complaint, "cannot read the palette file " + given);
  return ParsePaletteText(text.str(), colours, complaint);
}

int DepthHolding(int count) {
  for (const int depth : {1, 2, 4}) {
    // Five colours exceed 2 and 4 but fit 16, giving 4 bits; 17 fall through to 8.
    if (count <= 1 << depth) return depth;
  }
  return 8;
}

}  // namespace bmp2bw
