// Stands in for RustDesk's Windows service. Registered with
//   sc create RustDesk binPath= "C:\...\stub_service.exe RustDesk [--log <file>]"
// it starts, runs until asked to stop, and stops. Its events go, one line
// each ("start", "stop-requested", "stopped"), to the log file (default:
// stub_service.log next to the program). A stop is slow when the file
// stub_service.stop-delay-ms next to the program holds a number: the service
// then reports STOP_PENDING for that many milliseconds first. The file is read
// at every stop request, so tests can change it while the service runs.
#include <string>

#include "stub_util.h"

namespace {

std::wstring g_name = L"RustDesk";
std::wstring g_log;
SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop_event = nullptr;
SERVICE_STATUS g_status{};
DWORD g_checkpoint = 0;

void report(DWORD state, DWORD wait_hint = 0) {
  g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  g_status.dwCurrentState = state;
  g_status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  g_status.dwWin32ExitCode = NO_ERROR;
  g_status.dwWaitHint = wait_hint;
  g_status.dwCheckPoint =
      (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : ++g_checkpoint;
  ::SetServiceStatus(g_status_handle, &g_status);
}

DWORD stop_delay_ms() {
  const std::string text =
      stub::read_file(stub::folder_of(stub::own_path()) + L"\\stub_service.stop-delay-ms");
  return text.empty() ? 0 : static_cast<DWORD>(std::stoul(text));
}

DWORD WINAPI slow_stop(LPVOID param) {
  const DWORD delay = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(param));
  // Keep the service manager informed while the stop drags on.
  for (DWORD waited = 0; waited < delay; waited += 250) {
    report(SERVICE_STOP_PENDING, delay - waited + 1000);
    ::Sleep(delay - waited < 250 ? delay - waited : 250);
  }
  ::SetEvent(g_stop_event);
  return 0;
}

DWORD WINAPI control(DWORD code, DWORD, LPVOID, LPVOID) {
  switch (code) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN: {
      stub::append_line(g_log, "stop-requested");
      const DWORD delay = stop_delay_ms();
      if (delay == 0) {
        report(SERVICE_STOP_PENDING, 1000);
        ::SetEvent(g_stop_event);
      } else {
        HANDLE t = ::CreateThread(nullptr, 0, slow_stop,
                                  reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(delay)), 0,
                                  nullptr);
        if (t) ::CloseHandle(t);
      }
      return NO_ERROR;
    }
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI service_main(DWORD, LPWSTR*) {
  g_status_handle = ::RegisterServiceCtrlHandlerExW(g_name.c_str(), control, nullptr);
  if (!g_status_handle) return;
  g_stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  report(SERVICE_START_PENDING, 2000);
  stub::append_line(g_log, "start " + std::to_string(::GetCurrentProcessId()));
  report(SERVICE_RUNNING);
  ::WaitForSingleObject(g_stop_event, INFINITE);
  stub::append_line(g_log, "stopped");
  report(SERVICE_STOPPED);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1) g_name = argv[1];
  g_log = stub::folder_of(stub::own_path()) + L"\\stub_service.log";
  for (int i = 2; i + 1 < argc; ++i)
    if (std::wstring(argv[i]) == L"--log") g_log = argv[++i];
  SERVICE_TABLE_ENTRYW table[] = {{g_name.data(), service_main}, {nullptr, nullptr}};
  if (!::StartServiceCtrlDispatcherW(table)) {
    const DWORD err = ::GetLastError();
    const std::string msg = "stub_service: not started by the service manager (error " +
                            std::to_string(err) + ")\r\n";
    DWORD wrote = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), msg.data(), static_cast<DWORD>(msg.size()),
                &wrote, nullptr);
    return 1;
  }
  return 0;
}
