#pragma once
// What a Windows program does before anything else.

namespace zw {

// Loads DLLs from the system folder only, so a DLL planted next to the
// program or in the current folder (a download folder, say) is never loaded,
// even by an elevated run. Call it first thing in the entry point.
void restrict_dll_search();

}  // namespace zw
