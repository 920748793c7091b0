#include "tools/arguments.h"

#include "tools/messages.h"
#include "tools/tool_limits.h"

namespace bmp2bw {
namespace {

// A whole number from 1 to kMostJobs, in plain decimal digits.
bool ParseJobCount(const std::string& text, int& jobs) {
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

bool TakesValue(const std::string& word) {
  return word == "-o" || word == "--output-dir" || word == "-j" || word == "--jobs";
}

// Sets the option's value; false with a complaint when it is not one.
bool SetValue(const std::string& option, const std::string& value, Arguments& arguments,
              std::string& complaint) {
  if (option == "-o" || option == "--output-dir") {
    arguments.batch = true;
    arguments.outputDirectory = value;
    return true;
  }
  if (ParseJobCount(value, arguments.jobs)) return true;
  complaint = Format(Message::kBadJobCount, {value, std::to_string(kMostJobs)});
  return false;
}

bool SetFlag(const std::string& word, Arguments& arguments) {
  if (word == "--in-place") {
    arguments.inPlace = true;
  } else if (word == "--skip-existing") {
    arguments.skipExisting = true;
  } else if (word == "--keep-partial") {
    arguments.keepPartial = true;
  } else if (word == "-q" || word == "--quiet") {
    arguments.quiet = true;
  } else {
    return false;
  }
  return true;
}

Parse CheckFileCount(const Arguments& arguments, std::string& complaint) {
  if (arguments.batch && arguments.files.empty()) {
    complaint = Format(Message::kNoInputs);
    return Parse::kError;
  }
  if (!arguments.batch && arguments.files.size() != 2) {
    complaint = Format(Message::kExpectedTwoFiles);
    return Parse::kError;
  }
  return Parse::kRun;
}

}  // namespace

Parse ParseArguments(const std::vector<std::string>& words, Arguments& arguments,
                     std::string& complaint) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      arguments.files.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "-h" || word == "--help") {
      return Parse::kHelp;
    } else if (word == "--version") {
      return Parse::kVersion;
    } else if (TakesValue(word)) {
      if (i + 1 >= words.size()) {
        const bool directory = word == "-o" || word == "--output-dir";
        complaint = Format(
            directory ? Message::kOptionNeedsDirectory : Message::kOptionNeedsJobCount, {word});
        return Parse::kError;
      }
      if (!SetValue(word, words[++i], arguments, complaint)) return Parse::kError;
    } else if (word.rfind("-j", 0) == 0) {
      if (!SetValue("-j", word.substr(2), arguments, complaint)) return Parse::kError;
    } else if (!SetFlag(word, arguments)) {
      complaint = Format(Message::kUnknownOption, {word});
      return Parse::kError;
    }
  }
  return CheckFileCount(arguments, complaint);
}

}  // namespace bmp2bw
