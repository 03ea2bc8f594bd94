// The service state straight from Wine's real service manager, and what
// sc.exe's answers to a stop or start come to.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "fakes.h"
#include "platform/machine.h"
#include "platform/services_win.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

using Kind = ServiceState::Kind;

const char* const STATE_WORDS[] = {"STOPPED",          "START_PENDING", "STOP_PENDING", "RUNNING",
                                   "CONTINUE_PENDING", "PAUSE_PENDING", "PAUSED"};

// Every service the manager lists, with the state word it lists it in.
std::vector<std::pair<std::string, std::string>> listed_services() {
  const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
  EXPECT_NE(manager.get(), nullptr);
  if (!manager) return {};
  DWORD needed = 0, count = 0, resume = 0;
  ::EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL,
                          nullptr, 0, &needed, &count, &resume, nullptr);
  std::vector<BYTE> buffer(needed);
  resume = 0;
  EXPECT_TRUE(::EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32,
                                      SERVICE_STATE_ALL, buffer.data(), needed, &needed, &count,
                                      &resume, nullptr));
  const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
  std::vector<std::pair<std::string, std::string>> services;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD state = entries[i].ServiceStatusProcess.dwCurrentState;
    services.emplace_back(narrow(entries[i].lpServiceName),
                          state >= 1 && state <= 7 ? STATE_WORDS[state - 1] : "?");
  }
  return services;
}

// Whether the manager lists the service still (in that state, when given):
// the end-to-end tests beside these install, stop and start the stub
// RustDesk service in the same prefix.
bool listed_as(const std::string& name, const std::optional<std::string>& state) {
  for (const auto& [n, listed] : listed_services())
    if (n == name) return !state || listed == *state;
  return false;
}

TEST(WinServices, AMissingServiceIsNotInstalled) {
  const ServiceState s = real_machine().services.state("ZielweicheNoSuchService");
  EXPECT_EQ(s.kind, Kind::Missing);
  EXPECT_EQ(s.state, "");
  EXPECT_EQ(real_machine().services.command_line("ZielweicheNoSuchService"), std::nullopt);
}

// Every installed service has the command line it is registered with: a
// program of its own, whatever else it is started with.
TEST(WinServices, AnInstalledServiceGivesItsCommandLine) {
  const auto services = listed_services();
  ASSERT_FALSE(services.empty());
  for (const auto& [name, listed] : services) {
    // Wine's driver hosts (Winedevice1, ...) live only inside its services.exe,
    // without the registry key every service has on Windows, RustDesk's too.
    if (name.rfind("Winedevice", 0) == 0) continue;
    const auto command = real_machine().services.command_line(name);
    if (!command && !listed_as(name, std::nullopt)) continue;  // removed meanwhile
    ASSERT_TRUE(command) << name;
    std::string lower = *command;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    EXPECT_NE(lower.find(".exe"), std::string::npos) << name << ": " << *command;
  }
}

