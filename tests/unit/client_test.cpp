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

// NAME.exe in an administrators' folder, and how it shows itself as
// RustDesk's program: its library beside it, its version resource, or
// neither (any other program).
enum class Shows { library, internal_name, original_filename, nothing };
// Builds the program in the fake file system and returns its full path, so a caller can put it
// straight into a service's command line. For example, folder "Apps" and name "ACME" give
// Apps/ACME/ACME.exe, with librustdesk.dll beside it for Shows::library.
std::string install(TestMachine& t, const std::string& folder, const std::string& name, Shows shows,
                    bool admin_only = true) {
  const std::string dir = t.file(folder + "/" + name);
  const std::string exe = path_join(dir, name + ".exe");
  t.write(exe, "MZ");
  if (shows == Shows::library) t.write(path_join(dir, "librustdesk.dll"), "MZ");
  // The pair is InternalName, then OriginalFilename. This line and the next put RustDesk's value
  // in one half and the program's own name in the other, so either mark has to be enough by
  // itself.
  if (shows == Shows::internal_name) t.fs.versions[exe] = {"RustDesk", name + ".exe"};
  if (shows == Shows::original_filename) t.fs.versions[exe] = {name, "rustdesk.exe"};
  // The program's own folder is registered, not its parent. With admin_only false it stays
  // unregistered and so counts as a place where users can write.
  if (admin_only) t.fs.admin_only_folders.insert(dir);
  return exe;
}

// Each row arranges one machine and states whether prove_client accepts the name there. Rows that
// leave rights.admin alone run as administrator. Many rows differ from a neighbour in a single
// condition, so a failure points at the rule that broke.
TEST(Client, OnlyRustDesksProgramIsProvenInAnAdministratorsFolderWhenElevated) {
  struct Case {
    const char* name;
    std::string app;
    std::function<void(TestMachine&)> arrange;
    bool proven;
  } cases[] = {
      {"RustDesk's own name", "rustdesk", [](TestMachine&) {}, true},
      {"its library beside it", "ACME", [](TestMachine& t) { install(t, "Program Files", "ACME", Shows::library); }, true},
      {"its InternalName", "ACME", [](TestMachine& t) { install(t, "Program Files", "ACME", Shows::internal_name); }, true},
      {"its OriginalFilename", "ACME",
       [](TestMachine& t) { install(t, "Program Files", "ACME", Shows::original_filename); }, true},
      {"another program in Program Files", "TeamViewer",
       [](TestMachine& t) { install(t, "Program Files", "TeamViewer", Shows::nothing); }, false},
      {"RustDesk's program where users can write", "ACME",
       [](TestMachine& t) { install(t, "Program Files", "ACME", Shows::library, false); }, false},
      // With the user's own rights the folder's owner doesn't matter: only
      // the program's marks do.
      {"RustDesk's program where users can write, run as the user", "ACME",
       [](TestMachine& t) {
         install(t, "Program Files", "ACME", Shows::internal_name, false);
         t.rights.admin = false;
       },
       true},
      {"the service runs it where users can write, run as the user", "ACME",
       [](TestMachine& t) {
         // Apps is not one of the program folders, so the proof has to come through the path in
         // the service's command line.
         t.services.command_lines["ACME"] = "\"" + install(t, "Apps", "ACME", Shows::library, false) + "\" --service";
         t.rights.admin = false;
       },
       true},
      {"the service runs it where users can write, run as administrator", "ACME",
       [](TestMachine& t) {
         // Same arrangement as the row run as the user, but with administrator rights kept: the
         // unprotected folder alone turns the answer to false.
         t.services.command_lines["ACME"] = "\"" + install(t, "Apps", "ACME", Shows::library, false) + "\" --service";
       },
       false},
      {"another program, run as the user", "TeamViewer",
       [](TestMachine& t) {
         install(t, "Program Files", "TeamViewer", Shows::nothing, false);
         t.rights.admin = false;
       },
       false},
      {"this program's own name, run as the user", "zielweiche",
       [](TestMachine& t) {
         // The library and the user's own rights are enough for ACME above, so the refusal here
         // comes from the name.
         install(t, "Program Files", "zielweiche", Shows::library, false);
         t.rights.admin = false;
       },
       false},
      {"the service runs it", "ACME",
       [](TestMachine& t) {
         t.services.command_lines["ACME"] = "\"" + install(t, "Apps", "ACME", Shows::library) + "\" --service";
       },
       true},
      {"unquoted, as older installers register it", "ACME",
       [](TestMachine& t) {
         // Two differences must be tolerated here: the file is acme.exe while the name asked for
         // is ACME, and two spaces stand before --service.
         t.services.command_lines["ACME"] = install(t, "Apps", "acme", Shows::library) + "  --service";
       },
       true},
      {"the service runs it without --service", "ACME",
       [](TestMachine& t) {
         // --services begins with --service, so comparing just the start of the argument would
         // accept it. The program itself would pass by its folder, which shows that a service with
         // the wrong command line outweighs the folder.
         t.services.command_lines["ACME"] = "\"" + install(t, "Program Files", "ACME", Shows::library) + "\" --services";
       },
       false},
      {"the service runs another program", "ACME",
       [](TestMachine& t) {
         install(t, "Program Files", "ACME", Shows::library);
         // The marked copy in Program Files would pass without a service. The service points at
         // the unmarked one in Tools, and that one decides.
         t.services.command_lines["ACME"] = "\"" + install(t, "Tools", "ACME", Shows::nothing) + "\" --service";
       },
       false},
      {"the service runs a service-less program", "Tailscale",
       [](TestMachine& t) {
         // A protected folder and --service are both present; without a mark of RustDesk they
         // prove nothing.
         t.services.command_lines["Tailscale"] = "\"" + install(t, "Program Files", "Tailscale", Shows::nothing) + "\" --service";
       },
       false},
      {"the per-user folder, run as administrator", "ACME",
       [](TestMachine& t) { install(t, "Local", "ACME", Shows::library, false); }, false},
      {"the per-user folder, run as the user", "ACME",
       [](TestMachine& t) {
         install(t, "Local", "ACME", Shows::library, false);
         t.rights.admin = false;
       },
       true},
      {"Windows' own, installed however", "Explorer",
       [](TestMachine& t) {
         // Mark, protected folder and service all fit, so only the reserved name can cause the
         // refusal.
         t.services.command_lines["Explorer"] = "\"" + install(t, "Program Files", "Explorer", Shows::library) + "\" --service";
       },
       false},
      {"Windows' own, with its extension", "svchost.exe", [](TestMachine&) {}, false},
      {"this program's own name", "zielweiche",
       [](TestMachine& t) { install(t, "Program Files", "zielweiche", Shows::library); }, false},
  };
  for (const auto& c : cases) {
    // A fresh machine for each row keeps installed files, services and dropped rights from
    // reaching the next one.
    TestMachine t;
    c.arrange(t);
    const ClientProof proof = prove_client(t.machine, c.app);
    EXPECT_EQ(proof.proven, c.proven) << c.name;
    if (!c.proven) {
      // A refusal has to name the Program Files path for the name as given, even in rows that put
      // the program in Apps or Local.
      EXPECT_NE(proof.looked_for()(Language::English).find(path_join(path_join(t.file("Program Files"), c.app), c.app + ".exe")),
                std::string::npos)
          << c.name << ": " << proof.looked_for()(Language::English);
    }
  }
  // Mixed case and missing extensions are deliberate: the comparison must ignore case and work on
  // the bare name.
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
  // Installed out of alphabetical order, so the expected list also proves the sorting after
  // RustDesk.
  install(t, "Program Files", "Zeta-Desk", Shows::internal_name);
  install(t, "Program Files", "ACME", Shows::library);
  install(t, "Program Files", "RustDesk", Shows::library);
  install(t, "Program Files", "Tools", Shows::nothing);
  install(t, "Program Files", "explorer", Shows::library);
  // Local counts without administrator rights alone, so Mine is missing from the first list and
  // appears in the second.
  install(t, "Local", "Mine", Shows::library, false);
  EXPECT_EQ(installed_clients(t.machine), (std::vector<std::string>{"RustDesk", "ACME", "Zeta-Desk"}));
  t.rights.admin = false;
  EXPECT_EQ(installed_clients(t.machine), (std::vector<std::string>{"RustDesk", "ACME", "Mine", "Zeta-Desk"}));
}

