/*
 * Copies window text out as UTF-8 and sets it from UTF-8, converting at each call; a failed read
 * yields no characters.
 */
#include "gui/control_text.h"

#include "platform/wide_win.h"

namespace zw::gui {

std::string get_text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return narrow(w);
}

void set_text(HWND hwnd, std::string_view utf8) { SetWindowTextW(hwnd, widen(utf8).c_str()); }

}  // namespace zw::gui
