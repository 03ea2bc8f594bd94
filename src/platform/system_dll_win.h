#pragma once
// Functions of DLLs the program does not import, looked up when they are
// needed. Only DLLs Windows always takes from its own folder (the KnownDLLs)
// may be imported; any other DLL, or one that would slow every start, comes
// from here, and from the system folder only.
#include <windows.h>

namespace zw {

// The function `name` of the system DLL `dll`, or null when either is
// missing (the error is in GetLastError). The DLL stays loaded.
template <typename Function>
Function system_function(const wchar_t* dll, const char* name) {
  const HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  // Through void(*)(), the one cast GCC accepts between unrelated function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace zw
