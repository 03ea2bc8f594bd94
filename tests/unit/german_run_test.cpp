// A German run speaks German throughout: whatever the outcome, none of the
// text table's English texts reaches its output. English that slips into a
// German run comes from a layer that built its sentence itself instead of
// taking it from the table in the run's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run.h"
#include "common/path.h"
#include "config/backup_sets.h"
#include "env/locations.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "platform/time_limit.h"
#include "runtime/interrupted.h"
#include "texts/texts.h"

namespace zw {
namespace german_run {
namespace {

using test::ServiceControl;

// The parts of a text between its "{field}" placeholders: a filled text
// still holds each of them as it is.
std::vector<std::string> fixed_parts(std::string_view text) {
  std::vector<std::string> parts;
  size_t from = 0;
  // The bound is <= because a text that ends in a placeholder leaves from equal to its size. For
  // "{x}" the first pass adds an empty part and sets from to 3, and the second adds an empty rest
  // and stops. For "a {x} b" the parts are "a " and " b".
  while (from <= text.size()) {
    const size_t open = text.find('{', from);
    // Without an opening brace, close takes over npos, so one test covers both ways to reach the
    // end: no further placeholder, or a "{" that nothing closes. In either case the whole rest
    // becomes the last part, a lone brace included.
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    parts.emplace_back(text.substr(from, close == std::string_view::npos ? std::string_view::npos : open - from));
    if (close == std::string_view::npos) break;
    from = close + 1;
  }
  return parts;
}

// Every English part long enough to mean something of a row whose two
// languages differ: shorter ones ("relay", "key set", "error") also stand in
// German lines as names and literals.
std::vector<std::string> english_parts() {
  std::vector<std::string> english;
  // The loop visits every id by number, which relies on the ids of Msg running from 0 up to COUNT
  // without a gap. A text added before COUNT is then covered with no change here.
  for (size_t i = 0; i < static_cast<size_t>(Msg::COUNT); ++i) {
    const Msg id = static_cast<Msg>(i);
    const std::string en = tr(id, Language::English);
    // A row that reads the same in both languages would be found in correct German output too, so
    // it can't show that English slipped in.
    if (en == tr(id, Language::German)) continue;
    // A filled text no longer holds its "{field}" marks, so searching for the whole row would miss
    // it. Its fixed parts are searched for one by one instead.
    for (const std::string& part : fixed_parts(en))
      if (part.size() >= 12) english.push_back(part);
  }
  return english;
}

// The longest fixed part of a German text: what shows that the run said it.
std::string german_part(Msg id) {
  // This stays empty for a text made of placeholders only, and an empty string is found in any
  // output. A text named in Case::says therefore needs words of its own outside its fields, or the
  // case would prove nothing.
  std::string longest;
  // The parts are strings of their own, so they don't depend on how long the text from tr lives.
  // Of two equally long parts the first is kept.
  for (const std::string& part : fixed_parts(tr(id, Language::German)))
    if (part.size() > longest.size()) longest = part;
  return longest;
}

// Both copies of the configuration start with this text, so an untouched machine counts as being
// on its own servers: "--check custom" passes and "--check public" fails.
const char* const OWN_FILE =
    "[options]\ncustom-rendezvous-server = 'rd.example.com'\nrelay-server = 'relay.example.com'\n"
    "key = 'SECRETKEY='\n";

// A machine with RustDesk installed and running on own servers, and servers
// on the network that answer in each of the ways the check tells apart.
struct RunInGerman : CliRun {
  std::string user, service, program;
  // Builds the starting point that every case shares. A case's setup runs after this, so it can
  // remove files, change the service's state or make calls fail without having to build a machine
  // first.
  RunInGerman() {
    user = rustdesk_config_file(t.env);
    service = rustdesk_service_config_file(t.env);
    program = t.file("Program Files/RustDesk/rustdesk.exe");
    t.service_in("RUNNING");
    t.write(program, "MZ");
    t.write(user, OWN_FILE);
    t.write(service, OWN_FILE);
    // Servers are registered by host and port: the ID servers at 21116, the relays at 21117 and
    // the API servers at 21114. A case picks an answer by naming the host, so the host names here
    // and in the table must match.
    t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::answers));
    t.net.add("relay.example.com", 21117, test::fake_relay(test::RelayMode::any_key));
    t.net.add("down.example.com", 21116, test::fake_id_server(test::IdServerMode::silent));
    t.net.add("web.example.com", 21116, test::fake_id_server(test::IdServerMode::garbage));
    t.net.add("closes.example.com", 21116, test::fake_id_server(test::IdServerMode::closes));
    t.net.add("keyed.example.com", 21116, test::fake_id_server(test::IdServerMode::rejects_key));
    // The same host stands at two ports here, so one name serves as an ID server that rejects the
    // key and as a relay that requires one. web.example.com likewise answers wrongly both as an ID
    // server and as an API server.
    t.net.add("keyed.example.com", 21117, test::fake_relay(test::RelayMode::requires_key));
    t.net.add("mute.example.com", 21117, test::fake_relay(test::RelayMode::never_forwards));
    t.net.add("api.example.com", 21114, test::fake_api(test::ApiMode::not_found));
    t.net.add("web.example.com", 21114, test::fake_api(test::ApiMode::web_page));
  }
  // Runs a command line before the one a case looks at; its output is dropped.
  void before(std::vector<std::string> args) {
    // The arguments are taken by value, so the language is added to a copy.
    args.insert(args.end(), {"--language", "de"});
    (*this)(args);
    // Without this reset, a text printed by the preparing run could satisfy the case's expected
    // text, or an English part in it could fail the case.
    output = {};
  }
  // The path of sc.exe as the process runner itself gives it, for the time-out cases that need to
  // name the program which took too long.
  std::string sc() { return t.proc.system_program("sc.exe"); }
  // Removes both copies of the configuration and the program, but leaves the service as it was. A
  // case that wants RustDesk gone altogether must also set the service to Missing.
  void forget_rustdesk() {
    for (const std::string& file : {user, service, program}) t.machine.fs.remove(file);
  }
  // A run that ended between stopping RustDesk and starting it again.
  void left_stopped() {
    // The stopped state alone would look like a service somebody stopped on purpose. The record is
    // what makes the next run treat it as left over from an interrupted run.
    t.service_in("STOPPED");
    write_stopped_record(t.machine);
  }
  // A custom.txt beside the program that overrides the ID server.
  void built_in() {
    t.write(t.file("Program Files/RustDesk/custom.txt"),
            test::built_in_file(R"({"override-settings":{"custom-rendezvous-server":"id.acme.example","key":"K="}})"));
  }
  void switched_twice() {
    // Each of the two runs leaves a backup set, so "--undo 2" has a set to restore while "--undo
    // 5" asks for one that isn't there. The second run skips the server check, so it doesn't
    // depend on the fake servers.
    before({"--public"});
    before({"--custom", "--rendezvous", "rd.example.com", "--no-check"});
  }
};

// One row of the table below. In these rows status 2 stands for a call that is wrong, 3 for
// entries or servers that don't pass the check, and 4 for files that couldn't be changed or
// restored.
struct Case {
  const char* name;
  std::vector<std::string> args;  // "--language de" follows
  int status;
  Msg says;  // a text the run must show, in German
  // The default lets a row leave its last field out. Such a row runs on the machine just as the
  // constructor left it.
  std::function<void(RunInGerman&)> setup = nullptr;
};

TEST(GermanRun, EveryOutcomeIsToldWithoutTheTablesEnglishTexts) {
  const std::vector<Case> cases = {
      // What the actions say when they work.
      {"custom, checked", {"--custom", "--rendezvous", "rd.example.com", "--relay", "relay.example.com", "--key", "K"},
       0, Msg::custom_done},
      {"custom, check fails", {"--custom", "--rendezvous", "down.example.com"}, 3, Msg::check_failed},
      {"custom, bad entry", {"--custom", "--rendezvous", "a b"}, 3, Msg::problem_space},
      {"custom, unchecked", {"--custom", "--rendezvous", "new.example.com", "--no-check"}, 0, Msg::custom_done},
      {"custom, dry run", {"--custom", "--rendezvous", "rd.example.com", "--relay", "", "--dry-run"}, 0,
       Msg::dry_run_note},
      {"custom, nothing to change", {"--custom", "--rendezvous", "rd.example.com", "--no-check"}, 0,
       Msg::nothing_to_change,
       [](RunInGerman& r) { r.before({"--custom", "--rendezvous", "rd.example.com", "--no-check"}); }},
      {"custom, from saved entries", {"--custom", "--no-check"}, 0, Msg::taken_from_saved,
       [](RunInGerman& r) {
         // The saved entries are what let the case's own "--custom" go through without a server
         // named. The row below makes the same kind of call with nothing saved and ends with
         // status 1.
         r.before({"--custom", "--rendezvous", "rd.example.com", "--key", "K", "--no-check", "--save-settings"});
       }},
      {"custom, no server", {"--custom"}, 1, Msg::missing_rendezvous_option},
      {"public", {"--public"}, 0, Msg::public_done},
      {"public, dry run", {"--public", "--dry-run"}, 0, Msg::dry_run_note},
      {"public, no restart", {"--public", "--no-restart"}, 0, Msg::no_restart_warning},
      {"undo", {"--undo"}, 0, Msg::restored_from, [](RunInGerman& r) { r.switched_twice(); }},
      {"undo 2", {"--undo", "2"}, 0, Msg::restored_from, [](RunInGerman& r) { r.switched_twice(); }},
      {"undo, dry run", {"--undo", "--dry-run"}, 0, Msg::would_restore, [](RunInGerman& r) { r.switched_twice(); }},
      {"undo, nothing to undo", {"--undo"}, 1, Msg::no_backup_set},
      {"undo, edited since", {"--undo"}, 0, Msg::edited_since,
       [](RunInGerman& r) {
         // The edit comes after both switches, so the file no longer holds what the last run
         // wrote. The undo still goes through with status 0, but has to mention the edit.
         r.switched_twice();
         r.t.write(r.user, "[options]\ncustom-rendezvous-server = 'edited.example.com'\n");
       }},
      {"undo, changed backup", {"--undo"}, 4, Msg::backup_changed,
       [](RunInGerman& r) {
         r.switched_twice();
         // at(0) throws if the two switches left no set, so a preparation that failed can't go
         // unnoticed. The set at 0 is the one a plain "--undo" takes.
         const auto sets = complete_backup_sets(r.t.machine);
         // A file entry may have no backup. Its empty name is skipped, since joined to the folder
         // it would not name a backup file to change.
         for (const auto& f : sets.at(0).files)
           if (!f.backup.empty()) r.t.write(path_join(backup_dir(r.t.env), f.backup), "[options]\n# changed\n");
       }},
      {"list backups", {"--list-backups"}, 0, Msg::column_restores, [](RunInGerman& r) { r.switched_twice(); }},
      {"list backups, none", {"--list-backups"}, 0, Msg::no_backup_sets},
      {"restart", {"--restart"}, 0, Msg::service_stopped},
      {"status", {"--status"}, 0, Msg::relay_word},  // the servers in use are named in German too
      {"status, RustDesk missing", {"--status"}, 0, Msg::no_rustdesk,
       [](RunInGerman& r) {
         // Removing the files isn't enough here, because the constructor also registered a running
         // service.
         r.forget_rustdesk();
         r.t.services.set("RustDesk", ServiceState::Kind::Missing);
       }},
      {"status, unreadable file", {"--status"}, 0, Msg::rustdesk_cannot_read,
       [](RunInGerman& r) { r.t.write(r.service, "x = \n"); }},
      {"status, built-in servers", {"--status"}, 0, Msg::built_in_source,
       [](RunInGerman& r) { r.built_in(); }},
      {"check public", {"--check", "public"}, 1, Msg::compliance_failed},
      {"check custom", {"--check", "custom"}, 0, Msg::compliance_passed},
      {"check custom=HOST", {"--check", "custom=other.example.com"}, 1, Msg::compliance_other_server},
      {"check custom, no file", {"--check", "custom"}, 1, Msg::compliance_no_config,
       [](RunInGerman& r) { r.forget_rustdesk(); }},
      {"check servers", {"--check-servers", "--rendezvous", "rd.example.com", "--relay", "relay.example.com",
                         "--key", "K"},
       0, Msg::check_key_form},
      {"check servers, failing", {"--check-servers", "--rendezvous", "down.example.com", "--api", "api.example.com"},
       3, Msg::check_timed_out},
      {"check servers, wrong servers",
       {"--check-servers", "--rendezvous", "web.example.com", "--relay", "keyed.example.com", "--api",
        "http://web.example.com:21114", "--key", "K"},
       3, Msg::check_not_rustdesk},
      {"check servers, key rejected",
       {"--check-servers", "--rendezvous", "keyed.example.com", "--relay", "mute.example.com", "--api",
        "http://api.example.com:21114", "--key", test::RELAY_KEY},
       3, Msg::check_key_rejected},
      {"check servers, gone",
       {"--check-servers", "--rendezvous", "closes.example.com", "--relay", "nowhere.example.com:21117",
        "--api", "http://keyed.example.com:21114"},
       3, Msg::check_closed},
      {"check servers, no server", {"--check-servers"}, 1, Msg::missing_rendezvous_option},
      {"help", {"--help"}, 0, Msg::title},
      // Files that can't be read, written or rewritten.
      {"file can't be read", {"--public"}, 4, Msg::change_failed,
       [](RunInGerman& r) { r.t.fs.fail("read", "RustDesk2.toml", "Zugriff verweigert"); }},
      {"file is a link", {"--public"}, 4, Msg::file_is_link,
       [](RunInGerman& r) { r.t.fs.fail("read", "RustDesk2.toml", worded(Msg::file_is_link)); }},
      {"path too long", {"--public"}, 4, Msg::path_too_long,
       [](RunInGerman& r) {
         // The failure is given as a text id with its values, not as a finished sentence, so the
         // run can word it in its own language. Failures given as plain strings in this table are
         // in German already, as they are passed on word for word.
         r.t.fs.fail("replace", "RustDesk2.toml",
                     worded(Msg::path_too_long, {{"length", "300"}, {"name", "x"}, {"max", "259"},
                                                 {"max_name", "255"}, {"error", "206"}}));
       }},
      {"RustDesk can't read the file", {"--custom", "--rendezvous", "rd.example.com"}, 4, Msg::rustdesk_cannot_read,
       [](RunInGerman& r) { r.t.write(r.user, "x = \n"); }},
      {"options not editable", {"--custom", "--rendezvous", "rd.example.com"}, 4, Msg::options_not_editable,
       [](RunInGerman& r) { r.t.write(r.user, "options = { a = 'b' }\n"); }},
      {"built-in servers win", {"--custom", "--rendezvous", "rd.example.com"}, 4, Msg::built_in_keeps,
       [](RunInGerman& r) { r.built_in(); }},
      {"changed while stopping", {"--public"}, 0, Msg::changed_meanwhile,
       [](RunInGerman& r) {
         // The hook also runs for service calls that come before the stop, when the list may still
         // be empty, so empty() must be tested before back(). It can write more than once while
         // the stop is the latest entry, but the text is the same each time.
         r.t.services.on_call = [&r] {
           if (!r.t.services.calls.empty() && r.t.services.calls.back() == "stop RustDesk")
             r.t.write(r.user, std::string(OWN_FILE) + "# saved by RustDesk\n");
         };
       }},
      {"backup can't be written", {"--public"}, 4, Msg::change_failed,
       [](RunInGerman& r) { r.t.fs.fail("create_new", ".bak", "Kein Platz"); }},
      {"folder can't be made", {"--public"}, 4, Msg::change_failed,
       [](RunInGerman& r) {
         // The constructor's files go first, so the run meets a machine without either copy when
         // making the folder is refused.
         r.forget_rustdesk();
         r.t.fs.fail("create_dirs", "ServiceProfiles", "Zugriff verweigert");
       }},
      // RustDesk's service and program.
      {"service won't stop", {"--public"}, 0, Msg::service_stop_failed,
       [](RunInGerman& r) { r.t.services.stops.push_back(ServiceControl::refuses("Zugriff verweigert")); }},
      {"service stays stopping", {"--public"}, 1, Msg::service_stop_pending,
       [](RunInGerman& r) { r.t.services.stops.push_back(ServiceControl::stays_pending()); }},
      {"stop times out", {"--public"}, 1, Msg::time_limit_passed,
       [](RunInGerman& r) { r.t.services.stops.push_back(ServiceControl::times_out(r.sc())); }},
      {"service won't start", {"--public"}, 1, Msg::service_start_failed,
       [](RunInGerman& r) { r.t.services.starts.push_back(ServiceControl::refuses("Zugriff verweigert")); }},
      {"service stays starting", {"--restart"}, 1, Msg::service_start_pending,
       [](RunInGerman& r) { r.t.services.starts.push_back(ServiceControl::stays_pending()); }},
      {"start times out", {"--restart"}, 1, Msg::time_limit_passed,
       [](RunInGerman& r) { r.t.services.starts.push_back(ServiceControl::times_out(r.sc())); }},
      {"taskkill times out", {"--restart"}, 0, Msg::processes_not_killed,
       [](RunInGerman& r) {
         // The runner records a call before it runs this hook, so back() is the command being run
         // now. Only taskkill is made to pass its time limit; other programs run as usual.
         r.t.proc.on_run = [&r] {
           if (r.t.proc.calls.back().at(0).find("taskkill") != std::string::npos)
             throw past_time_limit(r.t.proc.calls.back()[0], 20);
         };
       }},
      {"program not started", {"--restart"}, 0, Msg::gui_not_started,
       [](RunInGerman& r) {
         // With the copy under Program Files gone, the one written under Local is the only program
         // left to start. Failing to open it on the desktop leaves the status at 0.
         r.forget_rustdesk();
         r.t.write(r.t.file("Local/RustDesk/rustdesk.exe"), "MZ");
         r.t.proc.desktop_error = "keine Shell";
       }},
      {"program can't be started", {"--restart"}, 1, Msg::service_start_failed,
       [](RunInGerman& r) { r.t.proc.start_error = "Zugriff verweigert"; }},
      {"program not found", {"--restart"}, 0, Msg::exe_not_found,
       [](RunInGerman& r) { r.t.fs.fail("exists", "rustdesk.exe"); }},
      {"left stopped, status", {"--status"}, 0, Msg::starts_again_next, [](RunInGerman& r) { r.left_stopped(); }},
      {"left stopped, restart", {"--restart"}, 0, Msg::started_again, [](RunInGerman& r) { r.left_stopped(); }},
      {"left stopped, check", {"--check", "custom"}, 1, Msg::interrupted_run, [](RunInGerman& r) { r.left_stopped(); }},
      {"no local folders", {"--status"}, 1, Msg::variable_not_set,
       [](RunInGerman& r) { r.t.env.vars.erase("APPDATA"); }},
      {"lock taken", {"--public"}, 1, Msg::machine_busy, [](RunInGerman& r) { r.t.lock.busy = true; }},
      {"lock per user", {"--restart"}, 0, Msg::per_user_lock, [](RunInGerman& r) { r.t.lock.per_user = true; }},
      {"no administrator", {"--public"}, 0, Msg::admin_warn, [](RunInGerman& r) { r.t.rights.admin = false; }},
      // What a run keeps about itself.
      {"history can't be written", {"--public"}, 0, Msg::trail_failed,
       [](RunInGerman& r) { r.t.fs.fail("append", "zielweiche.log", "Kein Platz"); }},
      {"history is a hard link", {"--public"}, 0, Msg::file_hard_link,
       [](RunInGerman& r) {
         const std::string log = trail_file(r.t.env);
         // The log must exist before it can get a second name. The link is made on the real disk,
         // below the test's own folder, and create_hard_link throws if that file system can't do
         // it.
         r.t.write(log, "");
         std::filesystem::create_hard_link(log, r.t.file("elsewhere.log"));
       }},
      {"own folder is a file", {"--public"}, 0, Msg::not_a_folder,
       [](RunInGerman& r) { r.t.write(parent_path(trail_file(r.t.env)), ""); }},
      {"backup set can't be recorded", {"--public"}, 0, Msg::set_not_recorded,
       [](RunInGerman& r) { r.t.fs.fail("create_new", "zielweiche-set.", "Kein Platz"); }},
      {"interrupted run can't be noted", {"--public"}, 0, Msg::stopped_record_failed,
       [](RunInGerman& r) { r.t.fs.fail("create_new", "stopped-rustdesk", "Kein Platz"); }},
      {"saved client gone", {"--status"}, 0, Msg::saved_app_not_client,
       [](RunInGerman& r) { save_settings(r.t.machine, Settings{Language::German, {}, "ACME-Remote"}); }},
      // Calls that are wrong.
      {"unknown option", {"--bogus"}, 2, Msg::usage_see_help},
      {"misspelt option", {"--statsu"}, 2, Msg::usage_did_you_mean},
      {"ambiguous option", {"--re"}, 2, Msg::usage_ambiguous},
      {"value for a flag", {"--status=yes"}, 2, Msg::usage_ignored_value},
      {"missing value", {"--rendezvous"}, 2, Msg::usage_expected_value},
      {"bad language", {"--status", "--language", "fr"}, 2, Msg::usage_invalid_choice},
      {"bad client name", {"--app", "..", "--status"}, 2, Msg::usage_invalid_app},
      {"client not installed", {"--app", "ACME-Remote", "--status"}, 2, Msg::usage_app_not_installed},
      {"bad check", {"--check", "maybe"}, 2, Msg::usage_invalid_check},
      {"bad set number", {"--undo", "x"}, 2, Msg::usage_invalid_set},
      {"no such set", {"--undo", "5"}, 2, Msg::usage_no_such_set, [](RunInGerman& r) { r.switched_twice(); }},
      {"bad configuration string", {"--custom", "--import-config", "!!"}, 2, Msg::usage_import_config},
      {"dry run of a status", {"--status", "--dry-run"}, 2, Msg::usage_dry_run_with},
      {"two actions", {"--public", "--check", "public"}, 2, Msg::usage_two_actions},
      {"entries without an action", {"--relay", "r.example.com"}, 2, Msg::usage_needs_custom},
  };
  const std::vector<std::string> english = english_parts();
  // The search for English parts passes when there is nothing to search for. This makes sure the
  // list was really filled before the cases rely on it.
  ASSERT_GT(english.size(), 100u);
  for (const Case& c : cases) {
    // Each case gets a machine of its own, so failures, hooks and backup sets from one row can't
    // reach the next.
    RunInGerman run;
    // Calling an empty std::function throws, so rows without a setup must be skipped here.
    if (c.setup) c.setup(run);
    std::vector<std::string> args = c.args;
    // The language goes last, which some rows lean on: "--rendezvous" is followed by another
    // option and so lacks its value, and "--language fr" must be refused even though "--language
    // de" comes after it.
    args.insert(args.end(), {"--language", "de"});
    EXPECT_EQ(run.run_console(args), c.status) << c.name;
    // Both streams are searched as one text, so a case needn't say whether its message belongs to
    // the output or to the errors.
    const std::string shown = run.output.out_text + run.output.err_text;
    EXPECT_NE(shown.find(german_part(c.says)), std::string::npos) << c.name << ":\n" << shown;
    // Every part is tried on every case, not only those of the expected text, so an English line
    // from any layer is caught. The message names the case and the part that was found.
    for (const std::string& part : english)
      EXPECT_EQ(shown.find(part), std::string::npos) << c.name << ": \"" << part << "\" in\n" << shown;
  }
}

}  // namespace
}  // namespace german_run
}  // namespace zw
