#pragma once
// What every top-level window of the program does alike in its window
// procedure: its size on the screen, the DPI change, the keyboard focus and
// the colour of read-only text.
#include <windows.h>

namespace zw::gui {

// Answers WM_GETMINMAXINFO: a minimum client size at 96 DPI, scaled to the
// window's DPI and grown by its frame (and menu), yet never beyond the work
// area of its screen, so the window still fits on a small or zoomed display.
void set_min_track_size(HWND hwnd, LPARAM minmaxinfo, int client_width, int client_height,
                        bool has_menu);

// The work area (the screen without the taskbar) of the monitor a window
// is on, or of the monitor `fallback` names when it is on none.
RECT work_area(HWND hwnd, DWORD fallback = MONITOR_DEFAULTTONEAREST);

// WM_DPICHANGED: takes the rectangle Windows suggests for the new DPI.
void take_suggested_rect(HWND hwnd, LPARAM suggested);
// WM_ACTIVATE: keeps the keyboard where the user left it, in `first` the
// first time (or when that child can't take it any more).
void keep_focus(HWND window, WPARAM activate, HWND& last_focus, HWND first);
// WM_CTLCOLORSTATIC for a read-only edit: it reads best on the window colour,
// not greyed out.
LRESULT window_coloured(WPARAM dc);

}  // namespace zw::gui
