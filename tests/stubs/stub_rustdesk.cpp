// Stands in for rustdesk.exe: notes that it was started, then stays until it
// is killed (as taskkill /F does to the real one). The note goes to the file
// named by ZW_STUB_RUSTDESK_LOG, else to stub-rustdesk.log next to the
// program; each start adds "started <pid>".
// Run as `rustdesk.exe --get-id` it prints the ID in stub-rustdesk.id next to
// it (default 123456789) with its line end, and ends.
#include "stub_util.h"

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"--get-id") {
    std::string id = stub::read_file(stub::folder_of(stub::own_path()) + L"\\stub-rustdesk.id");
    while (!id.empty() && (id.back() == '\r' || id.back() == '\n')) id.pop_back();
    if (id.empty()) id = "123456789";
    id += "\r\n";
    DWORD wrote = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), id.data(), static_cast<DWORD>(id.size()), &wrote, nullptr);
    return 0;
  }
  wchar_t buf[32768];
  const DWORD n = ::GetEnvironmentVariableW(L"ZW_STUB_RUSTDESK_LOG", buf, 32768);
  const std::wstring log = (n > 0 && n < 32768)
                               ? std::wstring(buf, n)
                               : stub::folder_of(stub::own_path()) + L"\\stub-rustdesk.log";
  stub::append_line(log, "started " + std::to_string(::GetCurrentProcessId()));
  // A test that can't kill it by name lets it end on its own.
  const DWORD m = ::GetEnvironmentVariableW(L"ZW_STUB_LIFETIME_MS", buf, 32768);
  ::Sleep(m > 0 && m < 32 ? static_cast<DWORD>(_wtoi(buf)) : INFINITE);
  return 0;
}
