/*
 * Widens an address or a folder path and has ShellExecuteW open it, with the given window as
 * owner.
 */
#include "gui/shell.h"

#include <shellapi.h>

#include "platform/wide_win.h"

namespace zw::gui {

void open_url(HWND owner, std::string_view url) {
  ShellExecuteW(owner, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void open_folder(HWND owner, std::string_view path) {
  ShellExecuteW(owner, L"open", widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zw::gui
