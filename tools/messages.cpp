/*
 * Builds the text of each message by looking up its template in a table and filling the markers
 * with the caller's fields. Format walks the template from TextOf and passes each field through
 * Shown, which returns it unchanged or, when some byte of it cannot be shown, hands the whole
 * field to ShellQuoted. Both of these step through a field with PrintableLength, so they agree on
 * what is printable, and Escaped spells out the bytes that must not appear raw. The table is
 * constant and the functions keep no state between calls; nothing here prints, the finished string
 * goes back to the caller.
 */
#include "tools/messages.h"

#include <cstddef>
#include <cstdio>

namespace bmp2bw {
namespace {

// Ties a message to its template. The template is plain text in which only %s has a meaning, so
// other percent signs need no doubling. Templates are trusted to hold line breaks and terminal
// control sequences, as the progress line does; only the fields put into them are checked.
struct Entry {
  // The key TextOf searches for. Entries are found by this value and not by position, so the table
  // may list them in another order than the enum does.
  Message message;
  // Points at a string literal, which lives as long as the program, so nothing has to own or free
  // it. The number and order of its %s markers is a contract with the callers of Format: changing
  // them here means changing the fields passed there.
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
     "written as a 24-bit BMP (or as the output choices below ask). With -o, each input is\n"
     "written into DIRECTORY under its own file name. '-' as INPUT reads standard input, as\n"
     "OUTPUT writes standard output.\n"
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
     "      --max-pixels N          refuse pictures of more than N pixels, read or fitted,\n"
     "                              before reading their rows (default and most: 268435456,\n"
     "                              2^28)\n"
     "      --in-place              with -o, allow outputs that replace their own inputs\n"
     "      --skip-existing         leave outputs that already exist as they are\n"
     "      --keep-partial          convert a cut-short input, the missing rows white\n"
     "  -q, --quiet                 no progress and no summary on a terminal\n"
     "  -h, --help                  show this help and exit\n"
     "      --version               show the version and exit\n"
     "\n"
     "Output choices (by default the shaded picture at 24 bits, the input's size), applied in\n"
     "this order: load, rotation, fit, shade, tone, depth and dither, save:\n"
     "      --depth N               write N bits per pixel: 1, 2, 4, 8, 16, 24 or 32; at 1, 4\n"
     "                              and 8 bits with the standard colour table, at 2 bits\n"
     "                              with the four greys 0, 85, 170 and 255\n"
     "      --grey                  at 1, 4 and 8 bits, an even grey ramp as the table\n"
     "      --palette COLOURS       the table's colours, in the panel's order: a list\n"
     "                              (000000,ffffff,ff0000) or a file of RRGGBB lines or a\n"
     "                              GIMP palette; 2 to 256 colours, at the least depth of\n"
     "                              1, 2, 4 and 8 that holds them unless --depth asks more\n"
     "      --dither METHOD         into a table: none (nearest colour; on grey tables the\n"
     "                              nearest grey to the luma), fs (Floyd-Steinberg, the\n"
     "                              default), atkinson, jarvis, stucki, burkes, sierra,\n"
     "                              sierra2, sierra-lite, bayer (8 x 8) or blue-noise; on\n"
     "                              grey tables each pixel's luma is dithered\n"
     "      --gamma G               brighten (G above 1) or darken each channel as\n"
     "                              255 (v / 255)^(1 / G), G from 0.1 to 10, at every depth\n"
     "      --linear                into a table: diffuse errors and choose colours in\n"
     "                              linear light\n"
     "      --rotate DEGREES        turn the picture clockwise by 90, 180 or 270 degrees,\n"
     "                              before the fit\n"
     "      --fit N                 resample the picture so that its longer side is N pixels\n"
     "      --fit WxH               resample it to fit inside W x H keeping its aspect, then\n"
     "                              pad it to exactly W x H, centred (as Pillow's ImageOps\n"
     "                              contain and pad round the sizes)\n"
     "      --crop                  with --fit WxH, cover W x H and cut it, centred\n"
     "      --filter NAME           the resampling filter: box, triangle, catmull-rom or\n"
     "                              lanczos (Lanczos-3, the default)\n"
     "      --background RRGGBB     the padding's colour (default ffffff, white)\n"
     "      --no-shade              keep the pixels as they are: convert only\n"
     "      --v5                    write the 124-byte V5 header\n"
     "      --rle                   at 4 and 8 bits, run-length coded rows (RLE4, RLE8)\n"
     "      --top-down              rows stored top row first (not with --rle)\n"
     "      --555                   at 16 bits, plain 5-5-5 pixels instead of 5-6-5 bit fields\n"
     "\n"
     "Steps, in this order: load, --fit, the shade, --gamma, the depth with its table and\n"
     "dithering, the save. At 32 bits with --v5 a picture without alpha is written opaque.\n"},
    {Message::kVersion, "bmp2bw %s\n"},
    {Message::kTryHelp, "Try 'bmp2bw --help' for more information.\n"},
    {Message::kUnknownOption, "bmp2bw: unknown option %s\n"},
    {Message::kOptionNeedsDirectory, "bmp2bw: option %s needs a directory\n"},
    {Message::kOptionNeedsJobCount, "bmp2bw: option %s needs a number of jobs\n"},
    {Message::kBadJobCount, "bmp2bw: %s is not a number of jobs from 1 to %s\n"},
    {Message::kOptionNeedsPixelCount, "bmp2bw: option %s needs a number of pixels\n"},
    {Message::kBadPixelCount, "bmp2bw: %s is not a number of pixels from 1 to %s\n"},
    {Message::kOptionNeedsDepth, "bmp2bw: option %s needs a depth: 1, 2, 4, 8, 16, 24 or 32\n"},
    {Message::kBadDepth, "bmp2bw: %s is not a depth: 1, 2, 4, 8, 16, 24 or 32\n"},
    {Message::kOptionNeedsMethod,
     "bmp2bw: option %s needs a method: none, fs, atkinson, bayer, jarvis, stucki, burkes, "
     "sierra, sierra2, sierra-lite or blue-noise\n"},
    {Message::kBadMethod,
     "bmp2bw: %s is not a dithering method: none, fs, atkinson, bayer, jarvis, stucki, burkes, "
     "sierra, sierra2, sierra-lite or blue-noise\n"},
    {Message::kOptionNeedsGamma, "bmp2bw: option %s needs a gamma from 0.1 to 10\n"},
    {Message::kBadGamma, "bmp2bw: %s is not a gamma from 0.1 to 10\n"},
    {Message::kOptionNeedsPalette,
     "bmp2bw: option %s needs a palette: a list of colours RRGGBB,RRGGBB,... or a file\n"},
    {Message::kBadPalette, "bmp2bw: --palette %s: %s\n"},
    {Message::kPaletteDepth,
     "bmp2bw: a palette of %s colours needs --depth %s or a larger one of 1, 2, 4 and 8\n"},
    {Message::kOptionNeedsFitSize,
     "bmp2bw: option %s needs a side length N or a box WxH in pixels\n"},
    {Message::kBadFitSize,
     "bmp2bw: %s is not a side length N nor a box WxH, each from 1 to %s pixels\n"},
    {Message::kOptionNeedsRotation, "bmp2bw: option %s needs a turn: 90, 180 or 270\n"},
    {Message::kBadRotation, "bmp2bw: %s is not a clockwise turn: 90, 180 or 270\n"},
    {Message::kOptionNeedsFilter,
     "bmp2bw: option %s needs a filter: box, triangle, catmull-rom or lanczos\n"},
    {Message::kBadFilter, "bmp2bw: %s is not a filter: box, triangle, catmull-rom or lanczos\n"},
    {Message::kOptionNeedsColour, "bmp2bw: option %s needs a colour RRGGBB\n"},
    {Message::kBadBackground, "bmp2bw: %s is not a colour RRGGBB of six hexadecimal digits\n"},
    {Message::kOptionNeedsBox, "bmp2bw: option %s needs --fit WxH\n"},
    {Message::kBackgroundNeedsPadding,
     "bmp2bw: option --background needs --fit WxH without --crop: only padding shows it\n"},
    {Message::kFilterNeedsFit, "bmp2bw: option --filter needs --fit\n"},
    {Message::kBoxOverMaxPixels,
     "bmp2bw: --fit %sx%s is larger than --max-pixels %s or wider than %s pixels\n"},
    {Message::kFittedOverMaxPixels,
     "bmp2bw: %s: fitted picture of %s x %s pixels is larger than --max-pixels %s; nothing "
     "written\n"},
    {Message::kOptionOnlyAtDepth, "bmp2bw: option %s needs --depth %s\n"},
    {Message::kOptionsExclude, "bmp2bw: options %s and %s cannot be combined\n"},
    {Message::kRunLengthTopDown,
     "bmp2bw: --rle and --top-down cannot be combined: run-length rows are read bottom-up only\n"},
    {Message::kRunLengthAppends,
     "bmp2bw: %s: opened to append, it cannot take run-length rows, whose sizes are written "
     "into the headers last; nothing written\n"},
    {Message::kRepeatedOption, "bmp2bw: option %s given more than once\n"},
    {Message::kOptionTakesNoValue, "bmp2bw: option %s takes no value\n"},
    {Message::kExpectedTwoFiles, "bmp2bw: expected an input and an output file\n"},
    {Message::kLastIsDirectory,
     "bmp2bw: %s is a directory; to write the pictures into it, use -o %s\n"},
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
    {Message::kOverMaxPixels,
     "bmp2bw: %s: picture of %s x %s pixels is larger than --max-pixels %s; nothing written\n"},
    {Message::kCutShort,
     "bmp2bw: %s: %s; nothing written (--keep-partial converts what is there)\n"},
    {Message::kCutShortKept, "bmp2bw: %s: %s; converted what is there, the missing rows white\n"},
    {Message::kCannotWriteOutput, "bmp2bw: %s: could not be written: %s\n"},
    {Message::kOutputIsTerminal,
     "bmp2bw: -: standard output is a terminal; redirect it to a file or a pipe\n"},
    {Message::kOutputNamesTerminal,
     "bmp2bw: %s: is a terminal; write the picture to a file or a pipe\n"},
    {Message::kOutputClosed, "bmp2bw: %s: %s is closed; nothing written\n"},
    {Message::kInputIsTerminal,
     "bmp2bw: -: standard input is a terminal; redirect a file or a pipe to it\n"},
    {Message::kCannotShow, "bmp2bw: the %s could not be written: %s\n"},
    {Message::kWouldReplaceInput, "bmp2bw: %s: would replace the input %s; --in-place allows it\n"},
    {Message::kOutputIsInput,
     "bmp2bw: %s: its descriptor is open on the input %s itself; nothing written\n"},
    {Message::kWouldReplaceOtherInput,
     "bmp2bw: %s: would replace the input %s, which is not its own\n"},
    {Message::kProgress, "\rbmp2bw: %s of %s files, %s files/s\033[K"},
    {Message::kClearProgress, "\r\033[K"},
    {Message::kSummary, "bmp2bw: %s converted, %s failed\n"},
    {Message::kSummaryWithSkipped, "bmp2bw: %s converted, %s already there, %s failed\n"},
    {Message::kInterrupted, "bmp2bw: interrupted; %s of %s files converted before it\n"},
    {Message::kCannotWatchInterrupts,
     "bmp2bw: no thread could be started to take interrupts (%s); nothing written\n"},
};

// Searches the table from the front, so the first entry for a message wins if there were two. The
// pointer returned is never null, which Format relies on when it reads the first character without
// a check.
const char* TextOf(Message message) {
  for (const Entry& entry : kMessages) {
    if (entry.message == message) return entry.text;
  }
  // A message without an entry gets an empty template, and Format then returns an empty string
  // whatever fields it was given.
  return "";
}

// The length of the UTF-8 sequence of a printable character at text[at], or 0: a control
// character, or bytes that are no UTF-8 (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t PrintableLength(const std::string& text, std::size_t at) {
  // The cast matters where char is signed: without it a byte such as 0xc3 would turn negative and
  // fail the range comparisons below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  // ASCII is settled here: space to tilde count as one printable byte, while the controls below
  // 0x20, newline and tab among them, and DEL (0x7f) give 0.
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  // The lead byte alone tells the length. Values from 0x80 to 0xbf can only continue a sequence,
  // so one met in the lead position gives 0.
  const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
  // No code point up to U+10FFFF starts with a byte above 0xf4. The size test must come before the
  // loop below, which reads the following bytes without checking the end.
  if (length == 0 || lead > 0xf4 || at + length > text.size()) return 0;
  // Keeps the payload bits of the lead byte by shifting the mask: 0x1f for two bytes, 0x0f for
  // three, 0x07 for four.
  unsigned long code = lead & (0x7fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Each following byte must have the form 10xxxxxx. Without this test 0xc3 followed by the
    // letter A would decode to 0xc1, pass as a printable character and swallow the A.
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    // Each step appends six bits. For e2 82 ac the code runs 0x2, 0x82, 0x20ac, which is the euro
    // sign, and the length returned is 3.
    code = code << 6 | (byte(at + i) & 0x3fu);
  }
  // The least code that needs each length, indexed by the length. Only 2 to 4 are looked up, as
  // ASCII has returned already. It turns away overlong forms: c0 af decodes to 0x2f, below 0x80,
  // and so is refused.
  constexpr unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // The upper bound is still needed after the test of the lead byte: f4 90 80 80 starts with an
  // allowed byte but decodes to 0x110000.
  const bool valid = code >= kLeast[length] && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
  // C1 controls move a terminal's cursor as the C0 ones do.
  return valid && code >= 0xa0 ? length : 0;
}

