// Starts a program with some environment variables set, for the whole-program
// tests: Wine takes APPDATA, SystemRoot and friends from the prefix's registry
// whatever the Linux environment says, so they are set here, on the Windows
// side. Usage: stub_launch [--not-elevated] NAME=VALUE ... -- program arguments...
// (NAME= with nothing after it removes the variable.) The program inherits
// the standard handles, and its exit status becomes this one's.
//
// --not-elevated runs it as an administrator's program runs without UAC's
// elevation: its token holds the Administrators group only for denying.
// (Wine runs every program elevated; its own limited token still counts as
// a member of the group.)
#include <string>
#include <vector>

#include "stub_util.h"

namespace {

int fail(const char* what, DWORD err = ::GetLastError()) {
  const std::string msg = std::string("stub_launch: ") + what + " (error " + std::to_string(err) + ")\r\n";
  DWORD wrote = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), msg.data(), static_cast<DWORD>(msg.size()), &wrote, nullptr);
  return 121;
}

// This process's token with the Administrators group for denying only.
HANDLE limited_token() {
  HANDLE own = nullptr, limited = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY, &own))
    return nullptr;
  BYTE admins[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof admins;
  SID_AND_ATTRIBUTES deny_only{admins, 0};
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size) ||
      !::CreateRestrictedToken(own, 0, 1, &deny_only, 0, nullptr, 0, nullptr, &limited))
    limited = nullptr;
  ::CloseHandle(own);
  return limited;
}

}  // namespace

int wmain(int, wchar_t**) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::wstring> a(argv + 1, argv + argc);
  ::LocalFree(argv);
  size_t i = 0;
  const bool not_elevated = !a.empty() && a[0] == L"--not-elevated";
  if (not_elevated) ++i;
  for (; i < a.size() && a[i] != L"--"; ++i) {
    const size_t eq = a[i].find(L'=');
    if (eq == std::wstring::npos || eq == 0) return 120;
    const std::wstring name = a[i].substr(0, eq), value = a[i].substr(eq + 1);
    ::SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
  }
  if (i + 1 >= a.size()) return 120;
  std::wstring line;
  for (size_t j = i + 1; j < a.size(); ++j) {
    if (!line.empty()) line += L' ';
    stub::append_quoted(line, a[j]);
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  HANDLE token = nullptr;
  if (not_elevated && !(token = limited_token())) return fail("cannot make a token without administrator rights");
  // Wine sets SystemRoot and ProgramFiles afresh in every new process, so
  // those two stay what the prefix says whatever is passed here.
  wchar_t* block = ::GetEnvironmentStringsW();
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  const BOOL ok = token ? ::CreateProcessAsUserW(token, a[i + 1].c_str(), line.data(), nullptr, nullptr, TRUE,
                                                 flags, block, nullptr, &si, &pi)
                        : ::CreateProcessW(a[i + 1].c_str(), line.data(), nullptr, nullptr, TRUE, flags, block,
                                           nullptr, &si, &pi);
  const DWORD err = ::GetLastError();
  ::FreeEnvironmentStringsW(block);
  if (token) ::CloseHandle(token);
  if (!ok) return fail("cannot start the program", err);
  ::CloseHandle(pi.hThread);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
