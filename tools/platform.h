// The system services bmp2bw needs, behind one interface: POSIX calls in platform_posix.cpp,
// Windows calls (wide-character names) in platform_windows.cpp. Paths are UTF-8 strings on both.
// A function that fails returns false, null or -1 and leaves the system's errno in `error`.
#ifndef BWSHADE_TOOLS_PLATFORM_H
#define BWSHADE_TOOLS_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bwshade/atomic_path_sink.h"

namespace bmp2bw {

// Which file a name or an open stream reaches: device and inode, or volume and file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && file == other.file;
  }
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : file < other.file;
  }
};

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

struct FileFacts {
  FileKind kind = FileKind::kMissing;
  FileIdentity identity;
  int error = 0;  // why the file could not be examined; 0 for a file that is there or missing
};

// What the name leads to, following symbolic links.
FileFacts FactsOfPath(const std::string& path);
FileFacts FactsOfStream(std::FILE* stream);

std::FILE* OpenForReading(const std::string& path, int& error);
// Opens a file that is no regular file (a pipe or a device) to write into it as it is.
std::FILE* OpenForWriting(const std::string& path, int& error);
// The file a chain of symbolic links ends at; path itself when it is no link.
bool ResolveLinks(const std::string& path, std::string& target, int& error);

// The library's atomic path sink for target, which names it in the system's own encoding.
std::unique_ptr<bwshade::AtomicPathSink> NewReplacement(const std::string& target);
std::int64_t SizeOfStream(std::FILE* stream, int& error);

// The descriptor an output name stands for: 1 for "-" and /dev/stdout, 2 for /dev/stderr, N for
// /dev/fd/N and /proc/self/fd/N; -1 for any other name.
int DescriptorOfName(const std::string& name);
// What the open descriptor leads to; error EBADF when it is not open.
FileFacts FactsOfDescriptor(int descriptor);
// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file this process
// opens takes their place (messages or a picture would go into it).
void KeepStandardDescriptorsTaken();
bool DescriptorIsTerminal(int descriptor);
// True when the name leads to a terminal; only a device is opened to find out, never a FIFO.
bool NamesTerminal(const std::string& path);
// A stream of its own on a copy of an open descriptor; null when the descriptor is not open.
std::FILE* StreamOfDescriptor(int descriptor, int& error);
// An unnamed scratch file in the system's temporary folder, gone when closed.
std::FILE* CreateScratchFile(int& error);
// True for a stream whose every write goes to the end of its file (O_APPEND), wherever it seeks.
bool AppendsOnly(std::FILE* stream);
// Where the stream's descriptor reads and writes next, in bytes from the start of its file.
std::int64_t PositionOfStream(std::FILE* stream, int& error);
// Makes the file at least size bytes long, with the storage for them taken (a full disk or a
// file size limit fails here, before anything is written); new bytes are zeros.
bool ReserveSpace(std::FILE* stream, std::int64_t size, int& error);
// Cuts the file back to size bytes and puts its write position there.
bool CutBack(std::FILE* stream, std::int64_t size, int& error);

// The program's arguments after its name, as UTF-8 (Windows: from the wide command line).
std::vector<std::string> ArgumentWords(int argc, char** argv);
bool IsTerminal(std::FILE* stream);
void UseBinaryMode(std::FILE* stream);
// The system's own words for an errno value, such as "No space left on device".
std::string SystemReason(int error);

// The processors this process may run on (as nproc counts them), at least 1.
int UsableProcessors();
// Keeps the large buffers of a conversion in the heap for the next one: handing them back to
// the system and faulting them in again, in a process of many threads, stalls every thread.
void KeepBuffersForReuse();
// Takes SIGINT, SIGTERM, SIGHUP and SIGQUIT (console control events on Windows) in one thread of
// their own (with a small stack), which calls stop and then ends the process as the signal would
// have ended it; call it before any other thread starts. A closed pipe or an exceeded file size
// limit becomes a failed write instead of ending the process. False when the thread could not be
// started: nothing may then be written, since an interrupt could not undo it.
bool WatchInterrupts(void (*stop)(), int& error);

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PLATFORM_H
