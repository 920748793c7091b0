#include "tools/messages.h"

#include <cstddef>

namespace bmp2bw {
namespace {

struct Entry {
  Message message;
  const char* text;
};

// Progress redraws one line of a terminal, which is cleared before any other line is shown.
constexpr Entry kMessages[] = {
    {Message::kUsage,
     "Usage: bmp2bw [OPTION]... INPUT.bmp OUTPUT.bmp\n"
     "       bmp2bw [OPTION]... -o DIRECTORY INPUT.bmp...\n"
     "\n"
     "Turns BMP pictures into black-and-white shade pictures: every pixel brighter than\n"
     "mid-grey becomes white, the last column and row are kept as they are, and the result is\n"
     "written as a 24-bit BMP. With -o, each input is written into DIRECTORY under its own file\n"
     "name. '-' as INPUT reads standard input, as OUTPUT writes standard output.\n"
     "\n"
     "Reads BMP files of 1, 2, 4, 8, 16, 24 and 32 bits per pixel: uncompressed, RLE8, RLE4\n"
     "and OS/2 RLE24, bottom-up or top-down rows, bit fields at 16 and 32 bits (alpha bit\n"
     "fields too), behind Windows headers of 40 to 124 bytes or OS/2 1.x and 2.x headers.\n"
     "Embedded JPEG and PNG, Huffman compression and other bit counts are refused with the\n"
     "reason.\n"
     "\n"
     "An output file is replaced only by a complete picture: on any failure it keeps what it\n"
     "held. An input whose pixel data ends early is an error unless --keep-partial is given.\n"
     "\n"
     "Options:\n"
     "  -o, --output-dir DIRECTORY  write the results into DIRECTORY\n"
     "  -j, --jobs N                convert N files at a time (default: one per processor)\n"
     "      --in-place              with -o, allow outputs that replace their own inputs\n"
     "      --skip-existing         leave outputs that already exist as they are\n"
     "      --keep-partial          convert a cut-short input, the missing rows white\n"
     "  -q, --quiet                 no progress and no summary on a terminal\n"
     "  -h, --help                  show this help and exit\n"
     "      --version               show the version and exit\n"},
    {Message::kVersion, "bmp2bw %s\n"},
    {Message::kTryHelp, "Try 'bmp2bw --help' for more information.\n"},
    {Message::kUnknownOption, "bmp2bw: unknown option %s\n"},
    {Message::kOptionNeedsDirectory, "bmp2bw: option %s needs a directory\n"},
    {Message::kOptionNeedsJobCount, "bmp2bw: option %s needs a number of jobs\n"},
    {Message::kBadJobCount, "bmp2bw: %s is not a number of jobs from 1 to %s\n"},
    {Message::kExpectedTwoFiles, "bmp2bw: expected an input and an output file\n"},
    {Message::kNoInputs, "bmp2bw: no input files given\n"},
    {Message::kOutputDirectoryMissing, "bmp2bw: %s: not a directory (%s)\n"},
    {Message::kOutputDirectoryIsFile, "bmp2bw: %s: not a directory\n"},
    {Message::kSameFileName, "bmp2bw: %s: has the same file name as an earlier input; skipped\n"},
    {Message::kStandardInputInBatch,
     "bmp2bw: -: standard input has no file name to write into a directory\n"},
    {Message::kCannotOpenInput, "bmp2bw: %s: cannot be opened: %s\n"},
    {Message::kInputIsDirectory, "bmp2bw: %s: is a directory\n"},
    {Message::kCannotReadInput, "bmp2bw: %s: cannot be read: %s\n"},
    {Message::kCannotLoad, "bmp2bw: %s: %s\n"},
    {Message::kCutShort,
     "bmp2bw: %s: %s; nothing written (--keep-partial converts what is there)\n"},
    {Message::kCutShortKept, "bmp2bw: %s: %s; converted what is there, the missing rows white\n"},
    {Message::kCannotWriteOutput, "bmp2bw: %s: could not be written: %s\n"},
    {Message::kOutputIsTerminal,
     "bmp2bw: -: standard output is a terminal; redirect it to a file or a pipe\n"},
    {Message::kWouldReplaceInput, "bmp2bw: %s: would replace the input %s; --in-place allows it\n"},
    {Message::kProgress, "\rbmp2bw: %s of %s files, %s files/s\033[K"},
    {Message::kClearProgress, "\r\033[K"},
    {Message::kSummary, "bmp2bw: %s converted, %s failed\n"},
    {Message::kSummaryWithSkipped, "bmp2bw: %s converted, %s already there, %s failed\n"},
};

const char* TextOf(Message message) {
  for (const Entry& entry : kMessages) {
    if (entry.message == message) return entry.text;
  }
  return "";
}

}  // namespace

std::string Format(Message message, std::initializer_list<std::string> fields) {
  std::string line;
  auto field = fields.begin();
  for (const char* c = TextOf(message); *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 's' && field != fields.end()) {
      line += *field++;
      ++c;
    } else {
      line += *c;
    }
  }
  return line;
}

}  // namespace bmp2bw
