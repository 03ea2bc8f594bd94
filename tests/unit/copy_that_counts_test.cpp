// Which copy of RustDesk's configuration counts decides what the status, the
// JSON, the compliance check and the window say about the servers in use:
// they must never disagree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "env/locations.h"
#include "fakes.h"

namespace zw {
namespace {

enum class ServiceIs { Installed, Missing, Unknown };

// Both streams only ever append, so a second run on the same object would leave two JSON documents
// in out_text, which the parser rejects.
struct Captured : Output {
  std::string out_text, err_text;
  void out(std::string_view s) override { out_text += s; }
  void err(std::string_view s) override { err_text += s; }
};

// One fake machine for a single run. The test builds a new one for each command, so neither
// captured text nor changed files carry over between the three kinds of output compared.
struct Machine1 {
  test::TestMachine t;
  Captured output;

  Machine1(ServiceIs service, const char* user, const char* svc) {
    // A null pointer means the file is not written at all, which is a different case from a file
    // with no server in it.
    if (user) t.write(rustdesk_config_file(t.env), user);
    if (svc) t.write(rustdesk_service_config_file(t.env), svc);
    // RustDesk's program stays where it was installed when its own "Stop
    // service" button removed the service.
    t.write(t.file("Program Files/RustDesk/rustdesk.exe"), "MZ");
    switch (service) {
      case ServiceIs::Installed: t.services.set("RustDesk", ServiceState::Kind::Known, "RUNNING"); break;
      case ServiceIs::Missing: t.services.set("RustDesk", ServiceState::Kind::Missing); break;
      case ServiceIs::Unknown: t.services.set("RustDesk", ServiceState::Kind::Unknown); break;
    }
  }
  int run(std::vector<std::string> args) {
    return run_main(t.machine, output, args, [](Machine&, const Settings&) { return 0; }, true);
  }
};

// The table's rule: with the service installed, only its own copy counts, so a user's copy alone
// gives the public servers. With the service missing, only the user's copy counts. When the state
// is unknown, the service's copy wins if there is one, otherwise the user's.
TEST(CopyThatCounts, StatusJsonAndCheckAgree) {
  const char* A = "[options]\ncustom-rendezvous-server = 'a.example'\n";
  const char* S = "[options]\ncustom-rendezvous-server = 's.example'\n";
  struct Case {
    const char* name;
    ServiceIs service;
    const char* user;
    const char* svc;
    std::string in_effect;  // "" for the public servers
  } cases[] = {
      {"installed, only the user's copy", ServiceIs::Installed, A, nullptr, ""},
      {"unknown, only the user's copy", ServiceIs::Unknown, A, nullptr, "a.example"},
      {"missing, only the user's copy", ServiceIs::Missing, A, nullptr, "a.example"},
      {"installed, both", ServiceIs::Installed, A, S, "s.example"},
      {"unknown, both", ServiceIs::Unknown, A, S, "s.example"},
      {"missing, both", ServiceIs::Missing, A, S, "a.example"},
      {"installed, only the service's copy", ServiceIs::Installed, nullptr, S, "s.example"},
      {"missing, only the service's copy", ServiceIs::Missing, nullptr, S, ""},
  };
  for (const auto& c : cases) {
    Machine1 text(c.service, c.user, c.svc);
    ASSERT_EQ(text.run({"--status", "--language", "en"}), 0) << c.name;
    const std::string in_use = c.in_effect.empty() ? "Public RustDesk servers" : "ID " + c.in_effect;
    // The newlines on both sides make this match a whole line: for "installed, both" it is
    // "Servers in use: ID s.example" with nothing after it.
    EXPECT_NE(text.output.out_text.find("\nServers in use: " + in_use + "\n"), std::string::npos)
        << c.name << "\n" << text.output.out_text;

    Machine1 json(c.service, c.user, c.svc);
    ASSERT_EQ(json.run({"--status", "--json"}), 0) << c.name;
    const auto doc = nlohmann::json::parse(json.output.out_text);
    // JSON reports the public servers as null, which is turned into "" here to compare with the
    // table.
    EXPECT_EQ(doc["server_in_effect"].is_null() ? "" : doc["server_in_effect"].get<std::string>(),
              c.in_effect)
        << c.name;

    // The compliance check passes for the server in use and for no other.
    for (const std::string server : {"a.example", "s.example"}) {
      Machine1 check(c.service, c.user, c.svc);
      const int status = check.run({"--check", "custom=" + server, "--json"});
      // For "missing, both", a.example gives 0 and s.example gives 1. Where in_effect is "", both
      // servers must give 1.
      EXPECT_EQ(status, server == c.in_effect ? 0 : 1) << c.name << ": " << server;
      // The server in effect must be reported even when the check itself fails.
      EXPECT_EQ(nlohmann::json::parse(check.output.out_text)["server_in_effect"].is_null()
                    ? ""
                    : nlohmann::json::parse(check.output.out_text)["server_in_effect"].get<std::string>(),
                c.in_effect)
          << c.name << ": " << server;
    }
  }
}

}  // namespace
}  // namespace zw
