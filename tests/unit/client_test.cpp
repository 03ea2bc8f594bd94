// Which names the program accepts as a RustDesk client: it stops, ends and
// starts what the name says, with administrator rights.
#include <gtest/gtest.h>

#include <functional>

#include "app/cli.h"
#include "platform/console.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fakes.h"
#include "runtime/client.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::TestMachine;

TEST(Client, OnlyAnInstalledClientThatIsNotWindowsOwnIsProven) {
  const std::string quoted = "\"C:\\Program Files\\ACME\\ACME.exe\" --service";
  struct Case {
    const char* name;
    std::string app;
    std::function<void(TestMachine&)> arrange;
    bool proven;
  } cases[] = {
      {"RustDesk's own name", "rustdesk", [](TestMachine&) {}, true},
      {"a service that runs the client", "ACME",
       [&](TestMachine& t) { t.services.command_lines["ACME"] = quoted; }, true},
      {"unquoted, as older installers register it", "ACME",
       [](TestMachine& t) { t.services.command_lines["ACME"] = "C:\\Program Files\\ACME\\acme.exe  --service"; }, true},
      {"a service without --service", "ACME",
       [](TestMachine& t) { t.services.command_lines["ACME"] = "\"C:\\tools\\ACME.exe\" --services"; }, false},
      {"a service that runs another program", "ACME",
       [](TestMachine& t) { t.services.command_lines["ACME"] = "\"C:\\tools\\other.exe\" --service"; }, false},
      {"the program in Program Files", "winword",
       [](TestMachine& t) { t.write(t.file("Program Files/winword/winword.exe"), "MZ"); }, true},
      {"a program elsewhere", "winword",
       [](TestMachine& t) { t.write(t.file("tools/winword.exe"), "MZ"); }, false},
      {"the per-user folder, run as administrator", "ACME",
       [](TestMachine& t) { t.write(t.file("Local/ACME/ACME.exe"), "MZ"); }, false},
      {"the per-user folder, run as the user", "ACME",
       [](TestMachine& t) {
         t.write(t.file("Local/ACME/ACME.exe"), "MZ");
         t.rights.admin = false;
       },
       true},
      {"Windows' own, installed however", "Explorer",
       [](TestMachine& t) {
         t.services.command_lines["Explorer"] = "C:\\Windows\\Explorer.exe --service";
         t.write(t.file("Program Files/Explorer/Explorer.exe"), "MZ");
       },
       false},
      {"Windows' own, with its extension", "svchost.exe", [](TestMachine&) {}, false},
  };
  for (const auto& c : cases) {
    TestMachine t;
    c.arrange(t);
    const ClientProof proof = prove_client(t.machine, c.app);
    EXPECT_EQ(proof.proven, c.proven) << c.name;
    if (!c.proven) {
      EXPECT_NE(proof.looked_for()(Language::English).find(path_join(path_join(t.file("Program Files"), c.app), c.app + ".exe")),
                std::string::npos)
          << c.name << ": " << proof.looked_for()(Language::English);
    }
  }
  for (const char* own : {"svchost", "EXPLORER", "winlogon", "lsass", "csrss", "services", "wininit",
                          "smss", "dwm"})
    EXPECT_TRUE(is_windows_own_name(own)) << own;
  EXPECT_FALSE(is_windows_own_name("ACME-Remote"));
}

// What the window offers to choose from: what prove_client accepts among the
// program folders, RustDesk first whatever is installed.
TEST(Client, InstalledClientsAreTheProvenProgramFolders) {
  TestMachine t;
  EXPECT_EQ(installed_clients(t.machine), std::vector<std::string>{"RustDesk"}) << "no Program Files at all";
  t.write(t.file("Program Files/Zeta-Desk/Zeta-Desk.exe"), "MZ");
  t.write(t.file("Program Files/ACME/ACME.exe"), "MZ");
  t.write(t.file("Program Files/RustDesk/RustDesk.exe"), "MZ");
  t.write(t.file("Program Files/Tools/other.exe"), "MZ");
  t.write(t.file("Program Files/explorer/explorer.exe"), "MZ");
  t.write(t.file("Local/Mine/Mine.exe"), "MZ");
  EXPECT_EQ(installed_clients(t.machine), (std::vector<std::string>{"RustDesk", "ACME", "Zeta-Desk"}));
  t.rights.admin = false;
  EXPECT_EQ(installed_clients(t.machine), (std::vector<std::string>{"RustDesk", "ACME", "Mine", "Zeta-Desk"}));
}

struct CapturedOutput : Output {
  std::string out_text, err_text;
  void out(std::string_view s) override { out_text += s; }
  void err(std::string_view s) override { err_text += s; }
};

// A name not proven never reaches sc.exe or taskkill: given, it is a usage
// error; saved, RustDesk is meant and a warning line says so.
TEST(Client, AnUnprovenNameIsAUsageErrorOrGivesWayToRustDesk) {
  TestMachine t;
  CapturedOutput output;
  const auto run = [&](std::vector<std::string> args) {
    output.out_text.clear();
    output.err_text.clear();
    return run_main(t.machine, output, args, [](Machine&, const Settings&) { return 0; }, true);
  };
  t.write(t.file("tools/winword.exe"), "MZ");
  t.services.set("winword", ServiceState::Kind::Known, "RUNNING");
  EXPECT_EQ(run({"--restart", "--app", "winword", "--language", "en"}), 2);
  EXPECT_NE(output.err_text.find("argument --app: no RustDesk client 'winword' is installed here (looked for "
                                 "a service winword that runs …\\winword.exe --service, " +
                                 path_join(path_join(t.file("Program Files"), "winword"), "winword.exe")),
            std::string::npos)
      << output.err_text;
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.services.calls.empty());

  Settings saved;
  saved.language = Language::English;
  saved.app = "explorer";
  save_settings(t.machine, saved);
  t.write(rustdesk_config_file(t.env), "[options]\r\n");
  t.write(rustdesk_service_config_file(t.env), "[options]\r\n");
  EXPECT_EQ(run({"--public"}), 0) << output.err_text;
  EXPECT_EQ(output.out_text.substr(0, output.out_text.find('\n')),
            tr(Msg::saved_app_not_client, Language::English) + ": explorer");
  EXPECT_EQ(t.env.app_name(), "RustDesk");
  EXPECT_TRUE(t.proc.calls.empty());
}

}  // namespace
}  // namespace zw
