// The public pipeline: its sources and sinks made byte sources and sinks of the codec, and the
// one engine between them.
#include "bwshade/picture_pipeline.h"

#include <cerrno>
#include <new>

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bmp/file_stream.h"
#include "bwshade/atomic_path_sink.h"
#include "pipeline/picture_engine.h"

namespace bwshade {
namespace {

// Carries a picture from a path, memory, a stdio stream, a callback or an image to the same choice
// of ends. PictureConversion builds a State, which opens the source and reads the headers at once,
// so that size and load outcome are known before a sink is named. WriteTo then wraps the sink as a
// ByteSink and passes it to Run, which calls the engine and sorts a failure into reading, writing
// or memory. Both steps share the reader and its place in the source, so a State runs the engine
// for one WriteTo; a later call gets the headers' report back.
class CallbackSource final : public ByteSource {
 public:
  explicit CallbackSource(const PictureReadFunction& read) : read(read) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    // A short read ends the source for good: the callback is not asked again. An empty function
    // counts as a source of no bytes.
    if (ended) return 0;
    int failure = 0;
    const std::size_t arrived = read ? read(buffer, count, failure) : 0;
    if (arrived < count) ended = true;
    // The first failure number is kept. One that comes with a full count is noted too, but does
    // not end the reading.
    if (failure != 0 && error == 0) error = failure;
    return arrived;
  }
  bool AtEnd() const override { return ended; }
  int Error() const override { return error; }

 private:
  // Refers to the function inside State's own copy of the source, which lives as long as the
  // State.
  const PictureReadFunction& read;
  bool ended = false;
  int error = 0;
};

class CallbackSink final : public ByteSink {
 public:
  CallbackSink(const PictureWriteFunction& write, const PictureSeekFunction& seek)
      : write(write), seek(seek) {}
  bool Write(const void* bytes, std::size_t count) override {
    int failure = 0;
    const bool written = write && write(bytes, count, failure);
    if (!written && error == 0) error = failure;
    return written;
  }
  int Error() const override { return error; }
  // An empty std::function converts to false, so a sink given no seek function says that it cannot
  // seek.
  bool CanSeek() const override { return static_cast<bool>(seek); }
  bool Seek(std::uint64_t offset) override {
    int failure = 0;
    const bool moved = seek && seek(offset, failure);
    if (!moved && error == 0) error = failure;
    return moved;
  }

 private:
  // Both refer to the PictureSink handed to WriteTo, which outlives this wrapper made for one
  // call.
  const PictureWriteFunction& write;
  const PictureSeekFunction& seek;
  int error = 0;
};

}  // namespace

PictureSource PictureSource::Path(const char* path) {
  PictureSource source;
  source.kind = Kind::kPath;
  source.path = path;
  return source;
}

PictureSource PictureSource::Memory(const std::uint8_t* data, std::size_t size) {
  PictureSource source;
  source.kind = Kind::kMemory;
  source.data = data;
  source.size = size;
  return source;
}

PictureSource PictureSource::Stream(std::FILE* stream) {
  PictureSource source;
  source.kind = Kind::kStream;
  source.stream = stream;
  return source;
}

PictureSource PictureSource::Callback(PictureReadFunction read) {
  PictureSource source;
  source.kind = Kind::kCallback;
  source.read = std::move(read);
  return source;
}

PictureSource PictureSource::Image(const RasterImage& image) {
  PictureSource source;
  source.kind = Kind::kImage;
  // Keeps the address alone, so the image must stay alive and in place until the conversion has
  // written it.
  source.image = &image;
  return source;
}

PictureSink PictureSink::Path(const char* path) {
  PictureSink sink;
  sink.kind = Kind::kPath;
  sink.path = path;
  return sink;
}

PictureSink PictureSink::Memory(std::vector<std::uint8_t>& bytes) {
  PictureSink sink;
  sink.kind = Kind::kMemory;
  sink.bytes = &bytes;
  return sink;
}

PictureSink PictureSink::Stream(std::FILE* stream) {
  PictureSink sink;
  sink.kind = Kind::kStream;
  sink.stream = stream;
  return sink;
}

PictureSink PictureSink::Callback(PictureWriteFunction write, PictureSeekFunction seek) {
  PictureSink sink;
  sink.kind = Kind::kCallback;
  sink.write = std::move(write);
  sink.seek = std::move(seek);
  return sink;
}

