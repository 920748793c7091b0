// The DLL as a Windows host has it: loaded by name from the program's own folder, where the
// build puts this program beside it.
#ifndef BWSHADE_TESTS_WINDOWS_LOADED_LIBRARY_H
#define BWSHADE_TESTS_WINDOWS_LOADED_LIBRARY_H

#include <windows.h>

#include "targets/target_export.h"

namespace bwshade::test {

// Loaded on first use and kept; null when it cannot be loaded.
HMODULE LoadedLibrary();

// The function that GetProcAddress finds for name, which may also be an ordinal
// (MAKEINTRESOURCEA); null when there is none.
ShadeFunction LookUpExport(LPCSTR name);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_WINDOWS_LOADED_LIBRARY_H
