// The public row writer: the one codec writer (bmp/bmp_writer.h) on a path, memory or a FILE*.
// A path is written through the library's atomic path sink, which Finish commits, so that no
// failure destroys the file that was there or leaves a partial one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/byte_stream.h"
#include "bwshade/atomic_path_sink.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image_limits.h"

namespace bwshade {

// Ties one sink to the codec writer. An invalid picture, a null target or a sink that cannot be
// made leaves sink null; Writer then gives null and the row calls and Finish return false, so a
// caller learns of a failed construction at the first of these calls.
class BmpRowWriter::State {
 public:
  State(int width, int height, int depth, const Pixel* palette, const BmpSaveOptions& options) {
    format.width = width;
    format.height = height;
    format.bitDepth = depth;
    format.options = options;
    const bool indexed = IsWrittenThroughTable(depth);
    valid = width >= 1 && height >= 1 && (IsSupportedDepth(depth) || indexed) &&
            (!indexed || palette != nullptr);
    if (valid && indexed) {
      // The caller's palette must hold 2^depth entries, 16 at 4 bits, and may go away after
      // construction. The codec writer's own copy of format still points to this table, so a State
      // cannot be copied and must outlive the writer.
      std::copy(palette, palette + IntegerPower(2, depth), table);
      format.palette = table;
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void WriteToPath(const char* path) {
    // The form is judged before the sink is made, so that run-length coding of top-down rows,
    // which WriteHeaders would refuse later, fails without the path being opened.
    if (!valid || path == nullptr || !IsWritableForm(format.bitDepth, format.options)) return;
    pathSink.reset(new (std::nothrow) AtomicPathSink(path));
    if (pathSink == nullptr || !pathSink->IsOpen()) return;
    sink = pathSink.get();
  }
  void WriteToStream(std::FILE* stream) {
    if (!valid || stream == nullptr) return;
    fileSink.reset(new (std::nothrow) FileSink(stream));
    sink = fileSink.get();
    output = stream;
  }
  void WriteToMemory(std::vector<std::uint8_t>& bytes) {
    if (!valid) return;
    bytes.clear();
    memorySink.reset(new (std::nothrow) MemorySink(bytes));
    sink = memorySink.get();
  }

  void SetResolution(int horizontal, int vertical) {
    // The headers hold the resolution and are written as soon as writer is made, so a later change
    // could not reach the file and is ignored.
    if (writer != nullptr) return;
    format.xResolution = horizontal;
    format.yResolution = vertical;
  }

  // The codec writer, its headers written on the first use.
  BmpWriter* Writer() {
    // There is one attempt only: headersFailed stays set, so a second set of headers cannot land
    // behind a partial first one.
    if (writer == nullptr && sink != nullptr && !headersFailed) {
      writer.reset(new (std::nothrow) BmpWriter(*sink, format));
      headersFailed = writer == nullptr || !writer->WriteHeaders();
    }
    return headersFailed ? nullptr : writer.get();
  }

  bool Finish() {
    BmpWriter* codec = Writer();
    if (codec == nullptr || !codec->Finish()) return false;
    // Commit comes only after the codec has found every row written; a failure before this point
    // leaves the path uncommitted.
    if (pathSink != nullptr) return pathSink->Commit();
    // fwrite may have left bytes in the stream's buffer, so the flush brings a late write error
    // into the result.
    return output == nullptr || std::fflush(output) == 0;
  }

 private:
  BmpPictureFormat format;
  Pixel table[256] = {};
  bool valid = false;
  std::unique_ptr<AtomicPathSink> pathSink;
  std::FILE* output = nullptr;  // the caller's stream
  std::unique_ptr<FileSink> fileSink;
  std::unique_ptr<MemorySink> memorySink;
  ByteSink* sink = nullptr;
  // Holds a reference to the sink, so it is declared after the sinks and destroyed before them.
  std::unique_ptr<BmpWriter> writer;
  bool headersFailed = false;
};

BmpRowWriter::BmpRowWriter(const char* path, int width, int height, int depth, const Pixel* palette,
                           const BmpSaveOptions& options)
    : state(new (std::nothrow) State(width, height, depth, palette, options)) {
  if (state != nullptr) state->WriteToPath(path);
}

BmpRowWriter::BmpRowWriter(std::vector<std::uint8_t>& bytes, int width, int height, int depth,
                           const Pixel* palette, const BmpSaveOptions& options)
    : state(new (std::nothrow) State(width, height, depth, palette, options)) {
  if (state != nullptr) state->WriteToMemory(bytes);
}

BmpRowWriter::BmpRowWriter(std::FILE* stream, int width, int height, int depth,
                           const Pixel* palette, const BmpSaveOptions& options)
    : state(new (std::nothrow) State(width, height, depth, palette, options)) {
  if (state != nullptr) state->WriteToStream(stream);
}

BmpRowWriter::~BmpRowWriter() = default;

void BmpRowWriter::SetResolution(int horizontal, int vertical) {
  if (state != nullptr) state->SetResolution(horizontal, vertical);
}

bool BmpRowWriter::WriteRows(const Pixel* rows, int count) {
  // Null rows are let through when count is 0; such a call still writes the headers if they are
  // due.
  BmpWriter* writer =
      state != nullptr && (rows != nullptr || count == 0) ? state->Writer() : nullptr;
  return writer != nullptr && writer->WriteRows(rows, count);
}

bool BmpRowWriter::WriteRowsAt(int fileRow, const Pixel* rows, int count) {
  BmpWriter* writer =
      state != nullptr && (rows != nullptr || count == 0) ? state->Writer() : nullptr;
  return writer != nullptr && writer->WriteRowsAt(fileRow, rows, count);
}

bool BmpRowWriter::Finish() { return state != nullptr && state->Finish(); }

}  // namespace bwshade
