// A computer without RustDesk: a switch writes the files ready for its
// installation but says so, and the check fails, so no dashboard shows such a
// machine as done.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "texts/texts.h"

namespace zw {
namespace {

struct Computer {
  bool service, program, file;
};

struct ComputerRun : CliRun {
  explicit ComputerRun(const Computer& c) {
    t.services.set("RustDesk", c.service ? ServiceState::Kind::Known : ServiceState::Kind::Missing,
                   c.service ? "STOPPED" : "");
    if (c.program) t.write(t.file("Program Files/RustDesk/rustdesk.exe"), "MZ");
    if (c.file) t.write(rustdesk_config_file(t.env), "[options]\nav1-test = 'Y'\n");
  }
};

const std::string READY = tr(Msg::rustdesk_not_installed, Language::English);

TEST(NotInstalled, TheSwitchWritesButSaysSoAndTheCheckFails) {
  struct Case {
    const char* name;
    Computer computer;
    bool warned, check_fails;
  } cases[] = {
      {"nothing of RustDesk", {false, false, false}, true, true},
      {"a file alone (left behind, or RustDesk run without installing)", {false, false, true}, false, true},
      {"the program without its service", {false, true, false}, false, false},
      {"the service", {true, false, false}, false, false},
  };
  for (const auto& c : cases) {
    ComputerRun text(c.computer);
    EXPECT_EQ(text({"--custom", "--rendezvous", "id.example.com", "--no-check", "--language", "en"}), 0) << c.name;
    const std::string out = text.output.out_text;
    EXPECT_NE(out.find("Configuration newly written: " + rustdesk_service_config_file(text.t.env)), std::string::npos)
        << c.name << "\n" << out;
    EXPECT_EQ(out.size() >= READY.size() + 1 && out.compare(out.size() - READY.size() - 1, READY.size(), READY) == 0,
              c.warned)
        << c.name << "\n" << out;

    text.output = {};
    const int check = text({"--check", "custom=id.example.com", "--language", "en"});
    EXPECT_EQ(check, c.check_fails ? 1 : 0) << c.name;
    if (c.check_fails) {
      EXPECT_EQ(text.output.out_text + text.output.err_text,
                "Check failed: RustDesk does not seem to be installed on this computer\n");
    }

    ComputerRun json(c.computer);
    json({"--public", "--json"});
    const auto notices = nlohmann::json::parse(json.output.out_text)["notices"];
    EXPECT_EQ(std::find(notices.begin(), notices.end(), "rustdesk_not_installed") != notices.end(), c.warned)
        << c.name << ": " << notices.dump();
  }
}

// The window's status (the same text as --status) says it once the files are
// written; before, the line of a computer without any RustDesk says more.
TEST(NotInstalled, TheStatusSaysItWhileOnlyFilesAreThere) {
  ComputerRun run({false, false, false});
  run({"--status", "--language", "en"});
  EXPECT_EQ(run.output.out_text.find(READY), std::string::npos);
  EXPECT_NE(run.output.out_text.find(tr(Msg::no_rustdesk, Language::English)), std::string::npos);
  run({"--custom", "--rendezvous", "id.example.com", "--no-check"});
  run.output.out_text.clear();
  run({"--status", "--language", "en"});
  EXPECT_NE(run.output.out_text.find(READY + "\n"), std::string::npos) << run.output.out_text;
}

}  // namespace
}  // namespace zw
