#include "gui/visual_styles.h"

namespace zw::gui {
namespace {

template <typename Function>
Function uxtheme_function(const char* name) {
  static const HMODULE module = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  // Through void(*)(), the one cast GCC accepts between unrelated function types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

bool app_themed() {
  using IsAppThemedFn = BOOL(WINAPI*)();
  static const auto is_app_themed = uxtheme_function<IsAppThemedFn>("IsAppThemed");
  return is_app_themed && is_app_themed();
}

void use_classic_look(HWND control) {
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  static const auto set_window_theme = uxtheme_function<SetWindowThemeFn>("SetWindowTheme");
  if (set_window_theme) set_window_theme(control, L"", L"");
}

}  // namespace zw::gui