bool has_registry_key(const std::string& service) {
  HKEY key = nullptr;
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + widen(service);
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

// Each installed service reads as the state the service manager lists it in.
// Services that settle (stopped or running) are compared, those still listed
// so afterwards. Installing a service records it in the registry, which
// answers "not installed" without the service manager; only Wine's own
// device hosts (winedevice) live in the service manager alone.
TEST(WinServices, AnInstalledServiceReadsItsState) {
  const auto services = listed_services();
  ASSERT_FALSE(services.empty());
  int compared = 0;
  for (const auto& [name, listed] : services) {
    if (!has_registry_key(name)) {
      if (!listed_as(name, std::nullopt)) continue;
      EXPECT_EQ(name.rfind("Winedevice", 0), 0u) << name << " is installed without a registry key";
      continue;
    }
    const ServiceState s = real_machine().services.state(name);
    if (!listed_as(name, listed)) continue;  // removed, stopped or started meanwhile
    EXPECT_EQ(s.kind, Kind::Known) << name;
    if (listed != "STOPPED" && listed != "RUNNING") continue;
    EXPECT_EQ(s.state, listed) << name;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// sc.exe is scripted here: no service is touched.
TEST(WinServices, WhatScExeAnswersToAStopOrStartComesTo) {
  const std::string refused = "[SC] OpenService FAILED 5:\r\n\r\nAccess is denied.\r\n\r\n";
  const std::string pending = "\r\nSERVICE_NAME: RustDesk\r\n        TYPE               : 10  WIN32_OWN_PROCESS\r\n"
                              "        STATE              : 3  STOP_PENDING\r\n";
  struct Case {
    const char* name;
    const char* verb;
    int exit_code;
    std::string out, err;
    bool accepted;
    std::string refusal;
  } cases[] = {
      {"stopping", "stop", 0, pending, "", true, ""},
      {"exit status 1062 counts as stopped", "stop", 1062, "", "", true, ""},
      {"1062 in the output counts as stopped", "stop", 1,
       "[SC] ControlService FAILED 1062:\r\n\r\nThe service has not been started.\r\n", "", true, ""},
      {"1062 on the error stream counts as stopped", "stop", 2, "", "error 1062", true, ""},
      {"refused, message on standard output", "stop", 5, refused, "", false,
       "[SC] OpenService FAILED 5:\r\n\r\nAccess is denied."},
      {"refused, standard error wins", "stop", 1, "ignored", " \tno rights\r\n", false, "no rights"},
      {"refused without a word (Wine's sc.exe): the exit status says it", "stop", 1, " \r\n", "", false,
       "exit status 1"},
      {"starting", "start", 0, "", "", true, ""},
      {"exit status 1056 counts as running", "start", 1056, "", "", true, ""},
      {"1056 in the output counts as running", "start", 1,
       "[SC] StartService FAILED 1056:\r\n\r\nAn instance of the service is already running.\r\n", "", true, ""},
      {"refused", "start", 1058, "[SC] StartService FAILED 1058:\r\n\r\nThe service cannot be started.\r\n", "",
       false, "[SC] StartService FAILED 1058:\r\n\r\nThe service cannot be started."},
      {"a stop's 1062 is no start's", "start", 1062, "", "", false, "exit status 1062"},
  };
  for (const auto& c : cases) {
    test::ScriptedProcessRunner proc;
    test::FakeClock clock;
    const auto services = windows_services(proc, clock);
    proc.expect({proc.system_program("sc.exe"), c.verb, "RustDesk"}, c.exit_code, c.out, c.err);
    const ServiceReply reply =
        std::string(c.verb) == "stop" ? services->stop("RustDesk") : services->start("RustDesk");
    EXPECT_EQ(reply.accepted, c.accepted) << c.name;
    EXPECT_EQ(reply.refusal, c.refusal) << c.name;
    EXPECT_TRUE(proc.script.empty()) << c.name;
    EXPECT_EQ(proc.timeouts, std::vector<double>{20}) << c.name;
  }
}

TEST(WinServices, AnScExeThatCantRunEndsTheRequestAndTheWaitKeepsToItsClock) {
  test::ScriptedProcessRunner proc;
  test::FakeClock clock;
  const auto services = windows_services(proc, clock);
  const std::string sc = proc.system_program("sc.exe");
  proc.expect_error({sc, "stop", "RustDesk"}, "sc.exe: file not found");
  EXPECT_THROW(services->stop("RustDesk"), Error);
  proc.expect_time_out({sc, "start", "RustDesk"});
  EXPECT_THROW(services->start("RustDesk"), TimeLimitError);

  EXPECT_FALSE(services->wait_for("ZielweicheNoSuchService", "RUNNING", 20));
  EXPECT_EQ(clock.sleeps, std::vector<double>(40, 0.5));
}

}  // namespace
}  // namespace zw
