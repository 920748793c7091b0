// The open file of one load, save or query, closed on every path out of the call.
#ifndef BWSHADE_BMP_FILE_STREAM_H
#define BWSHADE_BMP_FILE_STREAM_H

#include <cstdio>

namespace bwshade {

class FileStream {
 public:
  // A null path opens nothing, like a file that does not exist.
  FileStream(const char* path, const char* mode);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool IsOpen() const { return file != nullptr; }
  std::FILE* Get() const { return file; }
  // Flushes and closes; false when buffered bytes could not be written.
  bool Close();

 private:
  std::FILE* file;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_FILE_STREAM_H
