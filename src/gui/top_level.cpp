/*
 * Shared answers to window messages, called from the window procedures. Nothing is stored here:
 * the focus to return to lives in a variable the caller passes in. Sizes go from 96 DPI client
 * units to pixels with the frame, then are capped by the work area.
 */
#include "gui/top_level.h"

#include <algorithm>

#include "gui/dpi.h"

namespace zw::gui {

void set_min_track_size(HWND hwnd, LPARAM minmaxinfo, int client_width, int client_height,
                        bool has_menu) {
  const UINT dpi = window_dpi(hwnd);
  RECT r{0, 0, std::max(scale(client_width, dpi), 0), scale(client_height, dpi)};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), has_menu, 0,
                           dpi);
  const RECT work = work_area(hwnd);
  auto* info = reinterpret_cast<MINMAXINFO*>(minmaxinfo);
  info->ptMinTrackSize = POINT{std::min<LONG>(r.right - r.left, work.right - work.left),
                               std::min<LONG>(r.bottom - r.top, work.bottom - work.top)};
}

RECT work_area(HWND hwnd, DWORD fallback) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, fallback), &mi)) return mi.rcWork;
  // Reached when no monitor is found, as with MONITOR_DEFAULTTONULL. The whole virtual screen is
  // used then; its origin can be negative.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void take_suggested_rect(HWND hwnd, LPARAM suggested) {
  const RECT* r = reinterpret_cast<const RECT*>(suggested);
  SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void keep_focus(HWND window, WPARAM activate, HWND& last_focus, HWND first) {
  if (LOWORD(activate) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Focus outside this window's children leaves the earlier choice as it was.
    if (focus && IsChild(window, focus)) last_focus = focus;
    return;
  }
  SetFocus(last_focus && IsWindow(last_focus) && IsWindowEnabled(last_focus) ? last_focus : first);
}

LRESULT window_coloured(WPARAM dc) {
  SetTextColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_WINDOW));
  // The brush fills the area around the text, so it matches the background colour set above. It
  // belongs to the system and must not be deleted.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

}  // namespace zw::gui
