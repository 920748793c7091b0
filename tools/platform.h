// The system services bmp2bw needs, behind one interface: POSIX calls in platform_posix.cpp,
// Windows calls (wide-character names) in platform_windows.cpp. Paths are UTF-8 strings on both.
// A function that fails returns false, null or -1 and leaves the system's errno in `error`.
#ifndef BWSHADE_TOOLS_PLATFORM_H
#define BWSHADE_TOOLS_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Creates path as a new empty file (failing with EEXIST when the name is taken), with the mode and,
// where permitted, the owner of the file at modeFrom, or, when modeFrom is empty, the mode any
// new file would get.
std::FILE* CreateNewFile(const std::string& path, const std::string& modeFrom, int& error);
// Writes what the stream buffers and waits until the storage holds it.
bool FlushToStorage(std::FILE* stream, int& error);
std::int64_t SizeOfStream(std::FILE* stream, int& error);
// Puts the file at from in the place of target in one step, then makes the rename durable.
bool MoveIntoPlace(const std::string& from, const std::string& target, int& error);
// Removes a file; safe to call from an interrupt handler.
void RemoveFileNow(const char* path);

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
// On SIGINT, SIGTERM or SIGHUP (console control events on Windows) the registered unfinished
// outputs are removed before the process ends as the signal would end it; a closed pipe or an
// exceeded file size limit becomes a failed write instead of ending the process.
void InstallInterruptHandlers();

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_PLATFORM_H