PictureSink PictureSink::Image(RasterImage& image) {
  PictureSink sink;
  sink.kind = Kind::kImage;
  sink.image = &image;
  return sink;
}

class PictureConversion::State {
 public:
  // Failures end up in headers instead of being thrown, except a bad_alloc from copying the
  // arguments. WriteTo then declines to run for any outcome but kLoaded.
  State(const PictureSource& given, const PictureSteps& steps) : given(given), steps(steps) {
    headers.dialect = steps.load.dialect;
    // An image has no headers to read: its rows all count as present, and neither source nor
    // reader is made. Run later knows this case by the null reader.
    if (given.kind == PictureSource::Kind::kImage) {
      headers.rowsExpected = given.image->Height();
      headers.rowsPresent = given.image->Height();
      return;
    }
    OpenSource();
    if (source == nullptr) {
      headers.outcome = LoadOutcome::kCannotOpen;
      return;
    }
    reader.reset(new (std::nothrow) BmpReader(*source, steps.load));
    if (reader == nullptr) {
      headers.outcome = LoadOutcome::kOutOfMemory;
      headers.systemError = ENOMEM;
      return;
    }
    headers = reader->ReadHeaders();
  }

  const LoadReport& Headers() const { return headers; }
  // Without a byte source the only number is the one noted while opening, such as errno for a path
  // that did not open.
  int ReadError() const { return source != nullptr ? source->Error() : headers.systemError; }
  int Width() const { return Side(true); }
  int Height() const { return Side(false); }

  ConversionReport WriteTo(const PictureSink& sink) {
    ConversionReport report;
    report.load = headers;
    if (used || headers.outcome != LoadOutcome::kLoaded) return report;
    // Set before the sink is looked at, so a path that cannot be opened or a null stream uses up
    // the conversion too.
    used = true;
    switch (sink.kind) {
      case PictureSink::Kind::kPath: {
        AtomicPathSink path(sink.path);
        const bool ran = path.IsOpen() && Run(path, report);
        // Commit is reached only after a full run. An error number that Run has set is kept;
        // otherwise the sink's own covers a failed open or commit.
        report.written = ran && path.Commit();
        if (!report.written && report.writeError == 0) report.writeError = path.Error();
        break;
      }
      case PictureSink::Kind::kMemory: {
        // The caller's old bytes go first, so even a run refused for its gamma costs them.
        sink.bytes->clear();
        MemorySink memory(*sink.bytes);
        report.written = Run(memory, report);
        break;
      }
      case PictureSink::Kind::kStream: {
        if (sink.stream == nullptr) break;
        FileSink file(sink.stream);
        // stdio may still hold the last bytes in its buffer, so a full disk can show up only at
        // the flush; written waits for it.
        report.written = Run(file, report) && std::fflush(sink.stream) == 0;
        if (!report.written && report.writeError == 0) report.writeError = file.Error();
        break;
      }
      case PictureSink::Kind::kCallback: {
        CallbackSink callback(sink.write, sink.seek);
        report.written = Run(callback, report);
        break;
      }
      case PictureSink::Kind::kImage: {
        // The image is what a load of the written file gives, so that it holds the table and
        // the entries the save would write.
        std::vector<std::uint8_t> bytes;
        MemorySink memory(bytes);
        LoadReport loaded;
        // The options are fixed here, since steps.load governs the source. The file is complete in
        // bytes before the image is touched, so source and sink may be the same image.
        report.written =
            Run(memory, report) &&
            sink.image->LoadFromMemory(bytes.data(), bytes.size(), loaded,
                                       LoadOptions{BmpDialect::kCommonVariants, kMaxImagePixels});
        break;
      }
    }
    return report;
  }

