// On Windows the narrow file functions take paths in the ANSI code page. Characters that the
// code page lacks would come out as best-fit look-alikes or the default character, so both are
// refused; where the ANSI code page is UTF-8, which takes neither request, only what is no valid
// UTF-16 (an unpaired surrogate) can fail, and that is refused instead.
#include <windows.h>

#include <new>

#include "export/path_conversion.h"

namespace bwshade {
namespace {

std::unique_ptr<char[]> EmptyPath() {
  std::unique_ptr<char[]> empty(new (std::nothrow) char[1]);
  if (empty != nullptr) empty[0] = '\0';
  return empty;
}

}  // namespace

std::unique_ptr<char[]> ToNarrowPath(const wchar_t* path) {
  if (path == nullptr) return nullptr;
  const UINT codePage = GetACP();
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  LPBOOL usedDefaultFlag = utf8 ? nullptr : &usedDefault;
  const int size =
      WideCharToMultiByte(codePage, flags, path, -1, nullptr, 0, nullptr, usedDefaultFlag);
  if (size <= 0 || usedDefault) return EmptyPath();
  std::unique_ptr<char[]> narrow(new (std::nothrow) char[static_cast<std::size_t>(size)]);
  if (narrow == nullptr) return nullptr;
  const int written =
      WideCharToMultiByte(codePage, flags, path, -1, narrow.get(), size, nullptr, usedDefaultFlag);
  if (written != size || usedDefault) return EmptyPath();
  return narrow;
}

}  // namespace bwshade
