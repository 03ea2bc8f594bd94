// Stands in for RustDesk's Windows service. Registered with
//   sc create RustDesk binPath= "C:\...\stub_service.exe RustDesk [--log <file>]"
// it starts, runs until asked to stop, and stops. Its events go, one line
// each ("start", "stop-requested", "stopped"), to the log file (default:
// stub_service.log next to the program). A stop is slow when the file
// stub_service.stop-delay-ms next to the program holds a number: the service
// then reports STOP_PENDING for that many milliseconds first. The file is read
// at every stop request, so tests can change it while the service runs.
//
// Registering: while it runs, when the file stub_service.register next to the
// program exists, the service reads RustDesk's service copy and sends a UDP
// RegisterPeer (as RustDesk's --server does) to the ID server named there,
// every 2 s, and only when that name is a loopback address. The file's lines:
//   after SECONDS     the first registration this long after the start (default 0)
//   never             no registration at all
//   as ID             register as ID instead of the one --get-id gives
//   id-file PATH      where the stub program reads the ID --get-id prints;
//                     "as" writes its ID there once it has registered
//   config PATH       the service copy (default: the LocalService profile's)
#include <winsock2.h>
#include <ws2tcpip.h>

#include <sstream>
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

struct Registering {
  bool enabled = false;
  bool never = false;
  DWORD after_ms = 0;
  std::string as_id;
  std::wstring id_file;
  std::wstring config;
};

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

Registering read_registering() {
  Registering r;
  const std::string text = stub::read_file(stub::folder_of(stub::own_path()) + L"\\stub_service.register");
  if (text.empty()) return r;
  r.enabled = true;
  wchar_t root[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  r.config = std::wstring(root, n < MAX_PATH ? n : 0) +
             L"\\ServiceProfiles\\LocalService\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "never") r.never = true;
    if (word == "after") r.after_ms = static_cast<DWORD>(std::stod(rest) * 1000);
    if (word == "as") r.as_id = rest;
    if (word == "id-file") r.id_file = widen(rest);
    if (word == "config") r.config = widen(rest);
  }
  return r;
}

// custom-rendezvous-server's value in the copy, "" without one.
std::string id_server_in(const std::string& toml) {
  const std::string key = "custom-rendezvous-server";
  const size_t at = toml.find(key);
  if (at == std::string::npos) return "";
  const size_t open = toml.find_first_of("'\"", at + key.size());
  if (open == std::string::npos) return "";
  const size_t close = toml.find(toml[open], open + 1);
  return close == std::string::npos ? "" : toml.substr(open + 1, close - open - 1);
}

// A RendezvousMessage{register_peer = 6: RegisterPeer{id = 1}}, bare as UDP
// carries it.
std::string register_peer(const std::string& id) {
  std::string inner = "\x0A" + std::string(1, static_cast<char>(id.size())) + id;
  return "\x32" + std::string(1, static_cast<char>(inner.size())) + inner;
}

// Sends only to this computer: the rig must never reach out anywhere else.
void send_registration(const std::string& server, const std::string& id) {
  std::string host = server, port = "21116";
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return;
    if (close + 2 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
    host = host.substr(1, close - 1);
  } else if (host.find(':') != std::string::npos && host.find(':') == host.rfind(':')) {
    port = host.substr(host.find(':') + 1);
    host = host.substr(0, host.find(':'));
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return;
  for (addrinfo* a = found; a; a = a->ai_next) {
    bool loopback = false;
    if (a->ai_family == AF_INET)
      loopback = (reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr & 0xFF) == 127;
    if (a->ai_family == AF_INET6) {
      const auto& b = reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr.s6_addr;
      loopback = b[15] == 1;
      for (int i = 0; i < 15; ++i) loopback = loopback && b[i] == 0;
    }
    if (!loopback) continue;
    const SOCKET s = ::socket(a->ai_family, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) continue;
    const std::string bytes = register_peer(id);
    ::sendto(s, bytes.data(), static_cast<int>(bytes.size()), 0, a->ai_addr, static_cast<int>(a->ai_addrlen));
    ::closesocket(s);
    break;
  }
  ::freeaddrinfo(found);
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

DWORD WINAPI keep_registering(LPVOID) {
  const Registering r = read_registering();
  if (!r.enabled || r.never) return 0;
  if (::WaitForSingleObject(g_stop_event, r.after_ms) == WAIT_OBJECT_0) return 0;
  WSADATA wsa;
  if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 0;
  bool told = false;
  do {
    const std::string server = id_server_in(stub::read_file(r.config));
    std::string id = r.as_id;
    if (id.empty()) id = trimmed(stub::read_file(r.id_file));
    if (id.empty()) id = "123456789";
    if (!server.empty()) {
      send_registration(server, id);
      stub::append_line(g_log, "registered " + id + " at " + server);
      if (!told && !r.as_id.empty() && !r.id_file.empty()) told = stub::write_file(r.id_file, r.as_id + "\r\n");
    }
  } while (::WaitForSingleObject(g_stop_event, 2000) == WAIT_TIMEOUT);
  ::WSACleanup();
  return 0;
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
  HANDLE registering = ::CreateThread(nullptr, 0, keep_registering, nullptr, 0, nullptr);
  ::WaitForSingleObject(g_stop_event, INFINITE);
  if (registering) {
    ::WaitForSingleObject(registering, 5000);
    ::CloseHandle(registering);
  }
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
