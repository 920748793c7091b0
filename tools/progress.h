// A batch's progress on a terminal: one redrawn line of files done and files per second, and a
// summary at the end. Lines of the conversions themselves go through it, so that they never
// land inside the progress line.
#ifndef BWSHADE_TOOLS_PROGRESS_H
#define BWSHADE_TOOLS_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace bmp2bw {

struct BatchCounts {
  std::size_t converted = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
};

// Its calls may come from two threads: the batch's and the one that takes an interrupt.
class Progress {
 public:
  // Shows progress and the summary only when shown is true.
  Progress(std::FILE* stream, bool shown, std::size_t total, bool countsSkipped);

  // Writes lines of a conversion, clearing the progress line first.
  void Say(const std::string& lines);
  // Redraws the line when done has changed and it was last drawn long enough ago, or done is
  // the total.
  void Update(std::size_t done);
  void Finish(const BatchCounts& counts);
  // From the thread that takes an interrupt: the last line, how many files were converted; after
  // it the batch shows nothing more.
  void Interrupted(std::size_t converted);

 private:
  void SayLocked(const std::string& lines);

  std::mutex guard;
  std::FILE* stream;
  bool shown;
  bool ended = false;
  std::size_t total;
  bool countsSkipped;
  bool drawn = false;
  std::size_t lastDone = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastDrawn;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PROGRESS_H
