// The strict dialect's header judgement in the public verdict's words: a mapping from the load's
// outcomes, whose phrases it shares.
#include "bmp/load_phrases.h"
#include "bmp/opened_source.h"
#include "bmp/strict_headers.h"
#include "bwshade/bmp_format.h"

namespace bwshade {
namespace {

// Which verdict each outcome of the strict headers is, in one table read both ways: a verdict's
// outcome is the first listed with it. A cut or a lack of memory come only after the headers.
struct Correspondence {
  HeaderVerdict verdict;
  LoadOutcome outcome;
};

constexpr Correspondence kCorrespondences[] = {
    {HeaderVerdict::kAccepted, LoadOutcome::kLoaded},
    {HeaderVerdict::kCannotOpen, LoadOutcome::kCannotOpen},
    {HeaderVerdict::kNotBmp, LoadOutcome::kNotBmp},
    {HeaderVerdict::kTruncatedHeader, LoadOutcome::kTruncatedHeader},
    {HeaderVerdict::kUnsupportedCompression, LoadOutcome::kUnsupportedCompression},
    {HeaderVerdict::kUnsupportedBitCount, LoadOutcome::kUnsupportedBitCount},
    {HeaderVerdict::kBadDimensions, LoadOutcome::kBadDimensions},
    {HeaderVerdict::kTooLarge, LoadOutcome::kTooLarge},
    {HeaderVerdict::kAccepted, LoadOutcome::kRowsCutShort},
    {HeaderVerdict::kUnsupportedCompression, LoadOutcome::kUnsupportedHeader},
    {HeaderVerdict::kTooLarge, LoadOutcome::kOutOfMemory},
};

HeaderVerdict VerdictOf(LoadOutcome outcome) {
  for (const Correspondence& entry : kCorrespondences) {
    if (entry.outcome == outcome) return entry.verdict;
  }
  return HeaderVerdict::kTooLarge;
}

LoadOutcome OutcomeOf(HeaderVerdict verdict) {
  for (const Correspondence& entry : kCorrespondences) {
    if (entry.verdict == verdict) return entry.outcome;
  }
  return LoadOutcome::kTooLarge;
}

HeaderVerdict InspectSource(OpenedSource& opened) {
  if (!opened.IsOpen()) return HeaderVerdict::kCannotOpen;
  BmpLayout layout;
  bool headersComplete = false;
  return VerdictOf(ReadStrictHeaders(opened.Source(), layout, headersComplete).outcome);
}

}  // namespace

HeaderVerdict CheckHeaders(const FileHeader& fileHeader, const InfoHeader& infoHeader) {
  return VerdictOf(JudgeStrictHeaders(fileHeader, infoHeader));
}

HeaderVerdict InspectBmpFile(const char* path) {
  OpenedSource opened(path);
  return InspectSource(opened);
}

HeaderVerdict InspectBmpMemory(const std::uint8_t* data, std::size_t size) {
  OpenedSource opened(data, size);
  return InspectSource(opened);
}

const char* DescribeVerdict(HeaderVerdict verdict) {
  // An accepted header is not yet a loaded picture.
  return verdict == HeaderVerdict::kAccepted ? "accepted" : OutcomePhrase(OutcomeOf(verdict));
}

}  // namespace bwshade
