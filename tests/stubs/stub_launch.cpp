// Starts a program with some environment variables set, for the whole-program
// tests: Wine takes APPDATA, SystemRoot and friends from the prefix's registry
// whatever the Linux environment says, so they are set here, on the Windows
// side. Usage: stub_launch NAME=VALUE ... -- program arguments...
// (NAME= with nothing after it removes the variable.) The program inherits
// the standard handles, and its exit status becomes this one's.
#include <string>
#include <vector>

#include "stub_util.h"

int wmain(int, wchar_t**) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::wstring> a(argv + 1, argv + argc);
  ::LocalFree(argv);
  size_t i = 0;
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
  // Wine sets SystemRoot and ProgramFiles afresh in every new process, so
  // those two stay what the prefix says whatever is passed here.
  wchar_t* block = ::GetEnvironmentStringsW();
  const BOOL ok = ::CreateProcessW(a[i + 1].c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT, block, nullptr, &si, &pi);
  ::FreeEnvironmentStringsW(block);
  if (!ok) {
    const std::string msg =
        "stub_launch: cannot start the program (error " + std::to_string(::GetLastError()) + ")\r\n";
    DWORD wrote = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), msg.data(), static_cast<DWORD>(msg.size()),
                &wrote, nullptr);
    return 121;
  }
  ::CloseHandle(pi.hThread);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
