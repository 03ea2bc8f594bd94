// The command line's usage: wrong calls, the help, which action runs, and
// what it says about the entries it uses.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "cli_run.h"
#include "common/text.h"
#include "ops/entries.h"
#include "texts/texts.h"

namespace zw {
namespace {

// A usage error reads the saved settings at most, for its language (German,
// the first language, when there are none).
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
      {"--re"},                      // --rendezvous, --relay, --restart, --revert-unless-online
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
    EXPECT_EQ(run.output.err_text.rfind("Aufruf: Zielweiche ", 0), 0u) << shown;
    EXPECT_NE(run.output.err_text.find("\nZielweiche: Fehler: "), std::string::npos) << shown;
    EXPECT_EQ(run.output.err_text.back(), '\n');
    for (const std::string& call : run.t.fs.calls)
      EXPECT_TRUE(call == "exists " + run.settings_path() || call == "read " + run.settings_path() ||
                  call.rfind("is_link ", 0) == 0)
          << shown << call;
    EXPECT_EQ(run.window_opened, 0);
  }
}

// A wrong command line is answered in the run's language: --language wins
// over the saved one even when the arguments don't parse, in either spelling;
// option names and values stay as given.
TEST(Cli, UsageErrorsSpeakTheLanguageOfTheRun) {
  const struct {
    std::vector<std::string> args;
    const char* en;
    const char* de;
  } cases[] = {
      {{"--staus"}, "unrecognized arguments: --staus (did you mean --status?)",
       "unbekannte Argumente: --staus (meinten Sie --status?)"},
      {{"--re", "x"}, "ambiguous option: --re could match --rendezvous, --relay, --restart, --revert-unless-online",
       "mehrdeutige Option: --re kann --rendezvous, --relay, --restart, --revert-unless-online sein"},
      {{"--status=yes"}, "argument --status: ignored explicit argument 'yes'",
       "Argument --status: nimmt keinen Wert an, auch nicht 'yes'"},
      {{"--rendezvous"}, "argument --rendezvous: expected one argument",
       "Argument --rendezvous: erwartet einen Wert"},
      {{"--check", "maybe"}, "argument --check: invalid value: 'maybe'",
       "Argument --check: ungültiger Wert: 'maybe'"},
      {{"--status", "--dry-run"}, "--dry-run works with --public, --custom or --undo, not with --status",
       "--dry-run geht mit --public, --custom oder --undo, nicht mit --status"},
      {{"--quiet"}, "--quiet needs an action (the actions are --status, ",
       "--quiet braucht eine Aktion (die Aktionen sind --status, "},
      {{"--custom", "--import-config", "{}"},
       "argument --import-config: the server configuration string names no ID server",
       "Argument --import-config: die Server-Konfigurationszeichenkette nennt keinen ID-Server"},
      // Wrong only against the machine: read after the settings.
      {{"--undo", "4"}, "argument --undo: there is no backup set 4 (--list-backups lists 0)",
       "Argument --undo: es gibt keinen Sicherungssatz 4 (--list-backups zeigt 0)"},
  };
  const OptionParser parser = build_parser();
  for (const auto& c : cases) {
    for (const Language saved : {Language::German, Language::English}) {
      const Language asked = saved == Language::German ? Language::English : Language::German;
      std::vector<std::string> args = c.args;
      if (asked == Language::English) args.insert(args.end(), {"--language", "en"});
      else args.push_back("--language=de");
      CliRun run;
      save_settings(run.t.machine, Settings{saved, {}});
      const std::string shown = ::testing::PrintToString(args);
      EXPECT_EQ(run.run_console(args), 2) << shown;
      const std::string& err = run.output.err_text;
      // The usage, one error line, the pointer to the help: nothing else.
      const std::string head = parser.usage(asked) + "Zielweiche: " + tr(Msg::usage_error_word, asked) +
                               ": " + (asked == Language::English ? c.en : c.de);
      const std::string pointer = "\n" + tr(Msg::usage_see_help, asked) + "\n";
      if (err.rfind(head, 0) != 0 || err.size() < head.size() + pointer.size()) {
        ADD_FAILURE() << shown << "\n" << err;
        continue;
      }
      EXPECT_EQ(err.substr(err.size() - pointer.size()), pointer) << err;
      EXPECT_EQ(err.find('\n', head.size()), err.size() - pointer.size()) << err;
    }
  }
  // A --language the parser refuses names no language: the saved one speaks.
  CliRun wrong;
  save_settings(wrong.t.machine, Settings{Language::English, {}});
  EXPECT_EQ(wrong({"--language", "fr", "--status"}), 2);
  EXPECT_NE(wrong.output.err_text.find("\nZielweiche: error: argument --language: invalid choice: 'fr' "
                                       "(choose from 'de', 'en')\n"),
            std::string::npos)
      << wrong.output.err_text;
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
  // Another run holds the machine's lock, so any switch or restart fails; the
  // rendezvous is missing, so --custom fails with its own message.
  const std::string missing = "Error: " + tr(Msg::missing_rendezvous_option, Language::English) + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* outcome;  // "status", "missing", "other error", "window"
    const char* not_run;  // the last line on the error stream: the actions outranked
  } cases[] = {
      {{"--restart", "--public", "--status", "--custom"}, 0, "status",
       "Warning: --public, --custom, --restart not run: --status comes first (the order is --status, "
       "--public, --custom, --restart)"},
      {{"--public", "--custom"}, 1, "other error",
       "Warning: --custom not run: --public comes first (the order is --status, --public, --custom, --restart)"},
      {{"--custom", "--restart"}, 1, "missing",
       "Warning: --restart not run: --custom comes first (the order is --status, --public, --custom, --restart)"},
      {{"--restart", "--no-restart"}, 1, "other error", ""},
      {{"--rendezvous", "h:21116", "--save-settings"}, 0, "window", ""},  // the window's own front end
      {{"--language", "en"}, 0, "window", ""},
      {{}, 0, "window", ""},
  };
  for (const auto& c : cases) {
    CliRun run;
    run.t.lock.busy = true;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run(c.args.empty() ? std::vector<std::string>{} : args), c.status) << shown;
    const std::string outcome = c.outcome;
    EXPECT_EQ(run.window_opened, outcome == "window" ? 1 : 0) << shown;
    EXPECT_EQ(run.output.out_text.rfind("mode: ", 0) == 0, outcome == "status") << shown;
    // What ran keeps its streams; the warning comes after it.
    const std::string not_run = *c.not_run ? c.not_run + std::string("\n") : "";
    const std::string& err = run.output.err_text;
    ASSERT_GE(err.size(), not_run.size()) << shown;
    EXPECT_EQ(err.substr(err.size() - not_run.size()), not_run) << shown;
    EXPECT_EQ(err.substr(0, err.size() - not_run.size()) == missing, outcome == "missing") << shown;
    if (outcome == "other error") {
      EXPECT_EQ(run.output.err_text.rfind("Error: ", 0), 0u) << shown;
      EXPECT_EQ(run.output.out_text, "") << shown;
    }
    // Only --save-settings together with --custom stores anything.
    EXPECT_FALSE(run.t.exists(run.settings_path())) << shown;
  }
}

