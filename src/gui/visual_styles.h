#pragma once
// The two functions of UxTheme.dll the window uses, looked up at run time in
// the system folder. UxTheme.dll is not one of the DLLs Windows always takes
// from the system folder (the KnownDLLs): importing it would let a
// UxTheme.dll planted next to the program, in a Downloads folder say, run
// inside the elevated process before wmain could restrict the DLL search.
#include <windows.h>

namespace zw::gui {

// Whether visual styles are on for this program (false without UxTheme.dll).
bool app_themed();

// Gives one control the classic, unthemed look.
void use_classic_look(HWND control);

}  // namespace zw::gui
