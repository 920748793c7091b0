// Every line bmp2bw shows a user, in one table, so that wording is decided in one place.
#ifndef BWSHADE_TOOLS_MESSAGES_H
#define BWSHADE_TOOLS_MESSAGES_H

#include <initializer_list>
#include <string>

namespace bmp2bw {

enum class Message {
  kUsage,
  kVersion,
  kTryHelp,
  kUnknownOption,
  kOptionNeedsDirectory,
  kOptionNeedsJobCount,
  kBadJobCount,
  kOptionNeedsPixelCount,
  kBadPixelCount,
  kOptionNeedsDepth,
  kBadDepth,
  kOptionNeedsMethod,
  kBadMethod,
  kOptionNeedsFitSize,
  kBadFitSize,
  kOptionNeedsRotation,
  kBadRotation,
  kOptionNeedsFilter,
  kBadFilter,
  kOptionNeedsColour,
  kBadBackground,
  kOptionNeedsBox,
  kBackgroundNeedsPadding,
  kFilterNeedsFit,
  kBoxOverMaxPixels,
  kFittedOverMaxPixels,
  kOptionNeedsGamma,
  kBadGamma,
  kOptionNeedsPalette,
  kBadPalette,
  kPaletteDepth,
  kOptionOnlyAtDepth,
  kOptionsExclude,
  kRunLengthTopDown,
  kRunLengthAppends,
  kRepeatedOption,
  kOptionTakesNoValue,
  kExpectedTwoFiles,
  kLastIsDirectory,
  kNoInputs,
  kOutputDirectoryMissing,
  kOutputDirectoryIsFile,
  kSameFileName,
  kStandardInputInBatch,
  kCannotOpenInput,
  kInputIsDirectory,
  kCannotReadInput,
  kCannotLoad,
  kOverMaxPixels,
  kCutShort,
  kCutShortKept,
  kCannotWriteOutput,
  kOutputIsTerminal,
  kOutputNamesTerminal,
  kOutputClosed,
  kInputIsTerminal,
  kCannotShow,
  kWouldReplaceInput,
  kWouldReplaceOtherInput,
  kOutputIsInput,
  kProgress,
  kClearProgress,
  kSummary,
  kSummaryWithSkipped,
  kInterrupted,
  kCannotWatchInterrupts,
};

// The message's text with each %s filled by the next of fields, in order. A field with control
// characters or bytes that are no UTF-8 is shown quoted as $'...', the form shells read back, so
// that every message is one line and names that cannot be shown can still be typed.
std::string Format(Message message, std::initializer_list<std::string> fields = {});

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_MESSAGES_H
