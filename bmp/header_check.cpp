// The strict dialect's header judgement in the public verdict's words: a mapping from the load's
// outcomes, whose phrases it shares.
#include "bmp/load_phrases.h"
#include "bmp/opened_source.h"
#include "bmp/strict_headers.h"
#include "bwshade/bmp_format.h"

namespace bwshade {
namespace {

HeaderVerdict VerdictOf(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kLoaded:
    case LoadOutcome::kRowsCutShort:
      return HeaderVerdict::kAccepted;
    case LoadOutcome::kCannotOpen:
      return HeaderVerdict::kCannotOpen;
    case LoadOutcome::kNotBmp:
      return HeaderVerdict::kNotBmp;
    case LoadOutcome::kTruncatedHeader:
      return HeaderVerdict::kTruncatedHeader;
    case LoadOutcome::kUnsupportedHeader:
    case LoadOutcome::kUnsupportedCompression:
      return HeaderVerdict::kUnsupportedCompression;
    case LoadOutcome::kUnsupportedBitCount:
      return HeaderVerdict::kUnsupportedBitCount;
    case LoadOutcome::kBadDimensions:
      return HeaderVerdict::kBadDimensions;
    case LoadOutcome::kTooLarge:
    case LoadOutcome::kOutOfMemory:
      return HeaderVerdict::kTooLarge;
  }
  return HeaderVerdict::kTooLarge;
}

LoadOutcome OutcomeOf(HeaderVerdict verdict) {
  switch (verdict) {
    case HeaderVerdict::kAccepted:
      return LoadOutcome::kLoaded;
    case HeaderVerdict::kCannotOpen:
      return LoadOutcome::kCannotOpen;
    case HeaderVerdict::kNotBmp:
      return LoadOutcome::kNotBmp;
    case HeaderVerdict::kTruncatedHeader:
      return LoadOutcome::kTruncatedHeader;
    case HeaderVerdict::kUnsupportedCompression:
      return LoadOutcome::kUnsupportedCompression;
    case HeaderVerdict::kUnsupportedBitCount:
      return LoadOutcome::kUnsupportedBitCount;
    case HeaderVerdict::kBadDimensions:
      return LoadOutcome::kBadDimensions;
    case HeaderVerdict::kTooLarge:
      return LoadOutcome::kTooLarge;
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
