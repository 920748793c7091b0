#include "tools/arguments.h"

#include <cstdlib>

#include "bwshade/bmp_save_options.h"
#include "bwshade/image_limits.h"
#include "tools/messages.h"
#include "tools/palette_colours.h"
#include "tools/platform.h"
#include "tools/tool_limits.h"

namespace bmp2bw {
namespace {

// A whole number from 1 to kMostJobs, in plain decimal digits.
bool ParseJobCount(const std::string& text, int& jobs) {
  // The length cap keeps the sum within an int, as four digits reach at most 9999. Leading zeros
  // count towards it, so "0008" is 8 and "00008" is refused.
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMostJobs) return false;
  jobs = value;
  return true;
}

// A whole number from 1 to the library's limit, in plain decimal digits.
bool ParsePixelCount(const std::string& text, std::int64_t& pixels) {
  if (text.empty() || text.size() > 19) return false;
  std::int64_t value = 0;
  for (char c : text) {
    // The limit is tested before each further digit, since nineteen nines would not fit in 64
    // signed bits. More digits cannot bring a value back into range, so stopping early refuses
    // nothing valid.
    if (c < '0' || c > '9' || value > bwshade::kMaxImagePixels) return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > bwshade::kMaxImagePixels) return false;
  pixels = value;
  return true;
}

// How an option takes its value; kNone for a flag.
struct Value {
  bool taken;
  Message whenMissing;
};
constexpr Value kNone = {false, Message::kUnknownOption};
constexpr Value kDirectory = {true, Message::kOptionNeedsDirectory};
constexpr Value kJobCount = {true, Message::kOptionNeedsJobCount};
constexpr Value kPixelCount = {true, Message::kOptionNeedsPixelCount};
constexpr Value kDepth = {true, Message::kOptionNeedsDepth};
constexpr Value kMethod = {true, Message::kOptionNeedsMethod};
constexpr Value kFitSize = {true, Message::kOptionNeedsFitSize};
constexpr Value kRotation = {true, Message::kOptionNeedsRotation};
constexpr Value kFilter = {true, Message::kOptionNeedsFilter};
constexpr Value kColour = {true, Message::kOptionNeedsColour};
constexpr Value kGamma = {true, Message::kOptionNeedsGamma};
constexpr Value kPalette = {true, Message::kOptionNeedsPalette};

// Applies the option (named as the user wrote it) with its value, if it takes one.
using Apply = Parse (*)(const std::string& name, const std::string& value, Arguments& arguments,
                        std::string& complaint);

struct Option {
  char shortName;        // '\0' when it has none
  const char* longName;  // without the leading "--"
  Value value;
  Apply apply;
};

// batch doubles as the mark that a directory was already given, so arguments must arrive with it
// false. The other options that take a value overwrite the earlier one: after -j 2 -j 4, jobs is
// 4.
Parse SetOutputDirectory(const std::string& name, const std::string& value, Arguments& arguments,
                         std::string& complaint) {
  // A second directory would leave it unclear where the pictures went.
  if (arguments.batch) {
    complaint = Format(Message::kRepeatedOption, {name});
    return Parse::kError;
  }
  arguments.batch = true;
  arguments.outputDirectory = value;
  return Parse::kRun;
}

Parse SetJobs(const std::string&, const std::string& value, Arguments& arguments,
              std::string& complaint) {
  if (ParseJobCount(value, arguments.jobs)) return Parse::kRun;
  complaint = Format(Message::kBadJobCount, {value, std::to_string(kMostJobs)});
  return Parse::kError;
}

Parse SetMaxPixels(const std::string&, const std::string& value, Arguments& arguments,
                   std::string& complaint) {
  if (ParsePixelCount(value, arguments.maxPixels)) return Parse::kRun;
  complaint = Format(Message::kBadPixelCount, {value, std::to_string(bwshade::kMaxImagePixels)});
  return Parse::kError;
}

Parse SetDepth(const std::string&, const std::string& value, Arguments& arguments,
               std::string& complaint) {
  for (const char* depth : {"1", "2", "4", "8", "16", "24", "32"}) {
    if (value == depth) {
      arguments.form.depth = std::stoi(value);
      arguments.form.depthGiven = true;
      return Parse::kRun;
    }
  }
  complaint = Format(Message::kBadDepth, {value});
  return Parse::kError;
}

// A value of a closed set, by its name on the command line.
template <typename Value>
struct Named {
  const char* name;
  Value value;
};

template <typename Value, std::size_t count>
bool FindNamed(const Named<Value> (&names)[count], const std::string& text, Value& value) {
  for (const Named<Value>& named : names) {
    if (text == named.name) {
      value = named.value;
      return true;
    }
  }
  return false;
}

Parse SetDither(const std::string&, const std::string& value, Arguments& arguments,
                std::string& complaint) {
  using bwshade::DitherMethod;
  // none: the nearest entry, on grey tables the grey nearest the luma.
  constexpr Named<DitherMethod> kMethods[] = {
      {"none", DitherMethod::kNearestLuma},    {"fs", DitherMethod::kFloydSteinberg},
      {"atkinson", DitherMethod::kAtkinson},   {"bayer", DitherMethod::kBayer8},
      {"jarvis", DitherMethod::kJarvis},       {"stucki", DitherMethod::kStucki},
      {"burkes", DitherMethod::kBurkes},       {"sierra", DitherMethod::kSierra},
      {"sierra2", DitherMethod::kSierra2},     {"sierra-lite", DitherMethod::kSierraLite},
      {"blue-noise", DitherMethod::kBlueNoise}};
  if (FindNamed(kMethods, value, arguments.form.dither.method)) {
    arguments.form.ditherGiven = true;
    return Parse::kRun;
  }
  complaint = Format(Message::kBadMethod, {value});
  return Parse::kError;
}

// A whole number from 1 to most, in plain decimal digits.
bool ParseSide(const std::string& text, std::int64_t most, int& side) {
  std::int64_t value = 0;
  if (!ParsePixelCount(text, value) || value > most) return false;
  side = static_cast<int>(value);
  return true;
}

// N, the longer side (up to the most pixels a picture may have), or W x H, the box.
Parse SetFit(const std::string&, const std::string& value, Arguments& arguments,
             std::string& complaint) {
  bwshade::PictureGeometry& geometry = arguments.form.geometry;
  const std::size_t times = value.find('x');
  if (times == std::string::npos && ParseSide(value, bwshade::kMaxImagePixels, geometry.width)) {
    geometry.fit = bwshade::PictureFit::kLongerSide;
    return Parse::kRun;
  }
  if (times != std::string::npos &&
      ParseSide(value.substr(0, times), bwshade::kMaxImagePixels, geometry.width) &&
      ParseSide(value.substr(times + 1), bwshade::kMaxImagePixels, geometry.height)) {
    geometry.fit = bwshade::PictureFit::kPad;
    return Parse::kRun;
  }
  complaint = Format(Message::kBadFitSize, {value, std::to_string(bwshade::kMaxImagePixels)});
  return Parse::kError;
}

Parse SetRotation(const std::string&, const std::string& value, Arguments& arguments,
                  std::string& complaint) {
  constexpr Named<int> kTurns[] = {{"90", 1}, {"180", 2}, {"270", 3}};
  if (FindNamed(kTurns, value, arguments.form.geometry.quarterTurns)) return Parse::kRun;
  complaint = Format(Message::kBadRotation, {value});
  return Parse::kError;
}

Parse SetFilter(const std::string&, const std::string& value, Arguments& arguments,
                std::string& complaint) {
  using bwshade::ResampleFilter;
  constexpr Named<ResampleFilter> kFilters[] = {{"box", ResampleFilter::kBox},
                                                {"triangle", ResampleFilter::kTriangle},
                                                {"catmull-rom", ResampleFilter::kCatmullRom},
                                                {"lanczos", ResampleFilter::kLanczos3}};
  if (FindNamed(kFilters, value, arguments.form.geometry.filter)) {
    arguments.form.filterGiven = true;
    return Parse::kRun;
  }
  complaint = Format(Message::kBadFilter, {value});
  return Parse::kError;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RRGGBB in hexadecimal digits, opaque.
Parse SetBackground(const std::string&, const std::string& value, Arguments& arguments,
                    std::string& complaint) {
  int channels[3] = {0, 0, 0};
  for (std::size_t i = 0; value.size() == 6 && i < 6; ++i) {
    const int digit = HexDigit(value[i]);
    if (digit < 0) break;
    channels[i / 2] = channels[i / 2] * 16 + digit;
    if (i == 5) {
      arguments.form.backgroundGiven = true;
      arguments.form.geometry.background = {static_cast<std::uint8_t>(channels[2]),
                                            static_cast<std::uint8_t>(channels[1]),
                                            static_cast<std::uint8_t>(channels[0]), 255};
      return Parse::kRun;
    }
  }
  complaint = Format(Message::kBadBackground, {value});
  return Parse::kError;
}

// A plain decimal number (digits, at most one point) from 0.1 to 10.
Parse SetGamma(const std::string&, const std::string& value, Arguments& arguments,
               std::string& complaint) {
  const bool plain = !value.empty() && value.size() <= 16 &&
                     value.find_first_not_of("0123456789.") == std::string::npos &&
                     value.find('.') == value.rfind('.') && value != ".";
  const double gamma = plain ? std::strtod(value.c_str(), nullptr) : 0.0;
  if (gamma >= 0.1 && gamma <= 10.0) {
    arguments.form.dither.gamma = gamma;
    return Parse::kRun;
  }
  complaint = Format(Message::kBadGamma, {value});
  return Parse::kError;
}

Parse SetLinear(const std::string&, const std::string&, Arguments& arguments, std::string&) {
  arguments.form.linearGiven = true;
  arguments.form.dither.linear = true;
  return Parse::kRun;
}

Parse SetPalette(const std::string& name, const std::string& value, Arguments& arguments,
                 std::string& complaint) {
  if (!arguments.form.palette.empty()) {
    complaint = Format(Message::kRepeatedOption, {name});
    return Parse::kError;
  }
  std::string why;
  if (ReadPaletteColours(value, arguments.form.palette, why)) return Parse::kRun;
  complaint = Format(Message::kBadPalette, {value, why});
  return Parse::kError;
}

// The field is a template argument, so each flag gets a plain function of type Apply, which a
// constexpr table can hold. Repeating a flag changes nothing.
template <bool OutputForm::*flag>
Parse SetFormFlag(const std::string&, const std::string&, Arguments& arguments, std::string&) {
  arguments.form.*flag = true;
  return Parse::kRun;
}

template <bool bwshade::BmpSaveOptions::*flag>
Parse SetSaveFlag(const std::string&, const std::string&, Arguments& arguments, std::string&) {
  arguments.form.save.*flag = true;
  return Parse::kRun;
}

template <bool Arguments::*flag>
Parse SetFlag(const std::string&, const std::string&, Arguments& arguments, std::string&) {
  arguments.*flag = true;
  return Parse::kRun;
}

// Returning kHelp stops Run with the later words unread: "--help --bogus" asks for help, while
// "--bogus --help" is an error.
Parse AskForHelp(const std::string&, const std::string&, Arguments&, std::string&) {
  return Parse::kHelp;
}

Parse AskForVersion(const std::string&, const std::string&, Arguments&, std::string&) {
  return Parse::kVersion;
}

// One row an option: its names, its value and what it sets.
constexpr Option kOptions[] = {
    {'o', "output-dir", kDirectory, SetOutputDirectory},
    {'j', "jobs", kJobCount, SetJobs},
    {'\0', "max-pixels", kPixelCount, SetMaxPixels},
    {'\0', "depth", kDepth, SetDepth},
    {'\0', "grey", kNone, SetFormFlag<&OutputForm::grey>},
    {'\0', "dither", kMethod, SetDither},
    {'\0', "palette", kPalette, SetPalette},
    {'\0', "gamma", kGamma, SetGamma},
    {'\0', "linear", kNone, SetLinear},
    {'\0', "rotate", kRotation, SetRotation},
    {'\0', "fit", kFitSize, SetFit},
    {'\0', "crop", kNone, SetFormFlag<&OutputForm::cropGiven>},
    {'\0', "filter", kFilter, SetFilter},
    {'\0', "background", kColour, SetBackground},
    {'\0', "no-shade", kNone, SetFormFlag<&OutputForm::noShade>},
    {'\0', "v5", kNone, SetSaveFlag<&bwshade::BmpSaveOptions::v5Header>},
    {'\0', "rle", kNone, SetSaveFlag<&bwshade::BmpSaveOptions::runLength>},
    {'\0', "top-down", kNone, SetSaveFlag<&bwshade::BmpSaveOptions::topDown>},
    {'\0', "555", kNone, SetSaveFlag<&bwshade::BmpSaveOptions::rgb555>},
    {'\0', "in-place", kNone, SetFlag<&Arguments::inPlace>},
    {'\0', "skip-existing", kNone, SetFlag<&Arguments::skipExisting>},
    {'\0', "keep-partial", kNone, SetFlag<&Arguments::keepPartial>},
    {'q', "quiet", kNone, SetFlag<&Arguments::quiet>},
    {'h', "help", kNone, AskForHelp},
    {'\0', "version", kNone, AskForVersion},
};

const Option* OptionNamed(const std::string& longName) {
  for (const Option& option : kOptions) {
    if (longName == option.longName) return &option;
  }
  return nullptr;
}

const Option* OptionLettered(char shortName) {
  for (const Option& option : kOptions) {
    if (shortName == option.shortName) return &option;
  }
  return nullptr;
}

// Walks the words, one at a time, with the words after the current one at hand for values.
class Reader {
 public:
  Reader(const std::vector<std::string>& words, Arguments& arguments, std::string& complaint)
      : words(words), arguments(arguments), complaint(complaint) {}

  Parse Run() {
    bool optionsEnded = false;
    for (; next < words.size(); ++next) {
      const std::string& word = words[next];
      Parse parse = Parse::kRun;
      // A lone "-" is too short to be an option and counts as a file. After "--" even "-q" is a
      // file, which lets file names begin with a dash.
      if (optionsEnded || word.size() < 2 || word[0] != '-') {
        arguments.files.push_back(word);
      } else if (word == "--") {
        optionsEnded = true;
      } else if (word[1] == '-') {
        parse = LongOption(word);
      } else {
        parse = ShortOptions(word);
      }
      if (parse != Parse::kRun) return parse;
    }
    return Parse::kRun;
  }

 private:
  // --name, --name=value or --name value.
  Parse LongOption(const std::string& word) {
    // The split is at the first equals sign, so "--output-dir=a=b" gives the value "a=b". With
    // none, substr takes the whole word. name keeps its dashes because the complaints quote it.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const Option* option = OptionNamed(name.substr(2));
    if (option == nullptr) return Unknown(name);
    if (equals == std::string::npos) return WithNextValue(*option, name);
    if (!option->value.taken) {
      complaint = Format(Message::kOptionTakesNoValue, {name});
      return Parse::kError;
    }
    return option->apply(name, word.substr(equals + 1), arguments, complaint);
  }

  // -abc for -a -b -c; the first that takes a value takes the rest of the word, or the next word.
  Parse ShortOptions(const std::string& word) {
    for (std::size_t i = 1; i < word.size(); ++i) {
      const Option* option = OptionLettered(word[i]);
      const std::string name = std::string("-") + word[i];
      // A bad first letter gets the whole word reported, so "-depth" is quoted in full; after a
      // good letter only the bad one is, as "-x" for "-qx".
      if (option == nullptr) return Unknown(i == 1 ? word : name);
      // In "-qj4" q is set and j takes "4"; in "-qj 4" j is the last letter and goes on to the
      // next word. An equals sign is not skipped here, so "-j=4" hands over "=4", which is
      // refused.
      if (option->value.taken && i + 1 < word.size()) {
        return option->apply(name, word.substr(i + 1), arguments, complaint);
      }
      const Parse parse = WithNextValue(*option, name);
      if (parse != Parse::kRun) return parse;
    }
    return Parse::kRun;
  }

  Parse WithNextValue(const Option& option, const std::string& name) {
    if (!option.value.taken) return option.apply(name, "", arguments, complaint);
    if (next + 1 >= words.size()) {
      complaint = Format(option.value.whenMissing, {name});
      return Parse::kError;
    }
    // Advances the index that Run steps on, so the value is not read again as a file or an option.
    // The word is taken whatever it looks like: after "-o --quiet" the directory is "--quiet".
    return option.apply(name, words[++next], arguments, complaint);
  }

  Parse Unknown(const std::string& name) {
    complaint = Format(Message::kUnknownOption, {name});
    return Parse::kError;
  }

  const std::vector<std::string>& words;
  Arguments& arguments;
  std::string& complaint;
  std::size_t next = 0;
};

// A batch takes one or more files; otherwise there must be exactly two. The test for a directory
// at the end has to precede the plain count, which would refuse the same words with a less telling
// message. The file system is asked only when there are more than two files.
Parse CheckFileCount(const Arguments& arguments, std::string& complaint) {
  if (arguments.batch && arguments.files.empty()) {
    complaint = Format(Message::kNoInputs);
    return Parse::kError;
  }
  // Several inputs and a folder, as cp takes them.
  if (!arguments.batch && arguments.files.size() > 2 &&
      FactsOfPath(arguments.files.back()).kind == FileKind::kDirectory) {
    complaint = Format(Message::kLastIsDirectory, {arguments.files.back(), arguments.files.back()});
    return Parse::kError;
  }
  if (!arguments.batch && arguments.files.size() != 2) {
    complaint = Format(Message::kExpectedTwoFiles);
    return Parse::kError;
  }
  return Parse::kRun;
}

bool WrittenThroughTable(int depth) { return depth == 2 || bwshade::HasColourTable(depth); }

// With --palette and no --depth, the least depth that holds its colours; the depth asked for
// must hold them.
Parse SetPaletteDepth(OutputForm& form, std::string& complaint) {
  if (form.palette.empty()) return Parse::kRun;
  const int count = static_cast<int>(form.palette.size());
  const int least = DepthHolding(count);
  if (!form.depthGiven) form.depth = least;
  if (WrittenThroughTable(form.depth) && form.depth >= least) return Parse::kRun;
  complaint = Format(Message::kPaletteDepth, {std::to_string(count), std::to_string(least)});
  return Parse::kError;
}

// The options that only mean something at some depths, and the one form no reader takes.
Parse CheckForm(OutputForm& form, std::string& complaint) {
  const bwshade::BmpSaveOptions& save = form.save;
  const bwshade::PictureFit fit = form.geometry.fit;
  if (SetPaletteDepth(form, complaint) != Parse::kRun) return Parse::kError;
  if (form.cropGiven && fit != bwshade::PictureFit::kPad) {
    complaint = Format(Message::kOptionNeedsBox, {"--crop"});
  } else if (form.backgroundGiven && (fit != bwshade::PictureFit::kPad || form.cropGiven)) {
    complaint = Format(Message::kBackgroundNeedsPadding);
  } else if (form.filterGiven && fit == bwshade::PictureFit::kNone) {
    complaint = Format(Message::kFilterNeedsFit);
  } else if (form.ditherGiven && !WrittenThroughTable(form.depth)) {
    complaint = Format(Message::kOptionOnlyAtDepth, {"--dither", "1, 2, 4 or 8 or --palette"});
  } else if (form.linearGiven && !WrittenThroughTable(form.depth)) {
    complaint = Format(Message::kOptionOnlyAtDepth, {"--linear", "1, 2, 4 or 8 or --palette"});
  } else if (form.grey && !form.palette.empty()) {
    complaint = Format(Message::kOptionsExclude, {"--grey", "--palette"});
  } else if (form.grey && !WrittenThroughTable(form.depth)) {
    complaint = Format(Message::kOptionOnlyAtDepth, {"--grey", "1, 2, 4 or 8"});
  } else if (save.runLength && form.depth != 4 && form.depth != 8) {
    complaint = Format(Message::kOptionOnlyAtDepth, {"--rle", "4 or 8"});
  } else if (save.rgb555 && form.depth != 16) {
    complaint = Format(Message::kOptionOnlyAtDepth, {"--555", "16"});
  } else if (!bwshade::IsWritableForm(form.depth, save)) {
    complaint = Format(Message::kRunLengthTopDown);
  } else {
    return Parse::kRun;
  }
  return Parse::kError;
}

// A box is the output's size whatever the input: over the pixel limit it is refused now.
Parse CheckBox(Arguments& arguments, std::string& complaint) {
  bwshade::PictureGeometry& geometry = arguments.form.geometry;
  if (geometry.fit != bwshade::PictureFit::kPad) return Parse::kRun;
  if (arguments.form.cropGiven) geometry.fit = bwshade::PictureFit::kCrop;
  const std::int64_t limit =
      arguments.maxPixels != 0 ? arguments.maxPixels : bwshade::kMaxImagePixels;
  const std::int64_t pixels = std::int64_t{geometry.width} * geometry.height;
  if (pixels <= limit && bwshade::IsStorableSize(geometry.width, geometry.height)) {
    return Parse::kRun;
  }
  complaint = Format(Message::kBoxOverMaxPixels,
                     {std::to_string(geometry.width), std::to_string(geometry.height),
                      std::to_string(limit), std::to_string(bwshade::kMaxImageWidth - 1)});
  return Parse::kError;
}

}  // namespace

Parse ParseArguments(const std::vector<std::string>& words, Arguments& arguments,
                     std::string& complaint) {
  const Parse parse = Reader(words, arguments, complaint).Run();
  if (parse != Parse::kRun) return parse;
  if (CheckForm(arguments.form, complaint) != Parse::kRun) return Parse::kError;
  if (CheckBox(arguments, complaint) != Parse::kRun) return Parse::kError;
  return CheckFileCount(arguments, complaint);
}

}  // namespace bmp2bw
