/*
 * Registers window classes for this module and loads the icon they carry.
 */
#include "gui/window_class.h"

namespace zw::gui {

HICON app_icon(int width_metric, int height_metric) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       GetSystemMetrics(width_metric), GetSystemMetrics(height_metric),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

void register_window_class(const wchar_t* name, WNDPROC proc, int background_colour, bool with_icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // A class that exists keeps its first procedure, colour and icon; the other arguments are
  // ignored then.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system brush, which stays valid without an owner and follows the colour scheme.
  wc.hbrBackground = GetSysColorBrush(background_colour);
  if (with_icon) {
    wc.hIcon = app_icon(SM_CXICON, SM_CYICON);
    wc.hIconSm = app_icon(SM_CXSMICON, SM_CYSMICON);
  }
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace zw::gui
