#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "common/errors.h"
#include "common/text.h"
#include "config/reading.h"
#include "ops/runner.h"
#include "ops/status.h"
#include "ops/switch.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/run_lines.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The two differ only in their first field: with true, a switch that has something to change stops
// the service first and starts it afterwards; with false it runs no service command.
constexpr SwitchOptions NO_RESTART{false, false};
constexpr SwitchOptions RESTART{true, false};

using test::TestMachine;
using Does = test::ServiceControl::Does;

// The bytes go through rustdesk_view first, so the mode is judged on that view and not on the raw
// text of the file.
Mode mode_of(const std::string& bytes) { return detect_mode(rustdesk_view(bytes)); }

// googletest builds this fixture anew for each TEST_F, so files, script and clock settings of one
// test don't reach the next.
class Switching : public ::testing::Test {
 protected:
  // Has to stay the first member: m refers into it and both paths are computed from its
  // environment, and members are initialised in the order of their declaration.
  TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);

};

TEST_F(Switching, CustomStopsWritesThenStarts) {
  const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
  t.write(exe, "MZ");
  t.write(user, "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n\n[options]\n");
  t.service_in("RUNNING");
  // Where each question to and request of the service manager found the
  // user configuration.
  std::vector<bool> written_at_command;
  t.services.on_call = [&] { written_at_command.push_back(mode_of(t.read(user)) == Mode::Custom); };

  const OperationResult result =
      switch_to_custom(m, Profile{"192.0.2.10:21116", "", "", "abc="}, RESTART);
  EXPECT_EQ(result.outcome, RunOutcome::Done);
  const std::string text = run_text(result, Language::English);

  const std::string backup = path_join(
      backup_dir(t.env), backup_safe_name(user) + ".20260707-090503.bak");
  EXPECT_EQ(text,
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "Own RustDesk servers were activated.\n"
            "Configuration changed: " + user + " (backup: " + backup + ")\n"
            "Configuration newly written: " + service + "\n"
            "Servers written: ID 192.0.2.10:21116, key set\n"
            "RustDesk service was started.\n"
            "RustDesk GUI was started: " + exe);
  EXPECT_EQ(written_at_command, (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_EQ(mode_of(t.read(service)), Mode::Custom);
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started());
}

// The warning comes only for a service known to run; a state that can't be
// told is no reason to warn. Nothing is stopped or started, and no process
// is run to find out.
TEST(SwitchingWarning, PublicWithoutRestartStopsNothingAndWarnsWhileRustDeskRuns) {
  using Kind = ServiceState::Kind;
  struct Case { ServiceState service; bool warns; } cases[] = {
      {{Kind::Known, "RUNNING"}, true},
      {{Kind::Known, "STOPPED"}, false},
      {{Kind::Missing, ""}, false},
      {{Kind::Unknown, ""}, false},
  };
  for (const auto& c : cases) {
    TestMachine t;
    const std::string user = rustdesk_config_file(t.env);
    t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.10'\n");
    t.services.states["RustDesk"] = c.service;
    const std::string expected =
        "Public RustDesk servers were activated.\n"
        "Configuration changed: " + user + " (backup: " +
        path_join(backup_dir(t.env), backup_safe_name(user) + ".20260707-090503.bak") + ")\n"
        "Configuration newly written: " + rustdesk_service_config_file(t.env) + "\n" +
        tr(Msg::public_sign_in, Language::English);
    EXPECT_EQ(run_text(switch_to_public(t.machine, NO_RESTART), Language::English),
              c.warns ? expected + "\n" + tr(Msg::no_restart_warning, Language::English) : expected)
        << c.service.state;
    EXPECT_EQ(t.services.asked, std::vector<std::string>{"RustDesk"});
    EXPECT_TRUE(t.services.calls.empty());
    EXPECT_TRUE(t.proc.calls.empty());
    EXPECT_TRUE(t.clock.sleeps.empty());
    EXPECT_EQ(mode_of(t.read(user)), Mode::Public);
  }
}

// A switch to what the files already say changes nothing, backs nothing up
// and leaves RustDesk (and a session through it) running.
TEST_F(Switching, ARepeatedSwitchStopsNothingAndWritesNothing) {
  t.write(user, "[options]\nav1-test = 'Y'\n");
  t.service_in("RUNNING");
  EXPECT_EQ(switch_to_public(m, RESTART).outcome, RunOutcome::Done);
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started());
  const auto backups_after_first = t.read(user);
  t.proc = test::ScriptedProcessRunner();
  t.services.calls.clear();
  const OperationResult again = switch_to_public(m, RESTART);
  EXPECT_EQ(again.outcome, RunOutcome::NothingToDo);
  EXPECT_EQ(run_text(again, Language::English), tr(Msg::nothing_to_change, Language::English));
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.services.calls.empty());
  EXPECT_EQ(t.read(user), backups_after_first);

  // One file already right, one not: only the other is written, and the
  // first says "unchanged".
  t.write(service, "[options]\ncustom-rendezvous-server = 'x'\n");
  const std::string text = run_text(switch_to_public(m, NO_RESTART), Language::English);
  EXPECT_NE(text.find("Configuration unchanged: " + user), std::string::npos) << text;
  EXPECT_NE(text.find("Configuration changed: " + service), std::string::npos) << text;
}

