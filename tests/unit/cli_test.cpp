#include <gtest/gtest.h>

#include "app/cli.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::TestMachine;

struct CapturedOutput : Output {
  std::string out_text, err_text;
  void out(std::string_view s) override { out_text += s; }
  void err(std::string_view s) override { err_text += s; }
};

// One run of the command line against a test machine; the window is a stub
// that records being opened.
struct CliRun {
  TestMachine t;
  CapturedOutput output;
  int window_opened = 0;
  int window_status = 0;

  Settings window_settings;

  int operator()(std::vector<std::string> args, bool console_only = false) {
    return run_main(
        t.machine, output, args,
        [this](Machine&, const Settings& s) {
          ++window_opened;
          window_settings = s;
          return window_status;
        },
        console_only);
  }
  int run_console(std::vector<std::string> args) { return (*this)(std::move(args), true); }
  std::string settings_path() { return settings_file(t.env); }
};

TEST(Cli, UsageErrorsEndWithStatusTwoBeforeSettingsAreTouched) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"stray"},
      {"--status", "stray"},
      {"-x"},
      {"-"},
      {"--status", "--", "x"},
      {"--rendezvous"},
      {"--custom", "--key"},
      {"--rendezvous", "--status"},  // an option is no value
      {"--re"},                      // --rendezvous, --relay, --restart
      {"--r=x"},
      {"--status=yes"},
      {"--no-restart="},
      {"--help=x"},
      {"--language", "fr"},
      {"--language=EN"},
      {"--language", ""},
      {"--lang", "fr", "--status"},
      {"--status", "--dry-run"},  // only a switch or an undo can be previewed
      {"--restart", "--dry-run"},
      {"--list-backups", "--dry-run"},
  };
  for (const auto& args : cases) {
    CliRun run;
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(run(args), 2) << shown;
    EXPECT_EQ(run.output.out_text, "") << shown;
    EXPECT_EQ(run.output.err_text.rfind("usage: Zielweiche ", 0), 0u) << shown;
    EXPECT_NE(run.output.err_text.find("\nZielweiche: error: "), std::string::npos) << shown;
    EXPECT_EQ(run.output.err_text.back(), '\n');
    EXPECT_TRUE(run.t.fs.calls.empty()) << shown;
    EXPECT_EQ(run.window_opened, 0);
  }
}

TEST(Cli, HelpGoesToStandardOutputWithStatusZero) {
  for (const char* h : {"-h", "--help", "--he"}) {
    CliRun run;
    EXPECT_EQ(run({"--status", h, "--bogus"}), 0) << h;
    EXPECT_EQ(run.output.err_text, "");
    EXPECT_TRUE(run.t.fs.calls.empty());
    const std::string& help = run.output.out_text;
    EXPECT_EQ(help.rfind("usage: Zielweiche ", 0), 0u);
    EXPECT_NE(help.find("Switch RustDesk between public RustDesk servers and user supplied own "
                        "server settings."),
              std::string::npos);
    const OptionParser parser = build_parser();
    for (const auto& option : parser.options()) {
      EXPECT_NE(help.find(option.name), std::string::npos) << option.name;
      EXPECT_NE(help.find(option.help), std::string::npos) << option.help;
    }
    EXPECT_NE(help.find(std::string("for example ") + EXAMPLE_SERVER), std::string::npos);
  }
}

TEST(Cli, OptionParsing) {
  const OptionParser parser = build_parser();
  const ParsedArgs p = parser.parse({"--stat", "--rel=r1", "--relay", "r2", "--api=", "--key",
                                     "-", "--rendezvous", "h:21116", "--no", "--no-restart",
                                     "--lang", "en", "--save-s"});
  EXPECT_EQ(p.flags, (std::set<std::string>{"--status", "--no-restart", "--save-settings"}));
  EXPECT_EQ(p.values, (std::map<std::string, std::string>{{"--relay", "r2"},
                                                           {"--api", ""},
                                                           {"--key", "-"},
                                                           {"--rendezvous", "h:21116"},
                                                           {"--language", "en"}}));
  EXPECT_FALSE(p.help);
  EXPECT_EQ(parser.parse({"--status", "--stat"}).flags, (std::set<std::string>{"--status"}));
  EXPECT_EQ(parser.parse({"--key=a=b", "--relay", "-1"}).values,
            (std::map<std::string, std::string>{{"--key", "a=b"}, {"--relay", "-1"}}));

  // A full name wins over a longer name it is a prefix of.
  const OptionParser keys("p", "d",
                          {{"--key", CliOption::Kind::Flag, {}, ""},
                           {"--keys", CliOption::Kind::Flag, {}, ""}});
  EXPECT_EQ(keys.parse({"--key"}).flags, (std::set<std::string>{"--key"}));
  EXPECT_EQ(keys.parse({"--keys"}).flags, (std::set<std::string>{"--keys"}));
  EXPECT_THROW(keys.parse({"--ke"}), UsageError);
}

