#pragma once
// What the program's edit controls do beyond the standard ones: keys that
// work like the rest of the window, and line breaks that suit paths.
#include <windows.h>

namespace zw::gui {

// Makes an edit control behave in the keyboard loop: Ctrl+A selects all, and
// Tab, Enter and Esc are left to the dialog manager even in a multi-line edit
// (so Tab leaves the log and Esc closes a text window).
void install_edit_keys(HWND edit);

// Lets a multi-line edit wrap long paths after a "\\" or "/" as well as at
// spaces, so a path isn't cut in the middle of a folder name. The text itself
// stays as it is, so what is copied from the edit is the real path.
void wrap_at_path_separators(HWND edit);
// The word-break rule behind it (an EditWordBreakProc), for the tests.
int CALLBACK path_word_break(LPWSTR text, int current, int length, int code);

}  // namespace zw::gui
