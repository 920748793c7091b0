#include "tools/conversion.h"

#include <cerrno>
#include <cstdio>

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "tools/atomic_output.h"
#include "tools/complete_picture.h"
#include "tools/formed_picture.h"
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

// Passes the picture on until the reader finds the data cut short: without --keep-partial the
// rest would only be white filler for an output that is thrown away.
class StopWhenCut final : public bwshade::ByteSink {
 public:
  StopWhenCut(bwshade::ByteSink& inner, const bwshade::BmpReader& reader)
      : inner(inner), reader(reader) {}
  bool Write(const void* bytes, std::size_t count) override {
    if (reader.Report().outcome == bwshade::LoadOutcome::kRowsCutShort) return false;
    return inner.Write(bytes, count);
  }
  int Error() const override { return inner.Error(); }
  bool CanSeek() const override { return inner.CanSeek(); }
  bool Seek(std::uint64_t offset) override { return inner.Seek(offset); }

 private:
  bwshade::ByteSink& inner;
  const bwshade::BmpReader& reader;
};

JobResult WriteConverted(const Job& job, InputStream& input, bwshade::BmpReader& reader,
                         const bwshade::FileSource& source, const OutputPlan& plan,
                         const ConversionOptions& options) {
  AtomicOutput output(plan);
  if (!output.Open()) {
    return WriteFailed(job, output.Error());
  }
  // Run-length rows get their sizes in the headers at the end, which an appended file cannot.
  if (options.form.save.runLength && !output.Sink().CanSeek()) {
    return Failed(Format(Message::kRunLengthAppends, {job.output}));
  }
  StopWhenCut stopping(output.Sink(), reader);
  bwshade::ByteSink& sink = options.keepPartial ? output.Sink() : stopping;
  const bool written = WriteFormedPicture(reader, options.form, sink);
  if (source.Error() != 0) return ReadFailed(job, source.Error());
  const bwshade::LoadReport report = reader.Report();
  std::string messages;
  if (report.outcome == bwshade::LoadOutcome::kRowsCutShort) {
    const std::string how = bwshade::DescribeLoad(report);
    if (!options.keepPartial) return Failed(Format(Message::kCutShort, {job.input, how}));
    messages = Format(Message::kCutShortKept, {job.input, how});
  }
  if (!written) {
    // A sink that gives no reason ran out of memory: the one-piece outputs collect in memory.
    return WriteFailed(job, sink.Error() != 0 ? sink.Error() : ENOMEM);
  }
  input.Close();
  if (!output.Commit()) {
    return WriteFailed(job, output.Error());
  }
  return {JobOutcome::kConverted, messages};
}

// A picture over the caller's own limit is named with it; other refusals as the load says them.
JobResult RefusedLoad(const Job& job, const bwshade::BmpReader& reader,
                      const bwshade::LoadReport& headers, const ConversionOptions& options) {
  const bwshade::BmpLayout& layout = reader.Layout();
  // Over the library's own limit the layout is not read, and the load's words say so.
  if (headers.outcome == bwshade::LoadOutcome::kTooLarge && options.maxPixels != 0 &&
      std::int64_t{layout.width} * layout.height > options.maxPixels) {
    return Failed(Format(Message::kOverMaxPixels,
                         {job.input, std::to_string(layout.width), std::to_string(layout.height),
                          std::to_string(options.maxPixels)}));
  }
  return Failed(Format(Message::kCannotLoad, {job.input, bwshade::DescribeLoad(headers)}));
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

  bwshade::FileSource source(input.Get());
  bwshade::LoadOptions limits;
  limits.dialect = bwshade::BmpDialect::kCommonVariants;
  if (options.maxPixels != 0) limits.maxPixels = options.maxPixels;
  bwshade::BmpReader reader(source, limits);
  const bwshade::LoadReport headers = reader.ReadHeaders();
  if (source.Error() != 0) {
    return ReadFailed(job, source.Error());
  }
  if (headers.outcome != bwshade::LoadOutcome::kLoaded) {
    return RefusedLoad(job, reader, headers, options);
  }
  return WriteConverted(job, input, reader, source, plan, options);
}

}  // namespace bmp2bw
