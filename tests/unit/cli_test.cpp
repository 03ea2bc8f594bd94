/*
 * Runs the command line end to end on a simulated machine and checks its exit status, its two
 * output streams and the traces it leaves. A test prepares the machine inside a CliRun (files,
 * saved settings, service states, queued failures, fake servers), calls the object with arguments,
 * then reads the captured text and recorded calls. Captured text adds up over calls on one CliRun,
 * so a test takes a fresh object or resets the output before comparing again. Status 1 is an error
 * or a failed --check, 2 wrong usage, 3 a failed server check, 4 a partly done switch.
 */
#include <gtest/gtest.h>

#include "cli_run.h"
#include "app/options.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "config/rustdesk_view.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

TEST(Cli, StatusPrintsTheReportInTheChosenLanguage) {
  CliRun run;
  save_settings(run.t.machine, Settings{Language::English, {}});
  // An option may be shortened as long as it stays unambiguous: "--stat" runs --status.
  EXPECT_EQ(run({"--stat"}), 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The tests below use the same idiom.
  EXPECT_EQ(run.output.out_text.rfind("mode: Public RustDesk servers\n", 0), 0u);
  EXPECT_EQ(run.output.out_text.back(), '\n');
  // An empty line would appear if a line end were added to a report line that already has one.
  EXPECT_EQ(run.output.out_text.find("\n\n"), std::string::npos);
  EXPECT_EQ(run.output.err_text, "");

  CliRun german;
  save_settings(german.t.machine, Settings{Language::English, {}});
  // The option outranks the saved language: English is saved, yet the report comes in German.
  EXPECT_EQ(german({"--status", "--language", "de"}), 0);
  EXPECT_EQ(german.output.out_text.rfind("Modus: ", 0), 0u);
}

TEST(Cli, AHalfDoneOperationPrintsItsNotesThenTheErrorWithStatusOne) {
  CliRun run;
  const std::string sc = run.t.proc.system_program("sc.exe");
  run.t.service_in("RUNNING");
  // The second try finds it running.
  run.t.services.starts.push_back(test::ServiceControl::times_out(sc, "RUNNING"));
  // The switch itself succeeds here and only the restart after it fails, so the status is 1
  // although the files have been written.
  EXPECT_EQ(run({"--public", "--language", "en"}), 1);
  // The notes follow the order of the work: service stopped, processes ended, both configuration
  // files written, and only then the service started again. What was done before the failure must
  // still be told.
  EXPECT_EQ(run.output.out_text,
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "Public RustDesk servers were activated.\n"
            "Configuration newly written: " + rustdesk_config_file(run.t.env) + "\n"
            "Configuration newly written: " + rustdesk_service_config_file(run.t.env) + "\n"
            "RustDesk service was already running.\n"
            "rustdesk.exe was not found automatically.\n");
  // The start that ran out of time stays an error even though the service was found running
  // afterwards.
  EXPECT_EQ(run.output.err_text,
            "Error: " + sc + " did not finish within 20 seconds and was ended.\n");
}

// Server values without an action: from a console a usage error, since they
// would be dropped; the window starts with them filled in (not saved).
TEST(Cli, ValuesWithoutAnActionAreAUsageErrorWithoutAWindow) {
  // run_console passes console_only = true, which turns values without an action into a usage
  // error; the plain call further down opens the window with the same kind of arguments.
  CliRun console;
  EXPECT_EQ(console.run_console({"--rendezvous", "h.example", "--language", "en"}), 2);
  EXPECT_NE(console.output.err_text.find("--rendezvous needs an action: --custom"), std::string::npos)
      << console.output.err_text;
  EXPECT_EQ(console.window_opened, 0);

  CliRun window;
  EXPECT_EQ(window({"--relay", "r.example"}), 0);
  EXPECT_EQ(window.window_opened, 1);
  // The value reaches the window through the Settings handed to the callback, and the stub keeps a
  // copy of them to look at here.
  EXPECT_EQ(window.window_settings.profile.relay, "r.example");
  EXPECT_FALSE(window.t.exists(window.settings_path()));

  // Asking for help outranks the missing action, so the status is 0 where the same call without
  // --help would give 2.
  CliRun help;
  EXPECT_EQ(help.run_console({"--key", "k", "--help"}), 0);
}

TEST(Cli, ASwitchThatMissedAFileEndsWithStatusFour) {
  CliRun run;
  // Creating a folder whose path contains "ServiceProfiles" fails, which hits the service's copy
  // of the configuration but not the user's.
  run.t.fs.fail("create_dirs", "ServiceProfiles", "access denied");
  EXPECT_EQ(run({"--public", "--no-restart", "--language", "en"}), 4);
  // A partial switch is a result with a warning on standard output, not an error; the error stream
  // stays empty.
  EXPECT_NE(run.output.out_text.find(tr(Msg::partial_warning, Language::English)), std::string::npos);
  EXPECT_EQ(run.output.err_text, "");
}

TEST(Cli, WindowStatusAndErrorsAreReturned) {
  CliRun run;
  run.window_status = 7;
  // Without arguments the window opens, and whatever status it returns becomes the status of the
  // run.
  EXPECT_EQ(run({}), 7);

  CliRun failing;
  // run_main is called directly because the window stub of CliRun only returns a status and cannot
  // throw.
  const int status = run_main(failing.t.machine, failing.output, {}, [](Machine&, const Settings&) -> int {
    throw Error("APPDATA is not set.");
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(failing.output.err_text, "Error: APPDATA is not set.\n");

  // A failure in the program's own words is told in the run's language.
  CliRun german;
  // This error carries a message id and its values instead of finished text, so the words can be
  // chosen when it is printed. The plain string in the case above comes out unchanged.
  EXPECT_EQ(run_main(german.t.machine, german.output, {"--language", "de"}, [](Machine&, const Settings&) -> int {
              throw Error(worded(Msg::window_not_created, {{"system", "(error 5)"}}));
            }),
            1);
  EXPECT_EQ(german.output.err_text, "Error: Das Fenster konnte nicht angelegt werden: (error 5)\n");
}

TEST(Cli, MissingLocalFoldersEndWithStatusOne) {
  CliRun run;
  run.t.env.vars["LOCALAPPDATA"] = "";
  run.t.env.vars.erase("APPDATA");
  // The error comes before the report has printed anything, so standard output must stay empty.
  EXPECT_EQ(run({"--status", "--language", "en"}), 1);
  EXPECT_EQ(run.output.err_text, "Error: LOCALAPPDATA/APPDATA is not set.\n");
  EXPECT_EQ(run.output.out_text, "");
}

TEST(Cli, CustomWithoutRendezvousChangesNothing) {
  // A server made of blanks counts as none. The third case holds the UTF-8 bytes of the
  // ideographic space U+3000 and a tab, so trimming has to know more than ASCII blanks.
  const std::vector<std::vector<std::string>> cases = {
      {"--custom", "--save-settings"},
      {"--custom", "--rendezvous", "  ", "--save-settings", "--relay", "r"},
      {"--custom", "--rendezvous=\xE3\x80\x80\t", "--save-settings"},
  };
  for (const auto& args : cases) {
    CliRun run;
    // The status is 1 and not 2: the arguments parse, and the server is found missing only when
    // the entries are put together.
    EXPECT_EQ(run(args), 1);
    // Neither an option nor saved settings name a language here, so the message is in German, the
    // default.
    EXPECT_EQ(run.output.err_text, "Error: " + tr(Msg::missing_rendezvous_option, Language::German) + "\n");
    EXPECT_EQ(run.output.out_text, "");
    // The missing server has to be noticed before any step with an effect: despite --save-settings
    // nothing is stored, no program is run and no configuration folder is created.
    EXPECT_FALSE(run.t.exists(run.settings_path()));
    EXPECT_TRUE(run.t.proc.calls.empty());
    EXPECT_FALSE(run.t.exists(rustdesk_config_dir(run.t.env)));
  }
  CliRun english;
  EXPECT_EQ(english({"--custom", "--language", "en"}), 1);
  EXPECT_EQ(english.output.err_text,
            "Error: No ID / rendezvous server given: add --rendezvous HOST[:PORT] (or save one with "
            "--save-settings).\n");
}

TEST(Cli, SaveSettingsStoresTheProfileBeforeSwitching) {
  CliRun run;
  // The profile's values stand in the order ID server, relay, API server, key.
  save_settings(run.t.machine,
                {Language::German, {"saved.example:21116", "saved-relay", "saved-api", "K0"}, "RustDesk", false});
  // A switch with restart fails here (RustDesk's service can't be stopped);
  // the entries are stored first all the same.
  run.t.service_in("RUNNING");
  run.t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
  // No --rendezvous is given, so the saved ID server is used. The relay is cleared and the key
  // replaced by the options, while the API server stays as saved.
  EXPECT_EQ(run({"--custom", "--save-settings", "--language", "en", "--relay", "", "--key",
                 "K1", "--no-check"}),
            1);
  EXPECT_EQ(run.output.err_text.rfind("Error: ", 0), 0u);
  // The language given for the run is stored along with the entries: German was saved before,
  // English is saved now.
  EXPECT_EQ(load_settings(run.t.machine),
            (Settings{Language::English, {"saved.example:21116", "", "saved-api", "K1"}, "RustDesk", false}))
      << "an explicitly empty value clears the entry; the window's put-back choice stays";

  // Without --save-settings nothing is stored.
  CliRun plain;
  plain.t.service_in("RUNNING");
  plain.t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
  EXPECT_EQ(plain({"--custom", "--rendezvous", "h:21116", "--language", "en", "--no-check"}), 1);
  EXPECT_FALSE(plain.t.exists(plain.settings_path()));
}

// A custom-built client: its own files, its service, its
// program for taskkill and the start; RustDesk's own files stay as they are.
TEST(Cli, ACustomBuiltClientIsSwitchedByItsName) {
  CliRun run;
  // Taken before the client's name changes below, so this path keeps naming RustDesk's own file.
  const std::string rustdesks = rustdesk_config_file(run.t.env);
  const std::string own = "[options]\ncustom-rendezvous-server = 'rd.example.com'\n";
  run.t.write(rustdesks, own);
  run.t.services.set("ACME-Remote", ServiceState::Kind::Known, "RUNNING");
  const std::string program = run.t.file("Program Files/ACME-Remote/ACME-Remote.exe");
  run.t.write(program, "");
  run.t.write(run.t.file("Program Files/ACME-Remote/librustdesk.dll"), "");
  run.t.fs.admin_only_folders.insert(run.t.file("Program Files/ACME-Remote"));

  EXPECT_EQ(run({"--custom", "--app", "ACME-Remote", "--rendezvous", "id.example:21116",
                 "--no-check", "--save-settings", "--language", "en"}),
            0)
      << run.output.err_text;
  // The location functions build their paths from this name; from here on they give the custom
  // client's files instead of RustDesk's.
  run.t.env.set_app_name("ACME-Remote");
  const std::string acme = rustdesk_config_file(run.t.env);
  // The client's name replaces RustDesk's in both the folder and the file name, and the file name
  // keeps its trailing 2.
  EXPECT_EQ(acme, run.t.file("Roaming/ACME-Remote/config/ACME-Remote2.toml"));
  EXPECT_NE(run.t.read(acme).find("id.example:21116"), std::string::npos);
  EXPECT_NE(run.t.read(rustdesk_service_config_file(run.t.env)).find("id.example:21116"),
            std::string::npos);
  EXPECT_EQ(run.t.read(rustdesks), own);
  EXPECT_NE(run.output.out_text.find("Configuration newly written: " + acme), std::string::npos);
  // Every line names the client acted on.
  EXPECT_EQ(run.output.out_text.rfind("ACME-Remote service was stopped.\nACME-Remote processes were terminated.\n", 0), 0u)
      << run.output.out_text;
  EXPECT_NE(run.output.out_text.find("\nACME-Remote service was started.\n"), std::string::npos) << run.output.out_text;
  EXPECT_EQ(run.output.out_text.find("RustDesk service"), std::string::npos) << run.output.out_text;
  // A recorded call is the program's full path followed by its arguments, one element each, so the
  // whole vector can be compared.
  const std::vector<std::string> taskkill = {run.t.proc.system_program("taskkill.exe"), "/IM",
                                             "ACME-Remote.exe", "/F"};
  EXPECT_NE(std::find(run.t.proc.calls.begin(), run.t.proc.calls.end(), taskkill),
            run.t.proc.calls.end());
  // The complete command line of each call is searched, so a leftover RustDesk name in any
  // argument would be caught, not just one in the program's path.
  for (const auto& call : run.t.proc.calls)
    EXPECT_EQ(::testing::PrintToString(call).find("RustDesk"), std::string::npos)
        << ::testing::PrintToString(call);
  EXPECT_EQ(run.t.services.calls, test::FakeServices::stopped_and_started("ACME-Remote"));
  for (const auto& name : run.t.services.asked) EXPECT_EQ(name, "ACME-Remote");
  // The program may be started directly or as the user. Either way is accepted, but the two lists
  // together must hold exactly one start.
  EXPECT_EQ(run.t.proc.started.size() + run.t.proc.started_as_user.size(), 1u);
  EXPECT_EQ(run.t.proc.started.empty() ? run.t.proc.started_as_user[0] : run.t.proc.started[0],
            program);
  // Saved with the entries; the next run without --app means the same client.
  EXPECT_EQ(load_settings(run.t.machine).app, "ACME-Remote");
}

TEST(Cli, CheckServersPrintsALineEachAndEndsWithStatusThreeWhenOneFails) {
  CliRun run;
  run.t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::answers));
  run.t.net.add("relay.example.com", 21117, test::fake_relay(test::RelayMode::any_key));
  // The entries have no port, so the check has to fill in the defaults: 21116 for the ID server
  // and 21117 for the relay, the ports the fakes listen on.
  save_settings(run.t.machine, {Language::English, {"rd.example.com", "relay.example.com", "", ""}});
  EXPECT_EQ(run({"--check-servers"}), 0);
  EXPECT_EQ(run.output.out_text,
            "Taken from the saved entries: ID server rd.example.com, relay relay.example.com\n"
            "ID server rd.example.com:21116: answers as a RustDesk ID server (0 ms)\n"
            "Relay server relay.example.com:21117: passes data on (0 ms)\n");
  EXPECT_EQ(run.output.err_text, "");

  // A given entry takes the saved one's place; an empty one clears it.
  CliRun failing;
  save_settings(failing.t.machine, {Language::English, {"rd.example.com", "relay.example.com", "", ""}});
  failing.t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::rejects_key));
  // The cleared relay is neither checked nor named among the saved entries, and the key is not
  // named there because it was given as an option. Only the ID server is left in that line.
  EXPECT_EQ(failing({"--check-servers", "--relay", "", "--key", "K"}), 3);
  // A server that refuses the key has still answered as an ID server, so it gets its good line and
  // the key a separate one. The refusal makes the status 3; the unusual form of "K" is only a
  // warning.
  EXPECT_EQ(failing.output.out_text,
            "Taken from the saved entries: ID server rd.example.com\n"
            "ID server rd.example.com:21116: answers as a RustDesk ID server (0 ms)\n"
            "Key: rejected by the ID server: it has a different key\n"
            "Key: warning: not the usual form of a RustDesk key (44 characters, the base64 form of 32 bytes)\n");
  EXPECT_TRUE(failing.t.proc.calls.empty());

  CliRun nothing;
  // Without a server there is nothing to check: this is an error with status 1, not a failed check
  // with status 3, and no connection is tried.
  EXPECT_EQ(nothing({"--check-servers", "--language", "en"}), 1);
  EXPECT_EQ(nothing.output.err_text, "Error: " + tr(Msg::missing_rendezvous_option, Language::English) + "\n");
  EXPECT_TRUE(nothing.t.net.connects().empty());
}