TEST_F(Switching, AFileThatCouldNotBeChangedMakesThePartialOutcomeWithAWarning) {
  t.write(user, "[options]\ncustom-rendezvous-server = 'old'\n");
  t.fs.fail("replace", service, "access denied");
  const OperationResult r = switch_to_custom(m, Profile{"new.example", "", "", ""}, NO_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Partial);
  EXPECT_EQ(run_text(r, Language::English).substr(run_text(r, Language::English).rfind('\n') + 1),
            tr(Msg::partial_warning, Language::English) + ": " + service);

  // Nothing else to change and a copy that can't even be read: RustDesk is
  // left alone, and the result is still partial.
  t.write(service, "[options]\n");
  t.fs.fail("read", service, "access denied");
  const OperationResult again = switch_to_custom(m, Profile{"new.example", "", "", ""}, RESTART);
  EXPECT_EQ(again.outcome, RunOutcome::Partial);
  EXPECT_EQ(run_text(again, Language::English), "Configuration unchanged: " + user + "\n" +
                            tr(Msg::change_failed, Language::English) + ": " + service + " (access denied)\n" +
                            tr(Msg::partial_warning, Language::English) + ": " + service)
      << run_text(again, Language::English);
}

TEST_F(Switching, NotesFollowTheLanguageAndTheCompletionNoteComesFirst) {
  t.fs.fail("create_dirs", parent_path(service), "verweigert");
  const std::string text = run_text(switch_to_public(m, NO_RESTART), Language::German);
  EXPECT_EQ(text,
            "Öffentliche RustDesk-Server wurden aktiviert.\n"
            "Konfiguration neu geschrieben: " + user + "\n"
            "Konfiguration konnte nicht geändert werden: " + service + " (verweigert)\n" +
            tr(Msg::public_sign_in, Language::German) + "\n" +
            tr(Msg::partial_warning, Language::German) + ": " + service);
}

// The machine layer's own reasons follow the language too; the per-file
// result (the JSON's) keeps the English words.
TEST_F(Switching, AGermanRunCarriesNoEnglishReason) {
  t.fs.fail("create_dirs", parent_path(service),
            worded(Msg::path_too_long, {{"length", "270"}, {"name", "12"}, {"max", "32767"}, {"max_name", "255"},
                                        {"error", "206"}}));
  const OperationResult r = switch_to_public(m, NO_RESTART);
  EXPECT_NE(run_text(r, Language::German).find("Konfiguration konnte nicht geändert werden: " + service +
                          " (der Pfad ist zu lang: 270 Zeichen, der längste Name darin 12"),
            std::string::npos)
      << run_text(r, Language::German);
  EXPECT_EQ(run_text(r, Language::German).find("too long"), std::string::npos) << run_text(r, Language::German);
  ASSERT_EQ(r.files.size(), 2u);
  const std::string reason = file_reason(r.files[1], Language::English);
  EXPECT_EQ(reason.rfind("the path is too long: 270 characters", 0), 0u) << reason;
}

