/*
 * Runs the decoder script in a child process and parses what it prints: a first line with width
 * and height, then raw RGBA bytes. When the run fails, that first line becomes the refusal text
 * instead. Callers check Decoded() before trusting the pixels, since rgba can stay filled beside a
 * refusal.
 */
#include "support/decoded_pixels.h"

#include <cstdio>
#include <sstream>

namespace bwshade::test {

Bytes DecodedPicture::Colours() const {
  Bytes colours;
  // The bound i + 3 drops an incomplete last group: 10 bytes give two colours.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    colours.insert(colours.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  return colours;
}

DecodedPicture DecodeWith(const std::string& decoder, const std::string& path) {
  DecodedPicture picture;
  const std::string command = std::string("\"") + BWSHADE_PILLOW_PYTHON + "\" \"" +
                              BWSHADE_DECODED_PIXELS_SCRIPT + "\" " + decoder + " \"" + path + "\"";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    picture.refusal = "cannot run " + command;
    return picture;
  }
  std::string output;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  // Reading to the end first keeps the child from blocking on a full pipe while pclose waits for
  // it.
  const int status = pclose(pipe);
  const std::size_t lineEnd = output.find('\n');
  const std::string firstLine = output.substr(0, lineEnd);
  std::istringstream(firstLine) >> picture.width >> picture.height;
  if (status != 0 || lineEnd == std::string::npos) {
    picture.refusal = firstLine.empty() ? command + " failed" : firstLine;
    return picture;
  }
  picture.rgba.assign(output.begin() + static_cast<std::ptrdiff_t>(lineEnd) + 1, output.end());
  const std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  // A size line of 2 3 demands exactly 24 bytes; fewer or more is a refusal.
  if (picture.rgba.size() != 4 * pixels) {
    picture.refusal = decoder + " gave " + std::to_string(picture.rgba.size()) + " bytes for the " +
                      firstLine + " pixels of " + path;
  }
  return picture;
}

}  // namespace bwshade::test
