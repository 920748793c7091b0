// bmp2bw: command-line host of the bwshade library.
//
// The export reports nothing, so the host judges each input with the image module first and
// checks the output afterwards, and says on stderr what went wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bwshade/bmp_format.h"
#include "bwshade/bwshade.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: bmp2bw INPUT.bmp OUTPUT.bmp\n"
    "       bmp2bw -o DIRECTORY INPUT.bmp...\n"
    "\n"
    "Turns BMP pictures (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed) into black-and-white\n"
    "shade pictures: every pixel brighter than mid-grey becomes white, the last column and row\n"
    "are kept as they are, and the result is written as a 24-bit BMP. With -o, each input is\n"
    "written into DIRECTORY under its own file name.\n"
    "\n"
    "Options:\n"
    "  -o, --output-dir DIRECTORY  write the results into DIRECTORY\n"
    "  -h, --help                  show this help and exit\n"
    "      --version               show the version and exit\n";

void Complain(const std::string& subject, const char* reason) {
  std::fprintf(stderr, "bmp2bw: %s: %s\n", subject.c_str(), reason);
}

// Decodes UTF-8 strictly; false for bytes that are no UTF-8, which no wide path could name.
bool DecodeUtf8(const std::string& text, std::wstring& wide) {
  static const std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  wide.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    const int extra = lead < 0x80   ? 0
                      : lead < 0xC0 ? -1
                      : lead < 0xE0 ? 1
                      : lead < 0xF0 ? 2
                      : lead < 0xF8 ? 3
                                    : -1;
    if (extra < 0 || text.size() - i < static_cast<std::size_t>(extra)) return false;
    std::uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i++]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3Fu);
    }
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    wide.push_back(static_cast<wchar_t>(code));
  }
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

long long FileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A complete output is a BMP whose header states the length the file has.
bool OutputIsComplete(const std::string& output) {
  if (bwshade::InspectBmpFile(output.c_str()) != bwshade::HeaderVerdict::kAccepted) return false;
  return FileSize(output) == static_cast<long long>(bwshade::ReadFileHeader(output.c_str()).bfSize);
}

bool Convert(const std::string& input, const std::string& output) {
  if (IsDirectory(input)) {
    Complain(input, "is a directory");
    return false;
  }
  const bwshade::HeaderVerdict verdict = bwshade::InspectBmpFile(input.c_str());
  if (verdict == bwshade::HeaderVerdict::kCannotOpen) {
    Complain(input, std::strerror(errno));
    return false;
  }
  if (verdict != bwshade::HeaderVerdict::kAccepted) {
    Complain(input, bwshade::DescribeVerdict(verdict));
    return false;
  }
  std::wstring wideInput, wideOutput;
  if (!DecodeUtf8(input, wideInput)) {
    Complain(input, "file name is not valid UTF-8");
    return false;
  }
  if (!DecodeUtf8(output, wideOutput)) {
    Complain(output, "file name is not valid UTF-8");
    return false;
  }
  // An existing output that cannot be replaced would otherwise pass the check below unchanged.
  if (access(output.c_str(), F_OK) == 0 && access(output.c_str(), W_OK) != 0) {
    Complain(output, std::strerror(errno));
    return false;
  }
  BMP2BWShade(wideInput.c_str(), wideOutput.c_str());
  if (!OutputIsComplete(output)) {
    Complain(output, "could not be written");
    return false;
  }
  return true;
}

struct Arguments {
  bool batch = false;  // -o given, even with an empty directory name
  std::string outputDirectory;
  std::vector<std::string> files;
};

enum class Parse { kRun, kHelp, kVersion, kError };

Parse ParseArguments(int argc, char** argv, Arguments& arguments) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      arguments.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      return Parse::kHelp;
    } else if (argument == "--version") {
      return Parse::kVersion;
    } else if (argument == "-o" || argument == "--output-dir") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "bmp2bw: option %s needs a directory\n", argument.c_str());
        return Parse::kError;
      }
      arguments.batch = true;
      arguments.outputDirectory = argv[++i];
    } else {
      std::fprintf(stderr, "bmp2bw: unknown option %s\n", argument.c_str());
      return Parse::kError;
    }
  }
  const bool batch = arguments.batch;
  if ((batch && arguments.files.empty()) || (!batch && arguments.files.size() != 2)) {
    std::fprintf(stderr, "bmp2bw: %s\n",
                 batch ? "no input files given" : "expected an input and an output file");
    return Parse::kError;
  }
  return Parse::kRun;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  switch (ParseArguments(argc, argv, arguments)) {
    case Parse::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Parse::kVersion:
      std::puts("bmp2bw " BWSHADE_VERSION);
      return 0;
    case Parse::kError:
      std::fputs("Try 'bmp2bw --help' for more information.\n", stderr);
      return kExitUsage;
    case Parse::kRun:
      break;
  }
  if (!arguments.batch) {
    return Convert(arguments.files[0], arguments.files[1]) ? 0 : kExitFailure;
  }
  if (!IsDirectory(arguments.outputDirectory)) {
    Complain(arguments.outputDirectory, "is not a directory");
    return kExitFailure;
  }
  bool allConverted = true;
  std::set<std::string> outputNames;
  for (const std::string& input : arguments.files) {
    // Two inputs of one name from different folders would silently overwrite each other.
    if (!outputNames.insert(BaseName(input)).second) {
      Complain(input, "has the same file name as an earlier input; skipped");
      allConverted = false;
      continue;
    }
    allConverted =
        Convert(input, arguments.outputDirectory + "/" + BaseName(input)) && allConverted;
  }
  return allConverted ? 0 : kExitFailure;
}
