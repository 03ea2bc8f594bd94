#pragma once
// Handing an address or a folder to the shell, which opens it with the
// user's own programs.
#include <windows.h>

#include <string>
#include <string_view>

namespace zw::gui {

// Opens an address in the default browser.
void open_url(HWND owner, std::string_view url);
// Opens a folder in Explorer, or a file in the program Windows has for its
// type. When it can't, the shell says so itself.
void open_path(HWND owner, std::string_view path);
// A file's path in the folder of the running program.
std::string beside_program(std::string_view name);

}  // namespace zw::gui
