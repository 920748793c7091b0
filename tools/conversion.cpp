#include "tools/conversion.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "bwshade/bmp_format.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image_limits.h"
#include "bwshade/picture_pipeline.h"
#include "tools/atomic_output.h"
#include "tools/complete_picture.h"
#include "tools/messages.h"

namespace bmp2bw {
namespace {

// The input stream, closed when the conversion ends; standard input is left open.
class InputStream {
 public:
  explicit InputStream(const std::string& name) {
    if (name == "-") {
      stream = stdin;
      UseBinaryMode(stdin);
    } else {
      stream = OpenForReading(name, error);
      owned = stream != nullptr;
    }
  }
  ~InputStream() { Close(); }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  std::FILE* Get() const { return stream; }
  // Closes the input before its name is replaced, which Windows refuses for an open file.
  void Close() {
    if (owned) std::fclose(stream);
    owned = false;
  }
  int Error() const { return error; }

 private:
  std::FILE* stream = nullptr;
  bool owned = false;
  int error = 0;
};

JobResult Failed(std::string messages) { return {JobOutcome::kFailed, std::move(messages)}; }

JobResult ReadFailed(const Job& job, int error) {
  return Failed(Format(Message::kCannotReadInput, {job.input, SystemReason(error)}));
}

JobResult WriteFailed(const Job& job, int error) {
  return Failed(Format(Message::kCannotWriteOutput, {job.output, SystemReason(error)}));
}

// With -o: the input that the output would replace, or an empty name when it replaces none.
std::string ReplacedInput(const OutputPlan& plan, const FileFacts& input,
                          const ConversionOptions& options) {
  if (options.protectedInputs == nullptr || plan.facts.kind == FileKind::kMissing) return "";
  const auto found = options.protectedInputs->find(plan.facts.identity);
  if (found == options.protectedInputs->end()) return "";
  if (options.allowInPlace && plan.facts.identity == input.identity) return "";
  return found->second;
}

// The pipeline's steps for the form asked for: by default the export's picture.
bwshade::PictureSteps StepsOf(const ConversionOptions& options) {
  const OutputForm& form = options.form;
  bwshade::PictureSteps steps;
  steps.load.dialect = bwshade::BmpDialect::kCommonVariants;
  if (options.maxPixels != 0) steps.load.maxPixels = options.maxPixels;
  steps.geometry = form.geometry;
  steps.shade = !form.noShade;
  steps.dither = form.dither;
  steps.depth = form.depth;
  steps.table = form.grey ? bwshade::PictureTable::kGreyRamp : bwshade::PictureTable::kStandard;
  if (!form.palette.empty()) {
    steps.table = bwshade::PictureTable::kCaller;
    steps.palette = form.palette.data();
    steps.paletteColours = static_cast<int>(form.palette.size());
  }
  steps.save = form.save;
  // A picture without alpha stays visible under the 124-byte header's alpha mask.
  steps.opaqueWithoutAlpha = form.save.v5Header;
  // Without --keep-partial the rest would only be white filler for an output thrown away.
  steps.writeCutShort = options.keepPartial;
  return steps;
}

// The output as the pipeline's sink, seeking where the output can.
bwshade::PictureSink SinkOf(bwshade::ByteSink& output) {
  auto write = [&output](const void* bytes, std::size_t count, int& error) {
    const bool written = output.Write(bytes, count);
    if (!written) error = output.Error();
    return written;
  };
  if (!output.CanSeek()) return bwshade::PictureSink::Callback(write);
  return bwshade::PictureSink::Callback(write, [&output](std::uint64_t offset, int& error) {
    const bool moved = output.Seek(offset);
    if (!moved) error = output.Error();
    return moved;
  });
}

JobResult WriteConverted(const Job& job, InputStream& input, bwshade::PictureConversion& conversion,
                         const OutputPlan& plan, const ConversionOptions& options) {
  AtomicOutput output(plan);
  if (!output.Open()) {
    return WriteFailed(job, output.Error());
  }
  // Run-length rows get their sizes in the headers at the end, which an appended file cannot.
  if (options.form.save.runLength && !output.Sink().CanSeek()) {
    return Failed(Format(Message::kRunLengthAppends, {job.output}));
  }
  const bwshade::ConversionReport report = conversion.WriteTo(SinkOf(output.Sink()));
  if (report.readError != 0) return ReadFailed(job, report.readError);
  std::string messages;
  if (report.load.outcome == bwshade::LoadOutcome::kRowsCutShort) {
    const std::string how = bwshade::DescribeLoad(report.load);
    if (!options.keepPartial) return Failed(Format(Message::kCutShort, {job.input, how}));
    messages = Format(Message::kCutShortKept, {job.input, how});
  }
  if (report.load.outcome == bwshade::LoadOutcome::kOutOfMemory) {
    return Failed(Format(Message::kCannotLoad, {job.input, bwshade::DescribeLoad(report.load)}));
  }
  if (!report.written) {
    // A sink that gives no reason ran out of memory: the one-piece outputs collect in memory.
    return WriteFailed(job, report.writeError != 0 ? report.writeError : ENOMEM);
  }
  input.Close();
  if (!output.Commit()) {
    return WriteFailed(job, output.Error());
  }
  return {JobOutcome::kConverted, messages};
}

// A picture over the caller's own limit is named with it; other refusals as the load says them.
JobResult RefusedLoad(const Job& job, const bwshade::PictureConversion& conversion,
                      const ConversionOptions& options) {
  const bwshade::LoadReport& headers = conversion.Headers();
  // Over the library's own limit the load's words say so.
  if (headers.outcome == bwshade::LoadOutcome::kTooLarge && options.maxPixels != 0 &&
      std::int64_t{conversion.Width()} * conversion.Height() > options.maxPixels) {
    return Failed(Format(Message::kOverMaxPixels,
                         {job.input, std::to_string(conversion.Width()),
                          std::to_string(conversion.Height()), std::to_string(options.maxPixels)}));
  }
  return Failed(Format(Message::kCannotLoad, {job.input, bwshade::DescribeLoad(headers)}));
}

// The fitted picture over the pixel limit is refused before an output is opened: the box was
// checked with the arguments, the longer side's other side hangs on the input.
JobResult RefusedFit(const Job& job, const bwshade::PictureConversion& conversion,
                     const ConversionOptions& options) {
  const bwshade::PictureSize size =
      bwshade::GeometrySize(options.form.geometry, conversion.Width(), conversion.Height());
  const std::int64_t limit = options.maxPixels != 0 ? options.maxPixels : bwshade::kMaxImagePixels;
  if (std::int64_t{size.width} * size.height <= limit &&
      bwshade::IsStorableSize(size.width, size.height)) {
    return {JobOutcome::kConverted, ""};
  }
  return Failed(Format(
      Message::kFittedOverMaxPixels,
      {job.input, std::to_string(size.width), std::to_string(size.height), std::to_string(limit)}));
}

}  // namespace

JobResult Convert(const Job& job, const ConversionOptions& options) {
  if (!job.refusal.empty()) return Failed(job.refusal);
  if (options.skipExisting && DescriptorOfName(job.output) < 0 && IsCompletePicture(job.output)) {
    return {JobOutcome::kSkipped, ""};
  }
  InputStream input(job.input);
  if (input.Get() == nullptr) {
    return Failed(Format(Message::kCannotOpenInput, {job.input, SystemReason(input.Error())}));
  }
  const FileFacts inputFacts = FactsOfStream(input.Get());
  if (inputFacts.kind == FileKind::kDirectory) {
    return Failed(Format(Message::kInputIsDirectory, {job.input}));
  }
  const OutputPlan plan = PlanOutput(job.output);
  if (plan.error != 0) {
    return WriteFailed(job, plan.error);
  }
  // Its picture would be written over the very bytes being read.
  if (plan.kind == OutputKind::kDescriptor) {
    const FileFacts output = FactsOfDescriptor(plan.descriptor);
    if (output.kind == FileKind::kRegular && output.identity == inputFacts.identity) {
      return Failed(Format(Message::kOutputIsInput, {job.output, job.input}));
    }
  }
  const std::string replaced = ReplacedInput(plan, inputFacts, options);
  if (!replaced.empty()) {
    // --in-place allows only an output's own input.
    const Message message =
        options.allowInPlace ? Message::kWouldReplaceOtherInput : Message::kWouldReplaceInput;
    return Failed(Format(message, {job.output, replaced}));
  }

  bwshade::PictureConversion conversion(bwshade::PictureSource::Stream(input.Get()),
                                        StepsOf(options));
  if (conversion.ReadError() != 0) {
    return ReadFailed(job, conversion.ReadError());
  }
  if (conversion.Headers().outcome != bwshade::LoadOutcome::kLoaded) {
    return RefusedLoad(job, conversion, options);
  }
  const JobResult refused = RefusedFit(job, conversion, options);
  if (refused.outcome == JobOutcome::kFailed) return refused;
  return WriteConverted(job, input, conversion, plan, options);
}

}  // namespace bmp2bw
