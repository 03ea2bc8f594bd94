// The process's streams on Windows. A console gets UTF-16 through
// WriteConsoleW, so every character shows whatever the console's code page;
// a pipe or file gets the UTF-8 bytes unchanged (no BOM, no CR LF).
#include <windows.h>

#include <algorithm>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

void write_to(DWORD which, std::string_view s) {
  if (s.empty()) return;
  // Looked up at every write: attach_parent_console may have changed it.
  const HANDLE h = ::GetStdHandle(which);
  if (!usable(h)) return;
  DWORD mode = 0;
  if (::GetConsoleMode(h, &mode)) {
    std::wstring w = widen(s);
    std::wstring_view rest(w);
    while (!rest.empty()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(rest.size(), 8192));
      // Never split a surrogate pair between two writes.
      if (chunk < rest.size() && rest[chunk - 1] >= 0xD800 && rest[chunk - 1] <= 0xDBFF) --chunk;
      DWORD wrote = 0;
      if (!::WriteConsoleW(h, rest.data(), chunk, &wrote, nullptr) || wrote == 0) return;
      rest.remove_prefix(wrote);
    }
    return;
  }
  while (!s.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(s.size(), 1u << 20));
    DWORD wrote = 0;
    if (!::WriteFile(h, s.data(), chunk, &wrote, nullptr) || wrote == 0) return;
    s.remove_prefix(wrote);
  }
}

class WinOutput : public Output {
 public:
  void out(std::string_view s) override { write_to(STD_OUTPUT_HANDLE, s); }
  void err(std::string_view s) override { write_to(STD_ERROR_HANDLE, s); }
};

// A handle the process was given that can't be written to (a GUI program
// started from a console gets none).
bool needs_console(HANDLE h) {
  if (!usable(h)) return true;
  ::SetLastError(ERROR_SUCCESS);
  return ::GetFileType(h) == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS;
}

}  // namespace

Output& process_output() {
  static WinOutput output;
  return output;
}

std::vector<std::string> process_arguments() {
  // Split here rather than by CommandLineToArgvW: importing shell32 alone
  // makes every start of the console companion slower by half.
  std::vector<std::string> args = split_command_line(narrow(::GetCommandLineW()));
  if (!args.empty()) args.erase(args.begin());
  return args;
}

void attach_parent_console() {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Streams that were redirected to a file or pipe stay where they point.
  const DWORD streams[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : streams) {
    if (!needs_console(::GetStdHandle(which))) continue;
    const HANDLE con = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
    if (usable(con)) ::SetStdHandle(which, con);
  }
}

void detach_console() { ::FreeConsole(); }

}  // namespace zw
