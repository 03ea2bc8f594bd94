#pragma once
// Lengths and fonts at a window's DPI: sizes are written at 96 DPI and
// scaled, fonts are created anew for each DPI.
#include <windows.h>

namespace zw::gui {

// A length given at 96 DPI, at this DPI.
inline int scale(int px96, UINT dpi) { return MulDiv(px96, static_cast<int>(dpi), 96); }
UINT window_dpi(HWND hwnd);

// The system's message font (Segoe UI on current Windows) at this DPI.
HFONT create_message_font(UINT dpi);
// A named font at this DPI.
HFONT create_font(const wchar_t* face, int points, bool bold, UINT dpi);

}  // namespace zw::gui