TEST(Cli, StatusPrintsTheReportInTheChosenLanguage) {
  CliRun run;
  save_settings(run.t.machine, Settings{"en", {}});
  EXPECT_EQ(run({"--stat"}), 0);
  EXPECT_EQ(run.output.out_text.rfind("mode: Public RustDesk servers\n", 0), 0u);
  EXPECT_EQ(run.output.out_text.back(), '\n');
  EXPECT_EQ(run.output.out_text.find("\n\n"), std::string::npos);
  EXPECT_EQ(run.output.err_text, "");

  CliRun german;
  save_settings(german.t.machine, Settings{"en", {}});
  EXPECT_EQ(german({"--status", "--language", "de"}), 0);
  EXPECT_EQ(german.output.out_text.rfind("Modus: ", 0), 0u);
}

TEST(Cli, FirstActionWins) {
  // The process runner has no script, so any switch or restart fails; the
  // rendezvous is missing, so --custom fails with its own message.
  const std::string missing = "Error: " + tr(Msg::missing_server, "en") + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* outcome;  // "status", "missing", "other error", "window"
  } cases[] = {
      {{"--status", "--public", "--custom", "--restart"}, 0, "status"},
      {{"--public", "--custom"}, 1, "other error"},
      {{"--custom", "--restart"}, 1, "missing"},
      {{"--restart", "--no-restart"}, 1, "other error"},
      {{"--rendezvous", "h:21116", "--save-settings"}, 0, "window"},  // the window's own front end
      {{"--language", "en"}, 0, "window"},
      {{}, 0, "window"},
  };
  for (const auto& c : cases) {
    CliRun run;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run(c.args.empty() ? std::vector<std::string>{} : args), c.status) << shown;
    const std::string outcome = c.outcome;
    EXPECT_EQ(run.window_opened, outcome == "window" ? 1 : 0) << shown;
    EXPECT_EQ(run.output.out_text.rfind("mode: ", 0) == 0, outcome == "status") << shown;
    EXPECT_EQ(run.output.err_text == missing, outcome == "missing") << shown;
    if (outcome == "other error") {
      EXPECT_EQ(run.output.err_text.rfind("Error: ", 0), 0u) << shown;
      EXPECT_EQ(run.output.out_text, "") << shown;
    }
    // Only --save-settings together with --custom stores anything.
    EXPECT_FALSE(run.t.exists(run.settings_path())) << shown;
  }
}

TEST(Cli, AHalfDoneOperationPrintsItsNotesThenTheErrorWithStatusOne) {
  CliRun run;
  const auto sc = [&](const char* verb) {
    return std::vector<std::string>{run.t.proc.system_program("sc.exe"), verb, "RustDesk"};
  };
  const std::string running = "STATE : 4  RUNNING\n", stopped = "STATE : 1  STOPPED\n";
  run.t.proc.expect(sc("query"), 0, running);
  run.t.proc.expect(sc("stop"), 0);
  run.t.proc.expect(sc("query"), 0, stopped);
  run.t.proc.expect(sc("query"), 0, stopped);
  run.t.proc.expect_time_out(sc("start"));
  run.t.proc.expect(sc("query"), 0, running);  // the second try finds it running
  EXPECT_EQ(run({"--public", "--language", "en"}), 1);
  EXPECT_EQ(run.output.out_text,
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "Public RustDesk servers were activated.\n"
            "Configuration newly written: " + rustdesk_config_file(run.t.env) + "\n"
            "Configuration newly written: " + rustdesk_service_config_file(run.t.env) + "\n"
            "RustDesk service was already running.\n"
            "rustdesk.exe was not found automatically.\n");
  EXPECT_EQ(run.output.err_text,
            "Error: " + sc("start")[0] + " did not finish within 20 seconds and was ended.\n");
}