// Keeps the two streams apart, because the usage error is expected in err_text and the warning
// about a saved name in out_text. Text accumulates until it is cleared.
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
  // Clears the text first, so each check sees the latest run's output. The recorded process and
  // service calls are not cleared and add up over all runs.
  const auto run = [&](std::vector<std::string> args) {
    output.out_text.clear();
    output.err_text.clear();
    return run_main(t.machine, output, args, [](Machine&, const Settings&) { return 0; }, true);
  };
  // A real program with a real service, but no RustDesk client.
  const std::string winword = install(t, "Program Files", "winword", Shows::nothing);
  // Protected folder, --service and a running service: everything fits except a mark of RustDesk.
  t.services.command_lines["winword"] = "\"" + winword + "\" --service";
  t.services.set("winword", ServiceState::Kind::Known, "RUNNING");
  EXPECT_EQ(run({"--restart", "--app", "winword", "--language", "en"}), 2);
  EXPECT_NE(output.err_text.find("argument --app: no RustDesk client 'winword' is installed here (looked for "
                                 "a service winword that runs …\\winword.exe --service, " +
                                 winword + " " + tr(Msg::client_program_sought, Language::English) + ")"),
            std::string::npos)
      << output.err_text;
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.services.calls.empty());
  // Without administrator rights the folder counts for nothing, and the
  // line says only what was looked for.
  t.rights.admin = false;
  // The closing bracket in the searched text matters: it shows that the list of what was looked
  // for ends with the marks.
  EXPECT_EQ(run({"--restart", "--app", "winword", "--language", "en"}), 2);
  EXPECT_NE(output.err_text.find(tr(Msg::client_program_marks, Language::English) + ")"), std::string::npos)
      << output.err_text;
  EXPECT_EQ(output.err_text.find("administrators"), std::string::npos) << output.err_text;
  t.rights.admin = true;

  Settings saved;
  saved.language = Language::English;
  // Saved directly, so the name doesn't pass through the --app check and is first judged when the
  // settings are used.
  saved.app = "winword";
  save_settings(t.machine, saved);
  // Neither copy names an own server, so the machine is already on the public servers when
  // --public runs.
  t.write(rustdesk_config_file(t.env), "[options]\r\n");
  t.write(rustdesk_service_config_file(t.env), "[options]\r\n");
  EXPECT_EQ(run({"--public"}), 0) << output.err_text;
  // Compares just the first line, so the warning must come before any other output.
  EXPECT_EQ(output.out_text.substr(0, output.out_text.find('\n')),
            tr(Msg::saved_app_not_client, Language::English) + ": winword");
  // Shows that the fallback took effect in the environment and was not merely announced.
  EXPECT_EQ(t.env.app_name(), "RustDesk");
  EXPECT_TRUE(t.proc.calls.empty());
}

}  // namespace
}  // namespace zw
