// The platform layer on Windows: UTF-8 names become wide ones at every call, so any file name
// works whatever the ANSI code page. A replacement is flushed with FlushFileBuffers and put in
// place with MoveFileExW, write-through; an unfinished output is opened with FILE_SHARE_DELETE so
// that a console interrupt can delete it while it is open.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "tools/path_names.h"
#include "tools/platform.h"

namespace bmp2bw {
namespace {

// Callers and SystemReason work with errno values, so Windows codes are folded into them.
// FactsOfPath depends on the ENOENT group to tell a missing file from one it cannot examine; a
// code not listed becomes EIO.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Writes error only on failure, so a caller that tests it afterwards must pass it in as 0. Length
// -1 counts the closing zero, so even empty text gives 1, and 0 means a failure such as invalid
// UTF-8.
std::wstring Wide(const std::string& text, int& error) {
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
  if (length <= 0) {
    error = EINVAL;
    return std::wstring();
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, &wide[0], length);
  // Drops the zero the call wrote: "a.bmp" converts to 6 units and leaves 5.
  wide.pop_back();
  return wide;
}

std::string Narrow(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], length, nullptr, nullptr);
  text.pop_back();
  return text;
}

// The handle is borrowed: it still belongs to the stream's descriptor and must not be closed by
// itself.
HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

FileFacts FactsOfHandle(HANDLE handle) {
  FileFacts facts;
  const DWORD type = GetFileType(handle);
  // Pipes and consoles have no file index, so their identity stays all zeros and cannot tell two
  // of them apart.
  if (type != FILE_TYPE_DISK) {
    facts.kind = FileKind::kOther;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) {
    facts.error = ErrnoOf(GetLastError());
    return facts;
  }
  facts.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kDirectory
                                                                              : FileKind::kRegular;
  // The cast comes before the shift because the high half has only 32 bits: high 1 and low 2 give
  // 0x100000002.
  facts.identity = {
      information.dwVolumeSerialNumber,
      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
  return facts;
}

// A console handler is passed nothing but the event, so the function to call has to wait here.
void (*stopOnInterrupt)() = nullptr;

// Runs in a thread of its own, which the system starts for the event.
BOOL WINAPI EndOnConsoleEvent(DWORD) {
  stopOnInterrupt();
  return FALSE;  // the next handler, the system's, ends the process
}

// Takes over the handle, also on failure. Once _open_osfhandle succeeds the descriptor owns it and
// _close closes both; before that, only CloseHandle can release it.
std::FILE* StreamOfHandle(HANDLE handle, int& error) {
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
  if (stream == nullptr) {
    error = EMFILE;
    if (descriptor >= 0) {
      _close(descriptor);
    } else {
      CloseHandle(handle);
    }
  }
  return stream;
}

}  // namespace

FileFacts FactsOfPath(const std::string& path) {
  FileFacts facts;
  // A name that is not UTF-8 returns with kind still kMissing, so error has to be looked at before
  // kind.
  const std::wstring wide = Wide(path, facts.error);
  if (facts.error != 0) return facts;
  // No access asked for: the file's identity and kind only, directories included.
  const HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = ErrnoOf(GetLastError());
    // A missing file is an answer, not a failure: error 0 with kind kMissing. A denied one keeps
    // EACCES.
    facts.error = error == ENOENT ? 0 : error;
    return facts;
  }
  facts = FactsOfHandle(handle);
  CloseHandle(handle);
  return facts;
}

FileFacts FactsOfStream(std::FILE* stream) { return FactsOfHandle(HandleOf(stream)); }

FileFacts FactsOfDescriptor(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) {
    FileFacts facts;
    facts.error = EBADF;
    return facts;
  }
  return FactsOfHandle(handle);
}

// Not needed: Windows shells start every program with its three standard streams open.
void KeepStandardDescriptorsTaken() {}

bool DescriptorIsTerminal(int descriptor) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode) != 0;
}

// The console's own names; no other name is opened to find out, as opening a named pipe would
// take one of its instances.
bool NamesTerminal(const std::string& path) {
  std::string name = BaseName(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "con" || name == "conout$" || name == "conin$";
}

std::FILE* OpenForReading(const std::string& path, int& error) {
  const std::wstring wide = Wide(path, error);
  if (error != 0) return nullptr;
  std::FILE* stream = _wfopen(wide.c_str(), L"rb");
  if (stream == nullptr) error = errno;
  return stream;
}

std::FILE* OpenForWriting(const std::string& path, int& error) {
  const std::wstring wide = Wide(path, error);
  if (error != 0) return nullptr;
  std::FILE* stream = _wfopen(wide.c_str(), L"wb");
  if (stream == nullptr) error = errno;
  return stream;
}

bool ResolveLinks(const std::string& path, std::string& target, int&) {
  // Symbolic links are rare on Windows and need privileges to make: a link is replaced itself.
  target = path;
  return true;
}

// Counts what the system holds; bytes still in the stream's buffer are not included until they are
// flushed.
std::int64_t SizeOfStream(std::FILE* stream, int& error) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(stream), &size)) {
    error = ErrnoOf(GetLastError());
    return -1;
  }
  return size.QuadPart;
}