// The preview words a file it can't change as the run itself would.
TEST_F(Switching, AGermanPreviewGivesTheReasonInGerman) {
  t.write(service, "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  t.fs.fail("read", service, worded(Msg::file_is_link));
  const OperationResult r = switch_to_public(m, {true, true});
  EXPECT_NE(run_text(r, Language::German).find("Konfiguration konnte nicht geändert werden: " + service + " (" +
                          tr(Msg::file_is_link, Language::German) + ")"),
            std::string::npos)
      << run_text(r, Language::German);
  EXPECT_EQ(run_text(r, Language::German).find(tr(Msg::file_is_link, Language::English)), std::string::npos) << run_text(r, Language::German);
}

TEST_F(Switching, AMissingRendezvousEndsTheSwitchBeforeRustDeskIsStopped) {
  t.write(user, "[options]\n");
  const Profile profile = {"  ", "relay.example", "", ""};
  const OperationResult r = switch_to_custom(m, profile, RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  EXPECT_EQ(run_error(r, Language::English), tr(Msg::missing_server, Language::English));
  EXPECT_TRUE(r.notes.empty());
  EXPECT_EQ(t.read(user), "[options]\n");
  EXPECT_FALSE(t.exists(service));
  EXPECT_TRUE(t.proc.calls.empty());
}

// Whatever fails once RustDesk was stopped: it is started again, and the
// result keeps every note so far (the files switched, the second start), the
// files' outcomes and what became of RustDesk.
TEST_F(Switching, AFailureAfterTheStopStartsRustDeskAgainAndKeepsTheNotes) {
  const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
  t.write(exe, "MZ");
  const std::string changed = "Configuration newly written: " + user;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
    std::vector<std::string> notes_after_switch;  // after the per-file notes
  } cases[] = {
      {"the start runs past its limit",
       [&] { t.services.starts.push_back(test::ServiceControl::times_out("sc.exe")); },
       "sc.exe did not finish within 20 seconds and was ended.",
       {"RustDesk service was started.", "RustDesk GUI was started: " + exe}},
      {"the start runs past its limit, though the service got there",
       [&] { t.services.starts.push_back(test::ServiceControl::times_out("sc.exe", "RUNNING")); },
       "sc.exe did not finish within 20 seconds and was ended.",
       {"RustDesk service was already running.", "RustDesk GUI was started: " + exe}},
      {"the program can't be started",
       [&] { t.proc.start_error = "rustdesk.exe: access denied"; },
       "rustdesk.exe: access denied",
       {"RustDesk service was started.", "RustDesk service was already running.",
        "RustDesk service could not be started cleanly: rustdesk.exe: access denied"}},
  };
  for (const auto& c : cases) {
    t.proc = test::ScriptedProcessRunner();
    t.services = test::FakeServices();
    t.service_in("RUNNING");
    t.fs.remove(user);
    t.fs.remove(service);
    c.arrange();
    const OperationResult r = switch_to_public(m, RESTART);
    EXPECT_EQ(r.outcome, RunOutcome::Failed) << c.name;
    EXPECT_EQ(run_error(r, Language::English), c.error) << c.name;
    std::vector<std::string> expected = {
        "RustDesk service was stopped.", "RustDesk processes were terminated.",
        "Public RustDesk servers were activated.", changed,
        "Configuration newly written: " + service};
    expected.insert(expected.end(), c.notes_after_switch.begin(), c.notes_after_switch.end());
    EXPECT_EQ(say_all(r.notes, Language::English), expected) << c.name;
    ASSERT_EQ(r.files.size(), 2u) << c.name;
    EXPECT_EQ(r.files[0].outcome, FileOutcome::Created) << c.name;
    EXPECT_EQ(r.runtime.stop, ServiceStep::Done) << c.name;
    EXPECT_NE(r.runtime.start, ServiceStep::NotAsked) << c.name;
    EXPECT_TRUE(t.services.states["RustDesk"].running()) << c.name << ": RustDesk not started again";
  }
}

// A change whose writing fails with something other than a file's error.
class FailingChange : public Change {
 public:
  Operation operation() const override { return Operation::Public; }
  std::vector<FileResult> plan(std::vector<Note>&) override {
    return {{"a", FileOutcome::Changed, "", {}, "", "", ""}};
  }
  std::vector<FileResult> apply(const std::tm&, std::vector<Note>& notes) override {
    notes.push_back({Msg::public_done, "", "", {}});
    throw std::bad_alloc();
  }
};

TEST_F(Switching, AnErrorThatIsNotTheProgramsOwnStillStartsRustDeskAgain) {
  t.service_in("RUNNING");
  FailingChange change;
  const OperationResult r = run_change(m, change, RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  EXPECT_EQ(run_text(r, Language::English).rfind("RustDesk service was stopped.\nRustDesk processes were terminated.\nPublic RustDesk servers were activated.\nRustDesk service was started.", 0), 0u) << run_text(r, Language::English);
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started());
}

// The service still runs, so the start that follows any failure after the
// stop was asked finds it so.
TEST_F(Switching, AFailedStopWritesNothing) {
  t.service_in("RUNNING");
  t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
  const OperationResult r = switch_to_custom(m, Profile{"host", "", "", ""}, RESTART);
  EXPECT_EQ(run_error(r, Language::English), "sc.exe: not found");
  EXPECT_EQ(say_all(r.notes, Language::English), (std::vector<std::string>{"RustDesk service was already running.",
                                               "rustdesk.exe was not found automatically."}));
  EXPECT_EQ(t.services.calls, std::vector<std::string>{"stop RustDesk"});
  EXPECT_FALSE(t.exists(user));
  EXPECT_FALSE(t.exists(service));
}

}  // namespace
}  // namespace zw