// The warning speaks the run's language, is the first note of the JSON (in
// English), and is left out under --quiet on success, like the rest.
TEST(Cli, OutrankedActionsAreNamedInTheRunsLanguageInTheJsonAndNotUnderQuiet) {
  const std::string german =
      "Warnung: --public nicht ausgef\xC3\xBChrt: --status geht vor (die Reihenfolge: --status, --public, "
      "--custom, --restart)\n";
  {
    CliRun run;
    EXPECT_EQ(run({"--status", "--public", "--language", "de"}), 0);
    EXPECT_EQ(run.output.err_text, german);
  }
  {
    CliRun run;
    EXPECT_EQ(run({"--public", "--status", "--json", "--language", "de"}), 0);
    const auto json = nlohmann::json::parse(run.output.out_text);
    EXPECT_EQ(json["notes"][0], "Warning: --public not run: --status comes first (the order is --status, --public, "
                                "--custom, --restart)");
    EXPECT_EQ(run.output.err_text, "");
  }
  {
    CliRun run;
    EXPECT_EQ(run({"--status", "--public", "--quiet"}), 0);
    EXPECT_EQ(run.output.out_text + run.output.err_text, "");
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
    run.t.lock.busy = true;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(run.run_console(args), 2) << shown;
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

// An action that fills entries from the saved ones says which, and the JSON
// lists them; the key's value is never shown. --export-config says it on the
// error stream: its standard output is the string alone, for scripts.
// --no-saved takes none.
TEST(CliUsage, AnActionSaysWhichEntriesItTookFromTheSavedOnes) {
  const struct {
    std::vector<std::string> args;
    std::string line;  // "" for none
    std::vector<std::string> from_saved;
  } cases[] = {
      {{"--rendezvous", "rd.example.com"}, "Taken from the saved entries: relay r.example, key", {"relay", "key"}},
      {{}, "Taken from the saved entries: ID server saved.example, relay r.example, key",
       {"rendezvous", "relay", "key"}},
      {{"--rendezvous", "rd.example.com", "--relay", "", "--key", "K1"}, "", {}},
      {{"--rendezvous", "rd.example.com", "--no-saved"}, "", {}},
  };
  const struct {
    std::vector<std::string> args;
    int status;  // the servers of --check-servers answer nowhere here
  } actions[] = {{{"--custom", "--no-restart", "--no-check"}, 0}, {{"--check-servers"}, 3}, {{"--export-config"}, 0}};
  for (const auto& c : cases) {
    for (const auto& action : actions) {
      const bool exported = action.args[0] == "--export-config";
      for (bool json : {false, true}) {
        CliRun run;
        save_settings(run.t.machine, Settings{Language::English, {"saved.example", "r.example", "", "SAVEDKEY="}});
        std::vector<std::string> args = action.args;
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (json) args.push_back("--json");
        const std::string shown = ::testing::PrintToString(args);
        EXPECT_EQ(run(args), action.status) << shown << run.output.err_text;
        const std::string& out = run.output.out_text;
        const std::string& said = exported && !json ? run.output.err_text : out;
        EXPECT_EQ(out.find("SAVEDKEY"), std::string::npos) << out;
        if (json) {
          EXPECT_EQ(nlohmann::json::parse(out)["from_saved"], nlohmann::json(c.from_saved)) << shown;
        } else if (c.line.empty()) {
          EXPECT_EQ(said.find("saved entries"), std::string::npos) << said;
        } else {
          EXPECT_EQ(said.rfind(c.line + "\n", 0), 0u) << shown << "\n" << said;
        }
        if (exported && !json && c.args.size() == 3 && c.args[2] == "--no-saved") {
          EXPECT_EQ(import_server_string(trim(out)), (Profile{"rd.example.com", "", "", ""})) << out;
        }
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
    run.t.service_in("RUNNING");
    run.t.services.stops.push_back(test::ServiceControl::times_out(sc));
    EXPECT_EQ(run({"--restart", "--language", std::string(language_code(language))}), 1);
    const std::string expected = language == Language::German
                                     ? sc + " wurde nicht innerhalb von 20 Sekunden fertig und wurde beendet."
                                     : sc + " did not finish within 20 seconds and was ended.";
    EXPECT_EQ(run.output.err_text, "Error: " + expected + "\n");
  }
}

}  // namespace
}  // namespace zw
