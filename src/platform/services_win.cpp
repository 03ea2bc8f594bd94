// The service's state straight from the registry and the service manager:
// the status asks it on every start and on the window's thread, where
// starting sc.exe and reading its translated output would cost more than the
// rest of the status.
#include <windows.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/machine_parts.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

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
  // One connection for the whole run: the status and the service's command
  // line both ask, and each connection is a round trip to Wine's
  // services.exe. Connecting
  // and reading need no administrator rights.
  SC_HANDLE manager() {
    std::call_once(connected_, [this] { manager_.emplace(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)); });
    return manager_->get();
  }

  ServiceStatus status(const std::string& service) override {
    using Kind = ServiceStatus::Kind;
    if (has_no_registry_key(service)) return {Kind::NotInstalled, ""};
    if (!manager()) return {};
    const ServiceHandle handle(::OpenServiceW(manager(), widen(service).c_str(), SERVICE_QUERY_STATUS));
    if (!handle) {
      if (::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return {Kind::NotInstalled, ""};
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

 private:
  std::once_flag connected_;
  std::optional<ServiceHandle> manager_;
};

}  // namespace

ServiceManager& platform_services() {
  static WinServices services;
  return services;
}

}  // namespace zw
