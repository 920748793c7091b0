#include "windows/loaded_library.h"

namespace bwshade::test {

HMODULE LoadedLibrary() {
  static const HMODULE module = LoadLibraryW(L"bwshade.dll");
  return module;
}

ShadeFunction LookUpExport(LPCSTR name) {
  const HMODULE module = LoadedLibrary();
  if (module == nullptr) return nullptr;
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<ShadeFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

ShadeFunction TargetExport() { return LookUpExport("BMP2BWShade"); }

}  // namespace bwshade::test
