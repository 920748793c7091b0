// The public row writer: the one codec writer (bmp/bmp_writer.h) on a path, memory or a FILE*.
// A path is written as a new file beside it that Finish puts in its place, so that no failure
// destroys the file that was there or leaves a partial one.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/byte_stream.h"
#include "bmp/file_stream.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image_limits.h"

namespace bwshade {
namespace {

// A name beside target that no file has yet, made unlikely to clash with another writer's by the
// writer's address and the time.
std::string NewNameBeside(const std::string& target, const void* writer) {
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string stem = target + ".partial-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(writer)) + "-" +
                           std::to_string(tick);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + "-" + std::to_string(attempt);
    if (!FileStream(name.c_str(), "rb").IsOpen()) return name;
  }
  return {};
}

// Puts the complete file in target's place; where renaming over a file is refused (Windows), the
// old file goes first.
bool Replace(const std::string& from, const std::string& target) {
  if (std::rename(from.c_str(), target.c_str()) == 0) return true;
  return std::remove(target.c_str()) == 0 && std::rename(from.c_str(), target.c_str()) == 0;
}

}  // namespace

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
      std::copy(palette, palette + IntegerPower(2, depth), table);
      format.palette = table;
    }
  }
  ~State() {
    if (ownFile != nullptr) std::fclose(ownFile);
    if (!temporary.empty()) std::remove(temporary.c_str());
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void WriteToPath(const char* path) {
    if (!valid || path == nullptr || !IsWritableForm(format.bitDepth, format.options)) return;
    try {
      target = path;
      temporary = NewNameBeside(target, this);
    } catch (const std::bad_alloc&) {
      temporary.clear();
    }
    if (temporary.empty()) return;
    ownFile = std::fopen(temporary.c_str(), "wb");
    if (ownFile == nullptr) {
      temporary.clear();
      return;
    }
    WriteToStream(ownFile);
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
    if (writer != nullptr) return;
    format.xResolution = horizontal;
    format.yResolution = vertical;
  }

  // The codec writer, its headers written on the first use.
  BmpWriter* Writer() {
    if (writer == nullptr && sink != nullptr && !headersFailed) {
      writer.reset(new (std::nothrow) BmpWriter(*sink, format));
      headersFailed = writer == nullptr || !writer->WriteHeaders();
    }
    return headersFailed ? nullptr : writer.get();
  }

  bool Finish() {
    BmpWriter* codec = Writer();
    if (codec == nullptr || !codec->Finish()) return false;
    if (output == nullptr) return true;
    if (std::fflush(output) != 0) return false;
    if (ownFile == nullptr) return true;
    const bool closed = std::fclose(ownFile) == 0;
    ownFile = nullptr;
    output = nullptr;
    if (!closed || !Replace(temporary, target)) return false;
    temporary.clear();
    return true;
  }

 private:
  BmpPictureFormat format;
  Pixel table[256] = {};
  bool valid = false;
  std::string target;
  std::string temporary;         // the new file while it is written; empty once it is in place
  std::FILE* ownFile = nullptr;  // the new file beside the path
  std::FILE* output = nullptr;   // the stream written: the caller's or ownFile
  std::unique_ptr<FileSink> fileSink;
  std::unique_ptr<MemorySink> memorySink;
  ByteSink* sink = nullptr;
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