TEST(Cli, CustomChecksFirstAndChangesNothingWhenACheckFails) {
  CliRun run;
  run.t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::silent));
  // The check runs before saving and switching, so a silent server leaves no stored settings, no
  // configuration folder and no program call, even with --save-settings.
  EXPECT_EQ(run({"--custom", "--rendezvous", "rd.example.com", "--save-settings", "--language", "en"}), 3);
  EXPECT_EQ(run.output.out_text, "ID server rd.example.com:21116: no answer within 3 seconds\n");
  EXPECT_EQ(run.output.err_text, "Error: " + tr(Msg::check_failed, Language::English) + "\n");
  EXPECT_TRUE(run.t.proc.calls.empty());
  EXPECT_FALSE(run.t.exists(rustdesk_config_dir(run.t.env)));
  EXPECT_FALSE(run.t.exists(run.settings_path()));

  // Passed: the check's lines come before the switch's.
  CliRun passed;
  passed.t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::answers));
  passed({"--custom", "--rendezvous", "rd.example.com", "--no-restart", "--language", "en"});
  EXPECT_EQ(passed.output.out_text.rfind("ID server rd.example.com:21116: answers as a RustDesk ID server", 0), 0u)
      << passed.output.out_text;
  EXPECT_NE(passed.output.out_text.find(tr(Msg::custom_done, Language::English)), std::string::npos);
  EXPECT_TRUE(passed.t.exists(rustdesk_config_dir(passed.t.env)));

  // --no-check: no connection at all.
  CliRun unchecked;
  unchecked({"--custom", "--rendezvous", "rd.example.com", "--no-restart", "--no-check", "--language", "en"});
  EXPECT_TRUE(unchecked.t.net.connects().empty());
  EXPECT_NE(unchecked.output.out_text.find(tr(Msg::custom_done, Language::English)), std::string::npos);
}

}  // namespace
}  // namespace zw

