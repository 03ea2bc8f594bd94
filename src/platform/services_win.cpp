// The service's state straight from the registry and the service manager:
// the status asks it on every start and on the window's thread, where
// starting sc.exe and reading its translated output would cost more than the
// rest of the status. Stopping and starting go through sc.exe, as they always
// have: that is what administrators find in their process logs.
#include "platform/services_win.h"

#include <windows.h>

#include <mutex>
#include <optional>
#include <vector>

#include "common/text.h"
#include "platform/machine_parts.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

constexpr double CONTROL_TIMEOUT = 20;
// What sc.exe's answer to a stop or start comes to. Its exit status (or the
// number in its messages) ERROR_SERVICE_NOT_ACTIVE on a stop and
// ERROR_SERVICE_ALREADY_RUNNING on a start means the wish is fulfilled.
ServiceReply reply_of(const CommandResult& r, DWORD fulfilled) {
  const int fulfilled_code = static_cast<int>(fulfilled);
  const std::string code = std::to_string(fulfilled_code);
  if (r.exit_code == 0 || r.exit_code == fulfilled_code || r.out.find(code) != std::string::npos ||
      r.err.find(code) != std::string::npos)
    return {};
  const std::string err = trim(r.err);
  if (!err.empty()) return {false, err};
  const std::string out = trim(r.out);
  // A refusal that prints nothing still says something: its exit status.
  return {false, out.empty() ? "exit status " + std::to_string(r.exit_code) : out};
}

// Whether the service has no key of its own in the registry, where every
// installed service is recorded. Asking the registry costs next to nothing;
// connecting to the service manager is a round trip to Wine's services.exe,
// a good part of the whole status (README, "For developers"). Only a clear "no such key" counts: anything else is for the
// service manager to answer.
bool has_no_registry_key(const std::string& service) {
  if (service.empty() || service.find_first_of("\\/") != std::string::npos) return false;
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + widen(service);
  HKEY key = nullptr;
  const LSTATUS r = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key);
  if (r == ERROR_SUCCESS) ::RegCloseKey(key);
  return r == ERROR_FILE_NOT_FOUND;
}

class WinServices : public ServiceManager {
 public:
  WinServices(ProcessRunner& proc, Clock& clock) : proc_(proc), clock_(clock) {}

  // One connection for the whole run: the status and the service's command
  // line both ask, and each connection is a round trip to Wine's
  // services.exe. Connecting
  // and reading need no administrator rights.
  SC_HANDLE manager() {
    std::call_once(connected_, [this] { manager_.emplace(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)); });
    return manager_->get();
  }

  ServiceState state(const std::string& service) override {
    using Kind = ServiceState::Kind;
    if (has_no_registry_key(service)) return {Kind::Missing, ""};
    if (!manager()) return {};
    const ServiceHandle handle(::OpenServiceW(manager(), widen(service).c_str(), SERVICE_QUERY_STATUS));
    if (!handle) {
      if (::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return {Kind::Missing, ""};
      return {};
    }
    SERVICE_STATUS_PROCESS s{};
    DWORD needed = 0;
    if (!::QueryServiceStatusEx(handle.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&s),
                                sizeof s, &needed))
      return {};
    if (s.dwCurrentState < SERVICE_STOPPED || s.dwCurrentState > SERVICE_PAUSED) return {};
    return {Kind::Known, SERVICE_STATE_WORDS[s.dwCurrentState - SERVICE_STOPPED]};
  }

  std::optional<std::string> command_line(const std::string& service) override {
    if (has_no_registry_key(service)) return std::nullopt;
    if (!manager()) return std::nullopt;
    const ServiceHandle handle(::OpenServiceW(manager(), widen(service).c_str(), SERVICE_QUERY_CONFIG));
    if (!handle) return std::nullopt;
    DWORD needed = 0;
    ::QueryServiceConfigW(handle.get(), nullptr, 0, &needed);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::nullopt;
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (!::QueryServiceConfigW(handle.get(), config, needed, &needed) || !config->lpBinaryPathName)
      return std::nullopt;
    return narrow(config->lpBinaryPathName);
  }

  ServiceReply stop(const std::string& service) override {
    return reply_of(sc("stop", service), ERROR_SERVICE_NOT_ACTIVE);
  }
  ServiceReply start(const std::string& service) override {
    return reply_of(sc("start", service), ERROR_SERVICE_ALREADY_RUNNING);
  }
  bool wait_for(const std::string& service, const std::string& state, double timeout_seconds) override {
    return poll_service_state(*this, clock_, service, state, timeout_seconds);
  }

 private:
  CommandResult sc(const char* verb, const std::string& service) {
    return proc_.run({proc_.system_program("sc.exe"), verb, service}, CONTROL_TIMEOUT);
  }

  ProcessRunner& proc_;
  Clock& clock_;
  std::once_flag connected_;
  std::optional<ServiceHandle> manager_;
};

}  // namespace

std::unique_ptr<ServiceManager> windows_services(ProcessRunner& proc, Clock& clock) {
  return std::make_unique<WinServices>(proc, clock);
}

ServiceManager& platform_services() {
  static WinServices services(platform_process_runner(), platform_clock());
  return services;
}

}  // namespace zw
