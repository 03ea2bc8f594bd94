#include "platform/companion.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "common/errors.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

std::wstring own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw Error(system_message(::GetLastError()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // truncated: a long path
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

}  // namespace

void start_window_program(const std::vector<std::string>& args) {
  const std::wstring program = own_folder() + L"zielweiche.exe";
  const std::wstring parameters = command_line(args);
  // The shell may hand the start to extensions that need COM.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC: this process ends right after. NO_UI: a failure is reported
  // here, in the console, not in a message box.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL started = ::ShellExecuteExW(&info);
  const DWORD error = ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!started) throw Error(narrow(program) + ": " + system_message(error));
}

}  // namespace zw