namespace zw {
namespace {

using nlohmann::json;

// A user's configuration with own servers and no API server. The status test searches its output
// for the key's text.
const char* const OWN_FILE =
    "[options]\ncustom-rendezvous-server = 'rd.example.com'\nrelay-server = 'relay.example.com'\n"
    "key = 'SECRETKEY='\n";

// Requires the output to be a single JSON line of schema 1 and returns it parsed. For "{}" and a
// line end the size is 3 and the first line end is at 2, which is size - 1; a line end any earlier
// means a second line. Malformed JSON makes json::parse throw, which fails the test.
json parse_one_object(const std::string& out) {
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
  const json doc = json::parse(out);
  EXPECT_EQ(doc["schema"], 1);
  return doc;
}

TEST(CliJson, StatusIsOneObjectWhateverTheLanguageAndNeverShowsTheKey) {
  CliRun run;
  run.t.write(rustdesk_config_file(run.t.env), OWN_FILE);
  run.t.write(rustdesk_service_config_file(run.t.env), "x = \n");  // RustDesk can't read it
  std::string first;
  for (const char* language : {"de", "en"}) {
    // The captured text would otherwise add up over the two passes.
    run.output = {};
    EXPECT_EQ(run({"--status", "--json", "--language", language}), 0);
    EXPECT_EQ(run.output.err_text, "");
    // The first pass only records the German run's output; the comparison counts in the second
    // pass, where the English run must give the same bytes.
    if (first.empty()) first = run.output.out_text;
    EXPECT_EQ(run.output.out_text, first) << "the same in every language";
    EXPECT_EQ(run.output.out_text.find("SECRETKEY"), std::string::npos);
  }
  const json doc = parse_one_object(first);
  EXPECT_EQ(doc["action"], "status");
  EXPECT_EQ(doc["ok"], true);
  EXPECT_EQ(doc["mode"], "custom");
  EXPECT_EQ(doc["service"], "unknown");  // no state set: the service manager doesn't answer
  EXPECT_EQ(doc["rustdesk_exe"], nullptr);
  EXPECT_EQ(doc["settings"], settings_file(run.t.env));
  // ASSERT rather than EXPECT, because the entries 0 to 3 are indexed below.
  ASSERT_EQ(doc["files"].size(), 4u);
  const json& user = doc["files"][0];
  EXPECT_EQ(user["role"], "user");
  EXPECT_EQ(user["path"], rustdesk_config_file(run.t.env));
  EXPECT_EQ(user["exists"], true);
  EXPECT_EQ(user["mode"], "custom");
  // Parsed objects are compared, so the order of the members doesn't matter. The missing API
  // server is null, and the key is reduced to whether one is set.
  EXPECT_EQ(user["servers"], json::parse(R"({"rendezvous":"rd.example.com",)"
                                         R"("relay":"relay.example.com","api":null,"key_set":true})"));
  const json& service = doc["files"][1];
  EXPECT_EQ(service["role"], "service");
  // The file exists but can't be read by RustDesk, so it counts as public, and rustdesk_ignores
  // holds a text about it.
  EXPECT_EQ(service["mode"], "public");
  EXPECT_TRUE(service["rustdesk_ignores"].is_string());
  for (int i : {2, 3}) {
    EXPECT_EQ(doc["files"][i]["role"], "extra");
    EXPECT_EQ(doc["files"][i]["exists"], false);
    // A file that doesn't exist has no mode at all, unlike the unreadable one above, which is
    // "public".
    EXPECT_EQ(doc["files"][i]["mode"], nullptr);
  }
}

TEST(CliJson, ASwitchReportsEveryFileAndWhatRustDeskDid) {
  CliRun run;
  run.t.write(rustdesk_config_file(run.t.env), OWN_FILE);
  // The service's copy can't be written: the result is partial.
  run.t.fs.fail("create_dirs", "ServiceProfiles", "access denied");
  EXPECT_EQ(run({"--public", "--no-restart", "--json", "--language", "de"}), 4);
  const json doc = parse_one_object(run.output.out_text);
  EXPECT_EQ(doc["action"], "public");
  // Not ok, yet "error" below is null: the failure belongs to one file's entry, while the switch
  // as a whole ran to its end.
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(doc["exit_status"], 4);
  EXPECT_EQ(doc["result"], "partial");
  ASSERT_EQ(doc["files"].size(), 2u);
  EXPECT_EQ(doc["files"][0]["path"], rustdesk_config_file(run.t.env));
  EXPECT_EQ(doc["files"][0]["outcome"], "changed");
  EXPECT_TRUE(run.t.exists(doc["files"][0]["backup"].get<std::string>()));
  EXPECT_EQ(doc["files"][1]["outcome"], "failed");
  EXPECT_NE(doc["files"][1]["error"].get<std::string>().find("access denied"), std::string::npos);
  // With --no-restart neither the service nor the program is touched, and null says that a step
  // was not tried.
  EXPECT_EQ(doc["service"], json::parse(R"({"stop":null,"start":null})"));
  EXPECT_EQ(doc["program"], json::parse(R"({"path":null,"ended":null,"start":null})"));
  // The notes in the JSON are English although the run asked for German, so scripts see the same
  // text everywhere.
  EXPECT_EQ(doc["notes"][0], tr(Msg::public_done, Language::English));
  EXPECT_EQ(doc["error"], nullptr);
}

TEST(CliJson, ErrorsAndUsageErrorsAreResultsToo) {
  CliRun failing;  // stopping RustDesk fails
  failing.t.service_in("RUNNING");
  failing.t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
  EXPECT_EQ(failing({"--custom", "--no-check", "--rendezvous", "h.example", "--json"}), 1);
  json doc = parse_one_object(failing.output.out_text);
  EXPECT_EQ(doc["action"], "custom");
  EXPECT_EQ(doc["ok"], false);
  EXPECT_TRUE(doc["error"].is_string());
  // The error is told twice: inside the object on standard output and as a plain line on the error
  // stream.
  EXPECT_EQ(failing.output.err_text, "Error: " + doc["error"].get<std::string>() + "\n");

  // The wish for JSON must be recognized even when parsing fails, in a shortened form and at any
  // place: "--js" comes after the bad value in the last case.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--json", "--bogus"},
                                             {"--jso", "--check", "maybe"},
                                             {"--json"},
                                             {"--status", "--import-config", "nonsense", "--js"}}) {
    CliRun run;
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(run.run_console(args), 2) << shown;
    doc = parse_one_object(run.output.out_text);
    // No action is reported even where the arguments name one, as --status in the last case,
    // because a wrong command line runs none.
    EXPECT_EQ(doc["action"], nullptr) << shown;
    EXPECT_EQ(doc["exit_status"], 2) << shown;
    EXPECT_NE(run.output.err_text.find(doc["error"].get<std::string>()), std::string::npos);
    // Not even the saved settings are looked for.
    EXPECT_TRUE(run.t.fs.calls.empty()) << shown;
  }
}

