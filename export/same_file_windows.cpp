/*
 * Opens each path in turn, reads its volume serial number and file index, and calls the two the
 * same file only when both lookups succeed and all three numbers agree.
 */
#include <windows.h>

#include "export/same_file.h"

namespace bwshade {
namespace {

// The volume and file index that identify a file, whatever name or link reaches it.
bool IdentifyFile(const char* path, BY_HANDLE_FILE_INFORMATION& information) {
  // Access 0 asks for attributes only, OPEN_EXISTING keeps a missing output from being created
  // here, and backup semantics let a directory be opened too.
  const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool identified = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  return identified;
}

}  // namespace

bool NameSameFile(const char* first, const char* second) {
  if (first == nullptr || second == nullptr) return false;
  BY_HANDLE_FILE_INFORMATION firstInformation;
  BY_HANDLE_FILE_INFORMATION secondInformation;
  // A file index is unique only within its volume, so the serial number must match as well.
  return IdentifyFile(first, firstInformation) && IdentifyFile(second, secondInformation) &&
         firstInformation.dwVolumeSerialNumber == secondInformation.dwVolumeSerialNumber &&
         firstInformation.nFileIndexHigh == secondInformation.nFileIndexHigh &&
         firstInformation.nFileIndexLow == secondInformation.nFileIndexLow;
}

}  // namespace bwshade
