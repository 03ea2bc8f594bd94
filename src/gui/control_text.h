#pragma once
// The text of a window or control as UTF-8: the window keeps UTF-8 inside
// and meets UTF-16 only here.
#include <windows.h>

#include <string>
#include <string_view>

namespace zw::gui {

std::string get_text(HWND hwnd);
void set_text(HWND hwnd, std::string_view utf8);

}  // namespace zw::gui