TEST(CliScripting, QuietHelpFormsAndVersion) {
  CliRun quiet;
  // Under --quiet even the report that was asked for is left out, so the status is the whole
  // answer. Errors are still printed, as the next run shows.
  EXPECT_EQ(quiet({"--status", "--quiet"}), 0);
  EXPECT_EQ(quiet.output.out_text + quiet.output.err_text, "");
  CliRun quiet_failure;
  EXPECT_EQ(quiet_failure({"--custom", "--quiet", "--language", "en"}), 1);
  EXPECT_EQ(quiet_failure.output.err_text,
            "Error: " + tr(Msg::missing_rendezvous_option, Language::English) + "\n");

  CliRun reference;
  reference({"-h"});
  for (const char* h : {"/?", "-?"}) {
    CliRun run;
    EXPECT_EQ(run({h}), 0);
    EXPECT_EQ(run.output.out_text, reference.output.out_text) << h;
  }
  CliRun version;
  // Parsing stops at --version, so the unknown option after it is not an error.
  EXPECT_EQ(version({"--version", "--bogus"}), 0);
  EXPECT_EQ(version.output.out_text, std::string("Zielweiche ") + APP_VERSION + "\n");
  EXPECT_TRUE(version.t.fs.calls.empty());
  // --version ends the parsing, so a --json after it is found all the same.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version", "--json"}, {"--json", "--version", "--bogus"}}) {
    CliRun run;
    EXPECT_EQ(run(args), 0);
    const json doc = parse_one_object(run.output.out_text);
    EXPECT_EQ(doc["action"], "version");
    EXPECT_EQ(doc["version"], APP_VERSION);
    EXPECT_EQ(run.output.err_text, "");
  }
}