namespace zw {
namespace {

// The window's "not active yet" note rests on this: what RustDesk reads from
// the copy that counts, whatever the file's layout.
TEST(EntriesActive, WhatRustDeskReadsFromTheCopyThatCounts) {
  // entries is what the window holds, active whether that is what is read. A missing port equals
  // the default one: "h.example:21116" matches a file with 'h.example', and "r.example:21117" one
  // with 'r.example'. If both files exist, the service's decides. Empty entries aren't active even
  // when the file names no server either.
  struct Case {
    const char* name;
    std::string user, service;  // "" = no such file
    Profile entries;
    bool active;
    // Defaults to empty, so most rows leave it out. In the rows that set it, the second part holds
    // the overrides and the third the defaults.
    BuiltInSettings built_in = {};
  } cases[] = {
      {"hand-written file, default port", "[options]\ncustom-rendezvous-server = 'h.example'\n", "",
       {"h.example:21116", "", "", ""}, true},
      {"a relay not yet written", "[options]\ncustom-rendezvous-server = 'h.example'\n", "",
       {"h.example", "r.example", "", ""}, false},
      {"the service's copy counts", "[options]\ncustom-rendezvous-server = 'h.example'\n",
       "[options]\ncustom-rendezvous-server = 'other.example'\n", {"h.example", "", "", ""}, false},
      {"key and relay as RustDesk reads them", "",
       "[options]\ncustom-rendezvous-server = 'h.example'\nrelay-server = 'r.example'\nkey = 'K'\n",
       {"h.example", "r.example:21117", "", "K"}, true},
      {"no entries", "[options]\n", "", {"", "", "", ""}, false},
      {"no file", "", "", {"h.example", "", "", ""}, false},
      // A custom client's built-in settings: an override beats the file, a
      // default fills what it lacks.
      {"the client's override", "[options]\ncustom-rendezvous-server = 'h.example'\n", "",
       {"b.example", "", "", ""}, true, {"custom.txt", {{"custom-rendezvous-server", "b.example"}}, {}}},
      {"the file beaten by an override", "[options]\ncustom-rendezvous-server = 'h.example'\n", "",
       {"h.example", "", "", ""}, false, {"custom.txt", {{"custom-rendezvous-server", "b.example"}}, {}}},
      {"the client's default relay", "[options]\ncustom-rendezvous-server = 'h.example'\n", "",
       {"h.example", "r.example", "", ""}, true, {"custom.txt", {}, {{"relay-server", "r.example"}}}},
  };
  for (const auto& c : cases) {
    test::TestMachine t;
    if (!c.user.empty()) t.write(rustdesk_config_file(t.env), c.user);
    if (!c.service.empty()) t.write(rustdesk_service_config_file(t.env), c.service);
    // The service state is a default one in each case, so the answers depend on the files, the
    // entries and the built-in settings.
    EXPECT_EQ(entries_active(scan_config_files(t.machine), ServiceState{}, c.entries, c.built_in), c.active)
        << c.name;
  }
}

}  // namespace
}  // namespace zw
