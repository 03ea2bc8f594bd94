/*
 * Looks up each UxTheme function on its first use and keeps the pointer; without it, the answer is
 * "not themed" and controls stay unchanged.
 */
#include "gui/visual_styles.h"

#include "platform/system_dll_win.h"

namespace zw::gui {

bool app_themed() {
  static const auto is_app_themed = system_function<BOOL(WINAPI*)()>(L"uxtheme.dll", "IsAppThemed");
  return is_app_themed && is_app_themed();
}

void use_classic_look(HWND control) {
  static const auto set_window_theme =
      system_function<HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR)>(L"uxtheme.dll", "SetWindowTheme");
  if (set_window_theme) set_window_theme(control, L"", L"");
}

}  // namespace zw::gui