TEST(CliCheck, AnswersWithOneLineAndTheStatusAndChangesNothing) {
  // With no file the client counts as public. A server without a port means port 21116 and the
  // case of its name is ignored, so "rd.example.com" in the file matches RD.example.com:21116 but
  // not port 21117.
  struct Case {
    const char* file;  // the user's copy ("" for none)
    const char* check;
    int status;
  } cases[] = {
      {"", "public", 0},
      {"", "custom", 1},
      {OWN_FILE, "custom", 0},
      {OWN_FILE, "custom=RD.example.com:21116", 0},
      {OWN_FILE, "custom=rd.example.com:21117", 1},
      {OWN_FILE, "custom=other.example.com", 1},
      {OWN_FILE, "public", 1},
  };
  for (const auto& c : cases) {
    CliRun run;
    if (*c.file) run.t.write(rustdesk_config_file(run.t.env), c.file);
    const std::string shown = std::string(c.check) + (*c.file ? " own" : " none");
    // Writing the user's file above may have left calls in the record; only those of the run
    // itself are judged below.
    run.t.fs.calls.clear();
    EXPECT_EQ(run({"--check", c.check, "--language", "en"}), c.status) << shown;
    // A "no" has no standard output: Intune's detection reads output as "present".
    const std::string& line = c.status == 0 ? run.output.out_text : run.output.err_text;
    EXPECT_EQ(line.rfind(c.status == 0 ? "Check passed: " : "Check failed: ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    // Both streams together are as long as this one line, so the other stream must be empty.
    EXPECT_EQ(run.output.out_text.size() + run.output.err_text.size(), line.size());
    // Looking is allowed, changing is not: any other kind of file system call fails the test.
    for (const auto& call : run.t.fs.calls)
      EXPECT_TRUE(call.rfind("exists", 0) == 0 || call.rfind("read", 0) == 0 || call.rfind("is_link", 0) == 0)
          << call;
  }
}

TEST(CliConfigString, ImportFillsTheEntriesTheOptionsWinAndExportGivesItBack) {
  CliRun run;
  // RustDesk's window export of {"host":"1.1.1.1",...}, padding in front.
  const std::string exported = "=0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye";
  save_settings(run.t.machine, {Language::English, {"saved.example", "saved-relay", "saved-api", "K0"}});
  // Three sources compete for each entry: an option wins over the string, and the string over the
  // saved entries. The key is K0 when saved but K1 as an option, so K1 is written; the string's
  // empty relay beats "saved-relay", so none is written.
  EXPECT_EQ(run({"--custom", "--no-restart", "--no-check", "--import-config", exported, "--key", "K1"}), 0);
  const RustDeskView view = rustdesk_view(run.t.read(rustdesk_config_file(run.t.env)));
  EXPECT_EQ(option_value(view, "custom-rendezvous-server"), "1.1.1.1");
  EXPECT_EQ(option_value(view, "relay-server"), std::nullopt) << "the string's empty relay wins";
  EXPECT_EQ(option_value(view, "key"), "K1") << "an option wins over the string";

  CliRun out;
  save_settings(out.t.machine, {Language::English, {"1.1.1.1", "", "", ""}});
  EXPECT_EQ(out({"--export-config"}), 0);
  // The export leaves out the padding character that the imported form has in front, hence
  // substr(1).
  EXPECT_EQ(out.output.out_text, exported.substr(1) + "\n");

  CliRun bad;
  // A string without an ID server is a bad value of the option, so this is a usage error with
  // status 2, while leaving out the server altogether gives status 1.
  EXPECT_EQ(bad({"--custom", "--import-config", "==QfiIiOikXZrJCLiIiOikGchJCLiIiOikXYsVmciwiIiojI0N3boJye",
                 "--language", "en"}),
            2);
  EXPECT_NE(bad.output.err_text.find("--import-config: the server configuration string names no ID server"),
            std::string::npos) << bad.output.err_text;
}

}  // namespace
}  // namespace zw
