/*
 * Writes a batch's conversion lines, progress line and closing line to one stream, with one mutex
 * making calls from two threads take turns. Update sets drawn, which tells the next text to clear
 * the progress line first. Once Interrupted sets ended, later calls write nothing.
 */
#include "tools/progress.h"

#include "tools/messages.h"

namespace bmp2bw {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

// The average since the start, not the current speed: 50 files in 4 seconds give 12.5, and zero
// elapsed time gives 0.0.
std::string Rate(std::size_t done, std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  return text;
}

}  // namespace

// lastDrawn copies start, so start must stay declared before it.
Progress::Progress(std::FILE* stream, bool shown, std::size_t total, bool countsSkipped)
    : stream(stream),
      shown(shown),
      total(total),
      countsSkipped(countsSkipped),
      start(std::chrono::steady_clock::now()),
      lastDrawn(start) {}

void Progress::Say(const std::string& lines) {
  const std::lock_guard<std::mutex> lock(guard);
  SayLocked(lines);
}

// The caller must hold guard; it is not recursive, so Interrupted calls this and not Say.
void Progress::SayLocked(const std::string& lines) {
  if (lines.empty() || ended) return;
  if (drawn) std::fputs(Format(Message::kClearProgress).c_str(), stream);
  drawn = false;
  std::fputs(lines.c_str(), stream);
  std::fflush(stream);
}

void Progress::Update(std::size_t done) {
  const std::lock_guard<std::mutex> lock(guard);
  if (!shown || ended) return;
  const auto now = std::chrono::steady_clock::now();
  // With drawn false, as after Say has written, even an unchanged count is drawn at once.
  if (drawn && (done == lastDone || (done != total && now - lastDrawn < kRedrawInterval))) return;
  std::fputs(Format(Message::kProgress,
                    {std::to_string(done), std::to_string(total), Rate(done, now - start)})
                 .c_str(),
             stream);
  std::fflush(stream);
  drawn = true;
  lastDone = done;
  lastDrawn = now;
}

void Progress::Finish(const BatchCounts& counts) {
  if (!shown) return;
  const std::string summary =
      countsSkipped ? Format(Message::kSummaryWithSkipped,
                             {std::to_string(counts.converted), std::to_string(counts.skipped),
                              std::to_string(counts.failed)})
                    : Format(Message::kSummary,
                             {std::to_string(counts.converted), std::to_string(counts.failed)});
  Say(summary);
}

void Progress::Interrupted(std::size_t converted) {
  const std::lock_guard<std::mutex> lock(guard);
  if (shown) {
    SayLocked(Format(Message::kInterrupted, {std::to_string(converted), std::to_string(total)}));
  }
  // Set last, since SayLocked drops text once it is true.
  ended = true;
}

}  // namespace bmp2bw