 private:
  void OpenSource() {
    switch (given.kind) {
      case PictureSource::Kind::kPath:
        file.reset(new (std::nothrow) FileStream(given.path, "rb"));
        if (file == nullptr || !file->IsOpen()) {
          headers.systemError = file == nullptr ? ENOMEM : errno;
          return;
        }
        source.reset(new (std::nothrow) FileSource(file->Get()));
        break;
      case PictureSource::Kind::kMemory:
        // Null with size 0 passes as an empty input, which the reader then judges; null with a
        // size leaves source unset, which becomes kCannotOpen.
        if (given.data == nullptr && given.size != 0) return;
        source.reset(new (std::nothrow) MemorySource(given.data, given.size));
        break;
      case PictureSource::Kind::kStream:
        if (given.stream == nullptr) return;
        source.reset(new (std::nothrow) FileSource(given.stream));
        break;
      case PictureSource::Kind::kCallback:
        source.reset(new (std::nothrow) CallbackSource(given.read));
        break;
      case PictureSource::Kind::kImage:
        break;
    }
  }

  // The sides of the source picture, before any step turns or fits it; 0 while the headers are not
  // complete.
  int Side(bool width) const {
    if (given.kind == PictureSource::Kind::kImage) {
      return width ? given.image->Width() : given.image->Height();
    }
    if (reader == nullptr || !reader->HeadersComplete()) return 0;
    return width ? reader->Layout().width : reader->Layout().height;
  }

  // Runs the engine into sink and fills in what the report learns from it.
  bool Run(ByteSink& sink, ConversionReport& report) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // This comes before the engine, so nothing is written.
    if (!(steps.dither.gamma >= 0.1 && steps.dither.gamma <= 10.0)) {
      report.writeError = EINVAL;
      return false;
    }
    bool written = false;
    // A null reader means an image here: a State whose reader could not be made has an outcome
    // that WriteTo turns away.
    if (reader == nullptr) {
      written = WriteImagePicture(*given.image, steps, sink);
    } else {
      written = WritePicture(*reader, steps, sink);
      report.load = reader->Report();
      report.readError = source->Error();
    }
    report.writeError = written ? 0 : sink.Error();
    // A cut picture that the steps do not allow is a refusal, and must not be taken for a lack of
    // memory below.
    const bool cut = report.load.outcome == LoadOutcome::kRowsCutShort && !steps.writeCutShort;
    // Short of a sink's reason or a refused cut, the engine failed for want of memory.
    if (!written && report.writeError == 0 && !cut && report.readError == 0) {
      report.load.outcome = LoadOutcome::kOutOfMemory;
      report.load.systemError = ENOMEM;
    }
    return written;
  }

  PictureSource given;
  PictureSteps steps;
  LoadReport headers;
  // The order matters: members are destroyed from the last up, so the reader goes before the
  // source it reads and the source before the file under it.
  std::unique_ptr<FileStream> file;
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<BmpReader> reader;
  bool used = false;
};

namespace {

LoadReport OutOfMemory() {
  LoadReport report;
  report.outcome = LoadOutcome::kOutOfMemory;
  report.systemError = ENOMEM;
  return report;
}

}  // namespace

// Nothing throws out of the pipeline: a shortage of memory anywhere is its report.
PictureConversion::PictureConversion(const PictureSource& source, const PictureSteps& steps) {
  try {
    state.reset(new State(source, steps));
  } catch (const std::bad_alloc&) {
    state.reset();
  }
}

// Defaulted below State, because deleting a State needs its full definition.
PictureConversion::~PictureConversion() = default;

const LoadReport& PictureConversion::Headers() const {
  // Headers returns a reference, so the report for a missing state needs an object that outlasts
  // the call.
  static const LoadReport kOutOfMemory = OutOfMemory();
  return state != nullptr ? state->Headers() : kOutOfMemory;
}

int PictureConversion::ReadError() const { return state != nullptr ? state->ReadError() : 0; }
int PictureConversion::Width() const { return state != nullptr ? state->Width() : 0; }
int PictureConversion::Height() const { return state != nullptr ? state->Height() : 0; }

ConversionReport PictureConversion::WriteTo(const PictureSink& sink) {
  ConversionReport report;
  // Filled in before the try, so the handler has a finished report to return.
  report.load = OutOfMemory();
  if (state == nullptr) return report;
  try {
    return state->WriteTo(sink);
  } catch (const std::bad_alloc&) {
    return report;
  }
}

ConversionReport ConvertPicture(const PictureSource& source, const PictureSteps& steps,
                                const PictureSink& sink) {
  // The temporary lives to the end of the statement. A source that failed to open still shows in
  // the result, as WriteTo copies the headers' report first.
  return PictureConversion(source, steps).WriteTo(sink);
}

}  // namespace bwshade
