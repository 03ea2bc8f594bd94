// A child process for the process-runner tests, with one job per command:
//   print <out> <err> <exit code>   writes the texts (OEM code page, CR LF) and exits
//   args                            writes each argument as UTF-16 code units in hex
//   flood <bytes>                   writes that much to both streams, interleaved
//   sleep <ms>
//   spawn <marker file>             starts "sleep" as a grandchild that inherits the
//                                   output handles, writes its id to the marker, sleeps
//   alive <pid>                     exits 0 while that process runs, 1 otherwise
//   hold <file> <ms> <marker>       opens the file without sharing, writes the marker,
//                                   holds the file that long
//   lock <mutex name> <marker>      takes the named mutex (or finds it held), writes
//                                   the marker and sleeps without letting go until killed
//   window                          keeps a hidden window until killed (the test run
//                                   starts one so Wine's desktop process stays up)
//   close <window class>            asks every top-level window of that class to close
//                                   (WM_CLOSE, as its close box does); exits 1 if none
#include <cstdio>
#include <string>
#include <vector>

#include "stub_util.h"

namespace {

void write_all(DWORD which, const std::string& s) {
  HANDLE h = ::GetStdHandle(which);
  size_t done = 0;
  while (done < s.size()) {
    DWORD wrote = 0;
    if (!::WriteFile(h, s.data() + done, static_cast<DWORD>(s.size() - done), &wrote, nullptr))
      return;
    done += wrote;
  }
}

std::string oem(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                      0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
  return s;
}

}  // namespace

int wmain(int, wchar_t**) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::wstring> a(argv + 1, argv + argc);
  ::LocalFree(argv);
  if (a.empty()) return 100;
  const std::wstring& cmd = a[0];
  if (cmd == L"print" && a.size() == 4) {
    write_all(STD_OUTPUT_HANDLE, oem(a[1]) + "\r\n");
    write_all(STD_ERROR_HANDLE, oem(a[2]) + "\r\n");
    return _wtoi(a[3].c_str());
  }
  if (cmd == L"args") {
    std::string out;
    for (size_t i = 1; i < a.size(); ++i) {
      out += "[";
      for (wchar_t c : a[i]) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(c));
        out += hex;
      }
      out += "]\n";
    }
    write_all(STD_OUTPUT_HANDLE, out);
    return 0;
  }
  if (cmd == L"flood" && a.size() == 2) {
    const size_t total = static_cast<size_t>(_wtoi(a[1].c_str()));
    const std::string o(4096, 'o'), e(4096, 'e');
    for (size_t done = 0; done < total; done += 4096) {
      const size_t n = total - done < 4096 ? total - done : 4096;
      write_all(STD_OUTPUT_HANDLE, o.substr(0, n));
      write_all(STD_ERROR_HANDLE, e.substr(0, n));
    }
    return 0;
  }
  if (cmd == L"sleep" && a.size() == 2) {
    ::Sleep(static_cast<DWORD>(_wtoi(a[1].c_str())));
    return 0;
  }
  if (cmd == L"spawn" && a.size() == 2) {
    std::wstring line;
    stub::append_quoted(line, stub::own_path());
    line += L" sleep 600000";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(stub::own_path().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                          nullptr, nullptr, &si, &pi))
      return 101;
    stub::write_file(a[1], std::to_string(pi.dwProcessId));
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ::Sleep(600000);
    return 0;
  }
  if (cmd == L"alive" && a.size() == 2) {
    HANDLE p = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                             static_cast<DWORD>(_wtoi(a[1].c_str())));
    if (!p) return 1;
    const bool running = ::WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    ::CloseHandle(p);
    return running ? 0 : 1;
  }
  if (cmd == L"hold" && a.size() == 4) {
    HANDLE h = ::CreateFileW(a[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 102;
    stub::write_file(a[3], "held");
    ::Sleep(static_cast<DWORD>(_wtoi(a[2].c_str())));
    ::CloseHandle(h);
    return 0;
  }
  if (cmd == L"lock" && a.size() == 3) {
    HANDLE m = ::CreateMutexW(nullptr, FALSE, a[1].c_str());
    if (!m) return 104;
    // Tests beside each other under one wineserver may both want the name
    // held: held by the other one is held, and this one takes it over when
    // the other lets go.
    const DWORD got = ::WaitForSingleObject(m, 0);
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED && got != WAIT_TIMEOUT) return 104;
    stub::write_file(a[2], "locked");
    if (got == WAIT_TIMEOUT) ::WaitForSingleObject(m, INFINITE);
    ::Sleep(600000);
    return 0;
  }
  if (cmd == L"window") {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"zielweiche test keeper", 0, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    if (!w) return 103;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
  }
  if (cmd == L"close" && a.size() == 2) {
    int asked = 0;
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, a[1].c_str(), nullptr)) != nullptr) {
      ::PostMessageW(w, WM_CLOSE, 0, 0);
      ++asked;
    }
    return asked ? 0 : 1;
  }
  return 100;
}
