/*
 * Passes addresses and paths to the shell's "open" action, and builds the full path of a file that
 * lies beside the running program.
 */
#include "gui/shell.h"

#include <shellapi.h>

#include "platform/wide_win.h"

namespace zw::gui {

void open_url(HWND owner, std::string_view url) {
  ShellExecuteW(owner, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void open_path(HWND owner, std::string_view path) {
  ShellExecuteW(owner, L"open", widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string beside_program(std::string_view name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string(name);
    // A result equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 260 to 520 characters and so on, until it fits.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a long path
  }
  return narrow(path.substr(0, path.find_last_of(L'\\') + 1)) + std::string(name);
}

}  // namespace zw::gui