// Spells one byte as an escape for use inside $'...'. It works on bytes, not characters, so a name
// that is no UTF-8 keeps its exact bytes when a shell reads the quoted form back.
std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    case '\'':
      return "\\'";
    default:
      break;
  }
  // Four characters and the terminating null are needed, so eight bytes are enough.
  char text[8];
  // Two digits are written even for small values: bytes 0x01 and b become \x01b, while an unpadded
  // \x1b would be read back as the single byte 0x1b.
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

// Wraps the field in $'...' and escapes only what needs it, so readable parts stay readable: a,
// tab, b becomes $'a\tb', and a valid é is copied whole.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "$'";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = PrintableLength(text, at);
    // Backslash and single quote are printable, so PrintableLength lets them pass, but inside the
    // quotes one would start an escape and the other would end the string.
    const bool special = length == 1 && (text[at] == '\\' || text[at] == '\'');
    if (length == 0 || special) {
      quoted += Escaped(static_cast<unsigned char>(text[at]));
      // Moves on by one byte only, even after the lead of a broken sequence, so the next byte is
      // judged afresh: 0xe2 followed by A gives \xe2A with the A kept.
      ++at;
    } else {
      quoted.append(text, at, length);
      at += length;
    }
  }
  return quoted + "'";
}

// One unprintable byte is enough to quote the whole field, since the $'...' form has to enclose
// all of it. A field that is printable throughout comes back as it is, also with spaces, quotes or
// backslashes in it, and an empty one stays empty.
std::string Shown(const std::string& field) {
  for (std::size_t at = 0; at < field.size();) {
    const std::size_t length = PrintableLength(field, at);
    if (length == 0) return ShellQuoted(field);
    // Steps over whole characters, since the second byte of a valid sequence would be refused if
    // it were taken for a lead.
    at += length;
  }
  return field;
}

}  // namespace

// Scans the template only, never the text put in, so a file named %s is shown literally and does
// not use up the next field. Fields left over at the end are ignored.
std::string Format(Message message, std::initializer_list<std::string> fields) {
  std::string line;
  auto field = fields.begin();
  for (const char* c = TextOf(message); *c != '\0'; ++c) {
    // Looking one character ahead stays inside the template, because a percent sign at its end is
    // followed by the terminating null. Once the fields have run out, a remaining %s is copied as
    // it stands.
    if (c[0] == '%' && c[1] == 's' && field != fields.end()) {
      line += Shown(*field++);
      // Skips the percent sign, and the loop's own increment then skips the s.
      ++c;
    } else {
      line += *c;
    }
  }
  return line;
}

}  // namespace bmp2bw
