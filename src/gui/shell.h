#pragma once
// Handing an address or a folder to the shell, which opens it with the
// user's own programs.
#include <windows.h>

#include <string_view>

namespace zw::gui {

// Opens an address in the default browser.
void open_url(HWND owner, std::string_view url);
// Opens a folder in Explorer. When it can't, the shell says so itself.
void open_folder(HWND owner, std::string_view path);

}  // namespace zw::gui
