#pragma once
// Text on the clipboard, as UTF-8.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zw::gui {

// The clipboard's text (nothing when it holds none or can't be opened), and
// text put on it; the latter throws Error when the clipboard refuses.
std::optional<std::string> clipboard_text(HWND owner);
void set_clipboard_text(HWND owner, std::string_view utf8);

}  // namespace zw::gui
