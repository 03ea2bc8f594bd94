#include "platform/companion.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "common/errors.h"
#include "platform/command_line.h"
#include "platform/system_dll_win.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

std::wstring own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw Error(system_wording(::GetLastError()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // truncated: a long path
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

template <typename Function>
Function needed_function(const wchar_t* dll, const char* name) {
  const auto f = system_function<Function>(dll, name);
  if (!f) throw Error(system_wording(::GetLastError()));
  return f;
}

}  // namespace

void start_window_program(const std::vector<std::string>& args) {
  const std::wstring program = own_folder() + L"zielweiche.exe";
  const std::wstring parameters = widen(join_command_line(args));
  // Loaded here, not imported: shell32 and ole32 would slow every start of
  // the companion, and only this rare path needs them.
  const auto shell_execute = needed_function<BOOL(WINAPI*)(SHELLEXECUTEINFOW*)>(L"shell32.dll", "ShellExecuteExW");
  const auto co_initialize = needed_function<HRESULT(WINAPI*)(void*, DWORD)>(L"ole32.dll", "CoInitializeEx");
  const auto co_uninitialize = needed_function<void(WINAPI*)()>(L"ole32.dll", "CoUninitialize");
  // The shell may hand the start to extensions that need COM.
  const HRESULT com = co_initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC: this process ends right after. NO_UI: a failure is reported
  // here, in the console, not in a message box.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL started = shell_execute(&info);
  const DWORD error = ::GetLastError();
  if (SUCCEEDED(com)) co_uninitialize();
  if (!started)
    throw Error([path = narrow(program), system = system_wording(error)](Language l) { return path + ": " + system(l); });
}

}  // namespace zw