std::unique_ptr<bwshade::AtomicPathSink> NewReplacement(const std::string& target) {
  int error = 0;
  const std::wstring wide = Wide(target, error);
  return std::make_unique<bwshade::AtomicPathSink>(error == 0 ? wide.c_str() : L"");
}

// The /dev and /proc names have no meaning here and count as ordinary file names.
int DescriptorOfName(const std::string& name) { return name == "-" ? 1 : -1; }

// Works on a duplicate, so closing the returned stream leaves the original descriptor open.
std::FILE* StreamOfDescriptor(int descriptor, int& error) {
  const int copy = _dup(descriptor);
  std::FILE* stream = copy < 0 ? nullptr : _fdopen(copy, "wb");
  if (stream == nullptr) {
    // Read before _close, which may change errno.
    error = errno;
    if (copy >= 0) _close(copy);
  }
  return stream;
}

std::FILE* CreateScratchFile(int& error) {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW also creates the empty file to reserve the name. That
  // is why the open below uses CREATE_ALWAYS, not CREATE_NEW.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"b2b", 0, name) == 0) {
    error = ErrnoOf(GetLastError());
    return nullptr;
  }
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
    // Delete-on-close never took effect, so the reserved file has to be removed by hand, after the
    // error has been read.
    DeleteFileW(name);
    return nullptr;
  }
  return StreamOfHandle(handle, error);
}

// The C runtime keeps its append mode to itself; cmd's >> opens at the end without it.
bool AppendsOnly(std::FILE*) { return false; }

std::int64_t PositionOfStream(std::FILE* stream, int& error) {
  const __int64 position = _lseeki64(_fileno(stream), 0, SEEK_CUR);
  if (position < 0) error = errno;
  return position;
}

bool ReserveSpace(std::FILE* stream, std::int64_t size, int& error) {
  const std::int64_t now = _filelengthi64(_fileno(stream));
  if (now < 0) {
    error = errno;
    return false;
  }
  if (now >= size) return true;
  error = _chsize_s(_fileno(stream), size);  // writes the zeros, so the storage is taken
  return error == 0;
}

// Flushes first so that buffered bytes cannot land after the cut. A file of 100 bytes grown to 140
// goes back to 100 with its position at 100; left at 140, the next write would leave a gap.
bool CutBack(std::FILE* stream, std::int64_t size, int& error) {
  std::fflush(stream);
  const int descriptor = _fileno(stream);
  // _chsize_s returns the errno value itself, while _lseeki64 returns -1 and sets errno.
  error = _chsize_s(descriptor, size);
  if (error == 0 && _lseeki64(descriptor, size, SEEK_SET) < 0) error = errno;
  return error == 0;
}

// Ignores argc and argv, which hold the words in the ANSI code page and may have lost characters.
std::vector<std::string> ArgumentWords(int, char**) {
  int count = 0;
  // The words come as one block that LocalFree releases; Narrow copies each one before that
  // happens.
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  std::vector<std::string> result;
  // Starts at 1 to skip the program's name. If the split failed, words is null and the list stays
  // empty.
  for (int i = 1; words != nullptr && i < count; ++i) result.push_back(Narrow(words.get()[i]));
  return result;
}

// A console, not any character device: _isatty is true for NUL as well.
bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  // The call succeeds for console handles only, so its success is the answer and the mode is not
  // used.
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

// In text mode the runtime would write each byte 0x0A as 0x0D 0x0A, which would corrupt picture
// data.
void UseBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

std::string SystemReason(int error) { return std::strerror(error); }

int UsableProcessors() {
  // hardware_concurrency may return 0 when the count is unknown; that becomes 1.
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

void KeepBuffersForReuse() {}

bool WatchInterrupts(void (*stop)(), int& error) {
  stopOnInterrupt = stop;
  if (SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE)) return true;
  error = ENOMEM;  // the handler list could not grow
  return false;
}

}  // namespace bmp2bw