// Server values without an action: from a console a usage error, since they
// would be dropped; the window starts with them filled in (not saved).
TEST(Cli, ValuesWithoutAnActionAreAUsageErrorWithoutAWindow) {
  CliRun console;
  EXPECT_EQ(console.run_console({"--rendezvous", "h.example", "--language", "en"}), 2);
  EXPECT_NE(console.output.err_text.find("--rendezvous needs an action: --custom"), std::string::npos)
      << console.output.err_text;
  EXPECT_EQ(console.window_opened, 0);

  CliRun window;
  EXPECT_EQ(window({"--relay", "r.example"}), 0);
  EXPECT_EQ(window.window_opened, 1);
  EXPECT_EQ(window.window_settings.profile.relay, "r.example");
  EXPECT_FALSE(window.t.exists(window.settings_path()));

  CliRun help;
  EXPECT_EQ(help.run_console({"--key", "k", "--help"}), 0);
}

TEST(Cli, ASwitchThatMissedAFileEndsWithStatusFour) {
  CliRun run;
  run.t.fs.fail("create_dirs", "ServiceProfiles", "access denied");
  EXPECT_EQ(run({"--public", "--no-restart", "--language", "en"}), 4);
  EXPECT_NE(run.output.out_text.find(tr(Msg::partial_warning, "en")), std::string::npos);
  EXPECT_EQ(run.output.err_text, "");
}

TEST(Cli, WindowStatusAndErrorsAreReturned) {
  CliRun run;
  run.window_status = 7;
  EXPECT_EQ(run({}), 7);

  CliRun failing;
  const int status = run_main(failing.t.machine, failing.output, {}, [](Machine&, const Settings&) -> int {
    throw Error("APPDATA is not set.");
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(failing.output.err_text, "Error: APPDATA is not set.\n");
}

TEST(Cli, MissingLocalFoldersEndWithStatusOne) {
  CliRun run;
  run.t.env.vars["LOCALAPPDATA"] = "";
  run.t.env.vars.erase("APPDATA");
  EXPECT_EQ(run({"--status"}), 1);
  EXPECT_EQ(run.output.err_text, "Error: LOCALAPPDATA/APPDATA is not set.\n");
  EXPECT_EQ(run.output.out_text, "");
}

TEST(Cli, CustomWithoutRendezvousChangesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--custom", "--save-settings"},
      {"--custom", "--rendezvous", "  ", "--save-settings", "--relay", "r"},
      {"--custom", "--rendezvous=\xE3\x80\x80\t", "--save-settings"},
  };
  for (const auto& args : cases) {
    CliRun run;
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(run.output.err_text,
              "Error: Bitte mindestens den ID-/Rendezvous-Server eintragen.\n");
    EXPECT_EQ(run.output.out_text, "");
    EXPECT_FALSE(run.t.exists(run.settings_path()));
    EXPECT_TRUE(run.t.proc.calls.empty());
    EXPECT_FALSE(run.t.exists(rustdesk_config_dir(run.t.env)));
  }
  CliRun english;
  EXPECT_EQ(english({"--custom", "--language", "en"}), 1);
  EXPECT_EQ(english.output.err_text,
            "Error: Please enter at least the ID / rendezvous server.\n");
}

TEST(Cli, SaveSettingsStoresTheProfileBeforeSwitching) {
  CliRun run;
  save_settings(run.t.machine,
                {"de", {"saved.example:21116", "saved-relay", "saved-api", "K0"}});
  // A switch with restart fails here (no scripted service); the entries are
  // stored first all the same.
  EXPECT_EQ(run({"--custom", "--save-settings", "--language", "en", "--relay", "", "--key",
                 "K1"}),
            1);
  EXPECT_EQ(run.output.err_text.rfind("Error: ", 0), 0u);
  EXPECT_EQ(load_settings(run.t.machine),
            (Settings{"en", {"saved.example:21116", "", "saved-api", "K1"}}))
      << "an explicitly empty value clears the entry";

  // Without --save-settings nothing is stored.
  CliRun plain;
  EXPECT_EQ(plain({"--custom", "--rendezvous", "h:21116", "--language", "en"}), 1);
  EXPECT_FALSE(plain.t.exists(plain.settings_path()));
}

}  // namespace
}  // namespace zw
