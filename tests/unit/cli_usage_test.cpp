// The command line's usage: wrong calls, the help, which action runs, and
// what it says about the entries it uses.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "cli_run.h"
#include "common/text.h"
#include "texts/texts.h"

namespace zw {
namespace {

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
      {"--app", ""},  // a client's name: no path, no shell syntax
      {"--app", ".."},
      {"--app", "..\\RustDesk"},
      {"--app=My Desk", "--status"},
      {"--app", "x&calc", "--public"},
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

TEST(Cli, OptionParsing) {
  const OptionParser parser = build_parser();
  const ParsedArgs p = parser.parse({"--stat", "--rel=r1", "--relay", "r2", "--api=", "--key",
                                     "-", "--rendezvous", "h:21116", "--no-r", "--no-restart",
                                     "--lang", "en", "--save-s", "--no-c", "--check-s"});
  EXPECT_EQ(p.flags, (std::set<std::string>{"--status", "--no-restart", "--save-settings", "--no-check",
                                            "--check-servers"}));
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

TEST(Cli, FirstActionWins) {
  // The process runner has no script, so any switch or restart fails; the
  // rendezvous is missing, so --custom fails with its own message.
  const std::string missing = "Error: " + tr(Msg::missing_rendezvous_option, Language::English) + "\n";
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

// The help in the language asked for, else the saved one, else German;
// grouped, every option in it, within an 80-column console.
TEST(CliHelp, FollowsTheLanguageAndNamesEveryOptionWithin79Columns) {
  const struct {
    std::optional<Language> saved;
    std::vector<std::string> args;
    Language shown;
  } cases[] = {
      {std::nullopt, {"--help"}, Language::German},
      {Language::English, {"-h"}, Language::English},
      {Language::English, {"--status", "--he", "--language", "de"}, Language::German},
      {Language::German, {"--language=en", "/?", "--bogus"}, Language::English},
  };
  for (const auto& c : cases) {
    CliRun run;
    if (c.saved) save_settings(run.t.machine, Settings{*c.saved, {}});
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run(c.args), 0) << shown;
    EXPECT_EQ(run.output.err_text, "") << shown;
    EXPECT_EQ(run.output.out_text, CLI_HELP_TEXT.at(c.shown)) << shown;
    EXPECT_EQ(run.t.exists(run.settings_path()), c.saved.has_value()) << "the help writes nothing";
  }
  const OptionParser parser = build_parser();
  for (const auto& [language, help] : CLI_HELP_TEXT) {
    std::string running;
    size_t examples = 0;
    for (const std::string& line : split_lines(help)) {
      size_t columns = 0;
      for (size_t pos = 0; pos < line.size(); ++columns) next_code_point(line, pos);
      EXPECT_LE(columns, 79u) << line;
      if (line.rfind("    zielweiche --", 0) == 0) ++examples;
      running += trim(line) + " ";
    }
    EXPECT_EQ(examples, 3u);
    for (const auto& option : parser.options())
      EXPECT_NE(running.find(option.name + " "), std::string::npos) << option.name;
    for (const char* heading : {"--status ", "--rendezvous ", "--json ", "0 ", "4 "})
      EXPECT_NE(running.find(heading), std::string::npos) << heading;
    if (language != Language::English) continue;
    // The English page speaks with the options' own words.
    for (const auto& option : parser.options()) EXPECT_NE(running.find(option.help), std::string::npos) << option.help;
    EXPECT_NE(running.find("Switch RustDesk between public RustDesk servers and user supplied own server settings."),
              std::string::npos);
  }
  EXPECT_NE(CLI_HELP_TEXT.at(Language::German).find("Aktionen"), std::string::npos);
  EXPECT_NE(CLI_HELP_TEXT.at(Language::English).find("Exit statuses:"), std::string::npos);
}

TEST(CliUsage, AMistypedOptionGetsTheNearestAndAPointerToTheHelp) {
  const struct {
    std::vector<std::string> args;
    const char* says;  // nullptr: no suggestion
  } cases[] = {
      {{"--staus"}, "unrecognized arguments: --staus (did you mean --status?)"},
      {{"--custom", "--rendevous", "h"}, "unrecognized arguments: --rendevous (did you mean --rendezvous?)"},
      {{"--pubilc"}, "(did you mean --public?)"},
      {{"--lsit-backups"}, "(did you mean --list-backups?)"},
      {{"--xyzzy"}, nullptr},
      {{"--nothing-like-it"}, nullptr},
  };
  for (const auto& c : cases) {
    CliRun run;
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.run_console(c.args), 2) << shown;
    const std::string& err = run.output.err_text;
    if (c.says)
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
    else
      EXPECT_EQ(err.find("did you mean"), std::string::npos) << err;
    EXPECT_NE(err.find("\nSee --help for the actions, the options and examples.\n"), std::string::npos) << err;
  }
}

TEST(CliUsage, TheCompanionNamesTheOptionForAMissingIdServer) {
  for (Language language : {Language::German, Language::English}) {
    for (const char* action : {"--custom", "--check-servers", "--export-config"}) {
      CliRun run;
      EXPECT_EQ(run({action, "--language", std::string(language_code(language))}), 1) << action;
      EXPECT_EQ(run.output.err_text, "Error: " + tr(Msg::missing_rendezvous_option, language) + "\n");
      EXPECT_NE(run.output.err_text.find("--rendezvous"), std::string::npos);
    }
  }
}

// A switch that fills entries from the saved ones says which, and the JSON
// lists them; the key's value is never shown.
TEST(CliUsage, ASwitchSaysWhichEntriesItTookFromTheSavedOnes) {
  const struct {
    std::vector<std::string> args;
    std::string line;  // "" for none
    std::vector<std::string> from_saved;
  } cases[] = {
      {{"--rendezvous", "rd.example.com"}, "Taken from the saved entries: relay r.example, key", {"relay", "key"}},
      {{}, "Taken from the saved entries: ID server saved.example, relay r.example, key",
       {"rendezvous", "relay", "key"}},
      {{"--rendezvous", "rd.example.com", "--relay", "", "--key", "K1"}, "", {}},
  };
  for (const auto& c : cases) {
    for (bool json : {false, true}) {
      CliRun run;
      save_settings(run.t.machine, Settings{Language::English, {"saved.example", "r.example", "", "SAVEDKEY="}});
      std::vector<std::string> args = {"--custom", "--no-restart", "--no-check"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (json) args.push_back("--json");
      const std::string shown = ::testing::PrintToString(args);
      EXPECT_EQ(run(args), 0) << shown << run.output.err_text;
      const std::string& out = run.output.out_text;
      EXPECT_EQ(out.find("SAVEDKEY"), std::string::npos) << out;
      if (json) {
        EXPECT_EQ(nlohmann::json::parse(out)["from_saved"], nlohmann::json(c.from_saved)) << shown;
      } else if (c.line.empty()) {
        EXPECT_EQ(out.find("saved entries"), std::string::npos) << out;
      } else {
        EXPECT_EQ(out.rfind(c.line + "\n", 0), 0u) << out;
      }
    }
  }
}

// --language given on the command line wins over the saved language for this
// call, the window's too; nothing is saved by it.
TEST(CliUsage, TheLanguageGivenWinsOverTheSavedOneForTheWindowToo) {
  for (Language given : {Language::German, Language::English}) {
    CliRun run;
    const Language saved = given == Language::German ? Language::English : Language::German;
    save_settings(run.t.machine, Settings{saved, {}});
    const std::string before = run.t.read(run.settings_path());
    EXPECT_EQ(run({"--language", std::string(language_code(given))}), 0);
    EXPECT_EQ(run.window_opened, 1);
    EXPECT_EQ(run.window_settings.language, given);
    EXPECT_EQ(run.t.read(run.settings_path()), before);
  }
}

// A program ended at its time limit is told in the language asked for, like
// the lines around it.
TEST(CliUsage, ATimeLimitIsToldInTheLanguageAsked) {
  for (Language language : {Language::German, Language::English}) {
    CliRun run;
    const std::string sc = run.t.proc.system_program("sc.exe");
    run.t.proc.expect_time_out({sc, "query", "RustDesk"});
    EXPECT_EQ(run({"--restart", "--language", std::string(language_code(language))}), 1);
    const std::string expected = language == Language::German
                                     ? sc + " wurde nicht innerhalb von 20 Sekunden fertig und wurde beendet."
                                     : sc + " did not finish within 20 seconds and was ended.";
    EXPECT_EQ(run.output.err_text, "Error: " + expected + "\n");
  }
}

}  // namespace
}  // namespace zw
