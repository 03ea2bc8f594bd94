#pragma once
// Hover help: a borderless pop-up under a widget while the pointer is on it.
#include <windows.h>

#include <functional>
#include <string>

namespace zw {

class Tooltip {
 public:
  // The text source is asked each time the pop-up opens, so it follows the
  // window's language.
  Tooltip(HWND widget, std::function<std::string()> text_func);
  ~Tooltip();
  Tooltip(const Tooltip&) = delete;
  Tooltip& operator=(const Tooltip&) = delete;

  // Opens the pop-up 24 px right of the widget's left edge and 8 px below its
  // bottom; does nothing when one is open or the text is empty.
  void show();
  void hide();

  HWND widget() const { return widget_; }
  HWND popup() const { return popup_; }  // nullptr when none is shown
  std::string text() const { return text_func_ ? text_func_() : std::string(); }

 private:
  static LRESULT CALLBACK widget_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK popup_proc(HWND, UINT, WPARAM, LPARAM);

  HWND widget_;
  std::function<std::string()> text_func_;
  HWND popup_ = nullptr;
  bool tracking_ = false;
};

}  // namespace zw
