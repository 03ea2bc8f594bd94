// The confirmation after a switch: RustDesk asked for its ID, the new ID
// server asked every 2 s whether it has that ID online, and the switch put
// back when it never comes; all under one hold of the machine lock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "env/confirming.h"
#include "env/events.h"
#include "env/locations.h"
#include "fake_id_server.h"
#include "fakes.h"
#include "ops/flow.h"
#include "texts/confirm_lines.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::IdServerMode;
using test::TestMachine;

const std::string OLD = "[options]\ncustom-rendezvous-server = 'old.example.org'\n";
const Profile NEW{"id.example.com", "", "", ""};

// A machine with RustDesk installed, running and on old.example.org, and
// the new ID server's query port: it has `registered` online from
// `registers_after` seconds after it was first asked (never when negative).
// --get-id prints `ids` in turn, the last one from then on.
struct Rig {
  TestMachine& t;
  const std::string user = rustdesk_config_file(t.env);
  const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
  std::vector<std::string> ids = {"123456789"};
  std::string registered = "123456789";
  double registers_after = 0;
  std::optional<NetFailure> query_port_fails;
  std::optional<double> first_asked;
  int get_ids = 0;
  int locked_get_ids = 0;  // --get-id runs while the machine lock was held

  explicit Rig(TestMachine& machine) : t(machine) {
    t.write(exe, "MZ");
    t.fs.admin_only_folders.insert(parent_path(exe));
    t.write(user, OLD);
    t.service_in("RUNNING");
    t.proc.on_run = [this] {
      if (t.proc.calls.back() != std::vector<std::string>{exe, "--get-id"}) return;
      locked_get_ids += t.lock.held > 0;
      const std::string& id = ids[std::min<size_t>(get_ids++, ids.size() - 1)];
      t.proc.expect({exe, "--get-id"}, 0, id + "\r\n");
    };
  }
  // Set up what the server does before the run: the server copies them.
  void serve() {
    test::FakeNetwork::Server s;
    s.connect_failure = query_port_fails;
    s.answer = [this](const std::string& request) {
      const double now = t.clock.monotonic_seconds();
      if (!first_asked) first_asked = now;
      test::SeenIds seen;
      if (registers_after >= 0 && now - *first_asked >= registers_after) seen.insert(registered);
      return test::id_server_reply(IdServerMode::answers, request, seen);
    };
    t.net.add("id.example.com", 21115, s);
  }
  ActivationResult activate(Confirming confirm, RunFront& front) {
    serve();
    return activate_own_servers(t.machine, Activation{NEW, false, std::nullopt, {true, false}, confirm}, front);
  }
};

class Answers : public RunFront {
 public:
  bool switch_anyway(const CheckReport&) override { return false; }
  bool go_ahead(const Question&) override { return true; }
  ConfirmChoice waiting_online(const WaitingFacts& f) override {
    left.push_back(f.seconds_left);
    return left.size() > choose_after ? choice : ConfirmChoice::go_on;
  }
  std::vector<int> left;
  size_t choose_after = 1000;
  ConfirmChoice choice = ConfirmChoice::go_on;
};

TEST(Confirm, TheServerIsAskedEveryTwoSecondsUntilItHasTheIdOnline) {
  const struct Case {
    const char* name;
    double registers_after;
    std::vector<std::string> ids;
    std::string registered;
    OnlineState state;
    int seconds;
    const char* id;
    const char* id_before;
  } cases[] = {
      {"at once", 0, {"123456789"}, "123456789", OnlineState::online, 0, "123456789", ""},
      {"late, in time", 5, {"123456789"}, "123456789", OnlineState::online, 6, "123456789", ""},
      {"never", -1, {"123456789"}, "123456789", OnlineState::not_online, 10, "123456789", ""},
      // The server gave it another ID: the program says so once it has it.
      {"new ID", 0, {"123456789", "1234567890"}, "1234567890", OnlineState::online, 2, "1234567890", "123456789"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    Rig rig(t);
    rig.registers_after = c.registers_after;
    rig.ids = c.ids;
    rig.registered = c.registered;
    Answers front;
    const ActivationResult done = rig.activate({10, false}, front);
    ASSERT_TRUE(done.confirmation) << c.name;
    const Confirmation& got = *done.confirmation;
    EXPECT_EQ(got.state, c.state) << c.name;
    EXPECT_EQ(got.seconds, c.seconds) << c.name;
    EXPECT_EQ(got.id, c.id) << c.name;
    EXPECT_EQ(got.id_before, c.id_before) << c.name;
    EXPECT_EQ(got.server, "id.example.com") << c.name;
    EXPECT_FALSE(done.put_back) << c.name;
    // One question per poll, each bounded like every network step.
    const size_t polls = static_cast<size_t>(rig.get_ids);
    EXPECT_EQ(t.net.connects(), std::vector<std::string>(polls, "id.example.com:21115")) << c.name;
    for (double s : t.net.timeouts()) EXPECT_EQ(s, 3.0) << c.name;
    // Asked between the polls, and once more when the time is up.
    EXPECT_EQ(front.left.size(), c.state == OnlineState::online ? polls - 1 : polls) << c.name;
    if (!front.left.empty()) {
      EXPECT_EQ(front.left.front(), 10) << c.name;
    }
    EXPECT_EQ(rig.locked_get_ids, rig.get_ids) << c.name << ": the lock is held all the while";
    EXPECT_EQ(t.lock.held, 0) << c.name;
    EXPECT_EQ(t.lock.timeouts.size(), 1u) << c.name << ": taken once, for the switch and its confirmation";
    EXPECT_FALSE(t.exists(confirming_file(t.env))) << c.name;
    EXPECT_NE(t.read(rig.user), OLD) << c.name << ": not put back unless asked";
  }
}

TEST(Confirm, WhatCanNotBeToldIsUnknownAtOnceAndNeverPutBack) {
  const struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    const char* reason;
  } cases[] = {
      {"query port closed", [](Rig& r) { r.query_port_fails = NetFailure::refused; }, "refused"},
      {"query port silent", [](Rig& r) { r.query_port_fails = NetFailure::timed_out; }, "silent"},
      {"no ID", [](Rig& r) { r.ids = {"not an id"}; }, "no_id"},
      {"no program", [](Rig& r) { r.t.fs.remove(r.exe); }, "no_program"},
      // Elevated, a program its user could replace is not run.
      {"user's program", [](Rig& r) { r.t.fs.admin_only_folders.clear(); }, "unsafe_program"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    Rig rig(t);
    c.arrange(rig);
    Answers front;
    const ActivationResult done = rig.activate({60, true}, front);
    ASSERT_TRUE(done.confirmation) << c.name;
    EXPECT_EQ(done.confirmation->state, OnlineState::unknown) << c.name;
    EXPECT_EQ(confirmation_reason_code(*done.confirmation), c.reason) << c.name;
    EXPECT_FALSE(done.put_back) << c.name;
    // "No ID" asks the program every poll until the time is up; the rest end at once.
    EXPECT_LE(t.net.connects().size(), 1u) << c.name;
    EXPECT_NE(t.read(rig.user), OLD) << c.name;
  }
}

TEST(Confirm, NeverOnlinePutsTheSetBackByteForByteAndRustDeskRunsAgain) {
  // Without administrator rights the backup folder vouches only for the
  // user's own copy; the put-back restores the service copy all the same,
  // as the run itself made that backup and holds its hash.
  for (const bool admin : {true, false}) {
    SCOPED_TRACE(admin ? "as an administrator" : "without administrator rights");
    TestMachine t;
    t.rights.admin = admin;
    Rig rig(t);
    rig.registers_after = -1;
    const std::string service = rustdesk_service_config_file(t.env);
    if (!admin) t.write(service, OLD);
    Answers front;
    const ActivationResult done = rig.activate({6, true}, front);
    ASSERT_TRUE(done.put_back);
    const PutBack& back = *done.put_back;
    ASSERT_TRUE(back.run);
    EXPECT_FALSE(back.failed());
    EXPECT_EQ(back.run->operation, Operation::Undo);
    EXPECT_EQ(back.run->id_server, "old.example.org");
    EXPECT_EQ(t.read(rig.user), OLD);
    if (admin)
      EXPECT_FALSE(t.exists(service)) << "the service copy the switch created is removed again";
    else
      EXPECT_EQ(t.read(service), OLD);
    // Stopped and started for the switch, and again for the put-back.
    std::vector<std::string> twice = test::FakeServices::stopped_and_started();
    for (const auto& s : test::FakeServices::stopped_and_started()) twice.push_back(s);
    EXPECT_EQ(t.services.calls, twice);
    EXPECT_EQ(t.lock.timeouts.size(), 1u);
    // The old servers are own servers: they are confirmed the same way
    // (old.example.org has no query port here).
    ASSERT_TRUE(back.confirmation);
    EXPECT_EQ(back.confirmation->server, "old.example.org");
    EXPECT_EQ(confirmation_reason_code(*back.confirmation), "not_found");
    // The history: the switch, the put-back (an undo), then the confirmation.
    const std::vector<std::string> lines = split_lines(t.read(trail_file(t.env)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["action"], "undo");
    const auto confirm = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(confirm["action"], "confirm");
    EXPECT_EQ(confirm["state"], "not_online");
    EXPECT_EQ(confirm["id"], "123456789");
    EXPECT_EQ(confirm["seconds"], 6);
    EXPECT_EQ(confirm["put_back"], "done");
    // The system's log has an event for each line but the confirmation, whose
    // facts the put-back's event carries.
    std::vector<unsigned> ids;
    for (const LogEvent& e : t.events.events) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{1000, 1020, EVENT_PUT_BACK}));
    const LogEvent& put_back = t.events.events.back();
    EXPECT_EQ(put_back.level, EventLevel::warning);
    EXPECT_EQ(put_back.strings,
              (std::vector<std::string>{"(none)", "id.example.com", "123456789", "6", "not online when the time was up",
                                        rig.user + " (changed)\n" + service + (admin ? " (removed)" : " (changed)"), "(none)"}));
  }
}

TEST(Confirm, TheFrontEndMayKeepOrPutBackBeforeTheTimeIsUp) {
  for (const ConfirmChoice choice : {ConfirmChoice::keep, ConfirmChoice::put_back_now}) {
    TestMachine t;
    Rig rig(t);
    rig.registers_after = -1;
    Answers front;
    front.choose_after = 1;
    front.choice = choice;
    // Without the put-back asked for beforehand: "Put back now" is the ask.
    const ActivationResult done = rig.activate({600, false}, front);
    ASSERT_TRUE(done.confirmation);
    EXPECT_EQ(front.left, (std::vector<int>{600, 598}));
    EXPECT_EQ(done.confirmation->seconds, 2);
    const bool put_back = choice == ConfirmChoice::put_back_now;
    EXPECT_EQ(done.put_back.has_value(), put_back);
    EXPECT_EQ(t.read(rig.user) == OLD, put_back);
    if (!put_back) {
      EXPECT_EQ(confirmation_reason_code(*done.confirmation), "kept");
      EXPECT_NE(t.events.events.back().id, EVENT_PUT_BACK);
    } else {
      ASSERT_EQ(t.events.events.back().strings.size(), 7u);
      EXPECT_EQ(t.events.events.back().strings[4], "asked for before the time was up");
    }
  }
  // Keep anyway in the last interval, with the put-back asked for: the
  // answer at the end of the time is still the user's.
  TestMachine t;
  Rig rig(t);
  rig.registers_after = -1;
  Answers front;
  front.choose_after = 3;  // 6 s: asked with 6, 4 and 2 s left, then at 0
  front.choice = ConfirmChoice::keep;
  const ActivationResult done = rig.activate({6, true}, front);
  EXPECT_EQ(front.left, (std::vector<int>{6, 4, 2, 0}));
  ASSERT_TRUE(done.confirmation);
  EXPECT_EQ(confirmation_reason_code(*done.confirmation), "kept");
  EXPECT_FALSE(done.put_back);
  EXPECT_NE(t.read(rig.user), OLD);
}

// A put-back whose restore fails says so; RustDesk is started all the same.
TEST(Confirm, APutBackThatFailsLeavesRustDeskRunning) {
  TestMachine t;
  Rig rig(t);
  rig.registers_after = -1;
  Answers front;
  // Once the switch is written, the user's copy can't be replaced any more.
  auto get_id = t.proc.on_run;
  t.proc.on_run = [&] {
    if (t.proc.calls.back().back() == "--get-id" && rig.get_ids == 0) t.fs.fail("replace", rig.user);
    get_id();
  };
  const ActivationResult done = rig.activate({4, true}, front);
  ASSERT_TRUE(done.put_back);
  EXPECT_TRUE(done.put_back->failed());
  EXPECT_EQ(t.services.calls.back(), "wait RustDesk RUNNING 20");
  EXPECT_EQ(t.services.states["RustDesk"].state, "RUNNING");
  const auto confirm = nlohmann::json::parse(split_lines(t.read(trail_file(t.env))).back());
  EXPECT_EQ(confirm["put_back"], "failed");
  const LogEvent& event = t.events.events.back();
  EXPECT_EQ(event.id, EVENT_PUT_BACK_FAILED);
  EXPECT_EQ(event.level, EventLevel::error);
  ASSERT_EQ(event.strings.size(), 7u);
  EXPECT_EQ(event.strings[6], "not every file could be restored");
  EXPECT_EQ(event.strings[5], rig.user + " (failed)\n" + rustdesk_service_config_file(t.env) + " (removed)");
}

// A switch that changes nothing stops nothing, so it has nothing to confirm.
TEST(Confirm, ANoOpSwitchConfirmsNothing) {
  TestMachine t;
  Rig rig(t);
  Answers front;
  rig.activate({0, false}, front);
  t.services.calls.clear();
  const ActivationResult again = rig.activate({60, true}, front);
  ASSERT_TRUE(again.run);
  EXPECT_EQ(again.run->outcome, RunOutcome::NothingToDo);
  EXPECT_FALSE(again.confirmation);
  EXPECT_TRUE(t.services.calls.empty());
  EXPECT_EQ(rig.get_ids, 0);
}

TEST(Confirm, LinesInBothLanguages) {
  Confirmation c;
  c.server = "id.example.com";
  c.port = 21115;
  c.id = "123456789";
  c.seconds = 4;
  c.state = OnlineState::online;
  EXPECT_EQ(confirmation_lines(c, Language::English),
            std::vector<std::string>{"RustDesk is online at id.example.com as 123 456 789 (after 4 s)."});
  EXPECT_EQ(confirmation_lines(c, Language::German),
            std::vector<std::string>{"RustDesk ist bei id.example.com online als 123 456 789 (nach 4 s)."});
  c.id_before = "123456789";
  c.id = "1234567890";
  EXPECT_EQ(confirmation_lines(c, Language::English).front(),
            "RustDesk's ID changed at the new server: 123 456 789 → 1 234 567 890.");
  c.id_before.clear();
  c.state = OnlineState::not_online;
  c.seconds = 60;
  EXPECT_EQ(confirmation_lines(c, Language::English),
            std::vector<std::string>{"RustDesk did not come online at id.example.com within 60 s."});
  c.state = OnlineState::unknown;
  c.query = OnlineUnknown::refused;
  EXPECT_EQ(confirmation_lines(c, Language::English).back(),
            "RustDesk's registration could not be confirmed: id.example.com refuses connections on port 21115");
  EXPECT_EQ(confirmation_lines(c, Language::German).back(),
            "Die Anmeldung von RustDesk konnte nicht bestätigt werden: id.example.com nimmt auf Port 21115 "
            "keine Verbindung an");
  EXPECT_EQ(put_back_line(std::string("old.example.org"), Language::English),
            "The switch was put back: RustDesk is on old.example.org again.");
  EXPECT_EQ(put_back_line(std::string(), Language::German),
            "Die Umschaltung wurde zurückgenommen: RustDesk ist wieder bei den öffentlichen RustDesk-Servern.");
  for (const auto& [id, shown] : std::vector<std::pair<std::string, std::string>>{
           {"1", "1"}, {"123", "123"}, {"1234", "1 234"}, {"123456789", "123 456 789"}})
    EXPECT_EQ(grouped_id(id), shown);
}

// The command line: the statuses, the closing line, the JSON.
TEST(ConfirmCli, StatusesLinesAndJson) {
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Rig&)> arrange;
    int status;
    const char* last_line;
    const char* state;
  } cases[] = {
      {"online", {"--wait-online"}, [](Rig&) {}, 0,
       "RustDesk is online at id.example.com as 123 456 789 (after 0 s).", "online"},
      {"not online", {"--wait-online=4"}, [](Rig& r) { r.registers_after = -1; }, 4,
       "RustDesk did not come online at id.example.com within 4 s.", "not_online"},
      {"put back", {"--revert-unless-online=4"}, [](Rig& r) { r.registers_after = -1; }, 5,
       "RustDesk's registration could not be confirmed: the name old.example.org does not resolve", "not_online"},
      {"unknown", {"--revert-unless-online"}, [](Rig& r) { r.query_port_fails = NetFailure::refused; }, 4,
       "The switch was not put back: without an answer from the ID server, RustDesk may well be online there.",
       "unknown"},
  };
  for (const Case& c : cases) {
    CliRun run;
    Rig rig(run.t);
    c.arrange(rig);
    rig.serve();
    std::vector<std::string> args = {"--custom", "--rendezvous", "id.example.com", "--no-check", "--language", "en"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(args), c.status) << c.name << run.output.err_text;
    const std::vector<std::string> lines = split_lines(run.output.out_text);
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.back(), c.last_line) << c.name;
    if (c.status == 5) {
      EXPECT_NE(run.output.out_text.find("The switch was put back: RustDesk is on old.example.org again.\n"),
                std::string::npos);
    }

    CliRun json;
    Rig again(json.t);
    c.arrange(again);
    again.serve();
    args.push_back("--json");
    EXPECT_EQ(json(args), c.status) << c.name;
    const auto doc = nlohmann::json::parse(json.output.out_text);
    EXPECT_EQ(doc["confirmation"]["state"], c.state) << c.name;
    EXPECT_EQ(doc.contains("put_back"), c.status == 5) << c.name;
  }
}

TEST(ConfirmCli, APutBackThatFailsIsTheRunsErrorWithStatusOne) {
  CliRun run;
  Rig rig(run.t);
  rig.registers_after = -1;
  rig.serve();
  auto get_id = run.t.proc.on_run;
  run.t.proc.on_run = [&] {
    if (run.t.proc.calls.back().back() == "--get-id" && rig.get_ids == 0) run.t.fs.fail("replace", rig.user);
    get_id();
  };
  EXPECT_EQ(run({"--custom", "--rendezvous", "id.example.com", "--no-check", "--revert-unless-online=2",
                 "--language", "en"}),
            1);
  EXPECT_NE(run.output.err_text.find("The switch could not be put back: "), std::string::npos) << run.output.err_text;
  EXPECT_EQ(run.t.services.states["RustDesk"].state, "RUNNING");
}

// A second run that can't get the lock says why it waited.
TEST(ConfirmCli, ASecondRunSaysASwitchIsWaitingForRustDesk) {
  CliRun run;
  mark_confirming(run.t.machine);
  run.t.lock.busy = true;
  EXPECT_EQ(run({"--public", "--language", "en"}), 1);
  EXPECT_NE(run.output.err_text.find("A switch on this machine is waiting for RustDesk to come online at its new "
                                     "server; after waiting 30 seconds, nothing was changed."),
            std::string::npos)
      << run.output.err_text;
}

// The check of the entries asks the ID server about this computer too; what
// it says never fails the check, and without RustDesk there is no line.
TEST(ThisComputer, TheServerCheckSaysWhetherTheIdServerHasThisComputerOnline) {
  const struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    const char* line;  // "": none
    const char* state;
  } cases[] = {
      {"online", [](Rig&) {}, "This computer (ID 123 456 789): online at id.example.com", "online"},
      {"not registered", [](Rig& r) { r.registers_after = -1; },
       "This computer (ID 123 456 789): not registered at id.example.com", "not_online"},
      {"query port closed", [](Rig& r) { r.query_port_fails = NetFailure::refused; },
       "This computer (ID 123 456 789): can't be asked: id.example.com refuses connections on port 21115", "unknown"},
      {"no ID", [](Rig& r) { r.ids = {"RustDesk is not running"}; },
       "This computer: can't be asked: RustDesk's program gave no ID for --get-id", "unknown"},
      {"not installed", [](Rig& r) { r.t.fs.remove(r.exe); }, "", nullptr},
  };
  for (const Case& c : cases) {
    CliRun run;
    Rig rig(run.t);
    c.arrange(rig);
    rig.serve();
    run.t.net.add("id.example.com", 21116, test::fake_id_server(IdServerMode::answers));
    EXPECT_EQ(run({"--check-servers", "--rendezvous", "id.example.com", "--language", "en"}), 0)
        << c.name << run.output.out_text;
    const std::vector<std::string> lines = split_lines(run.output.out_text);
    ASSERT_EQ(lines.size(), *c.line ? 2u : 1u) << c.name << run.output.out_text;
    if (*c.line) {
      EXPECT_EQ(lines.back(), c.line) << c.name;
    }
    EXPECT_LE(rig.get_ids, 1) << c.name << ": asked once, with no wait";
    EXPECT_EQ(run.t.read(rig.user), OLD) << c.name << ": a check changes nothing";

    CliRun json;
    Rig again(json.t);
    c.arrange(again);
    again.serve();
    json.t.net.add("id.example.com", 21116, test::fake_id_server(IdServerMode::answers));
    json({"--check-servers", "--rendezvous", "id.example.com", "--json"});
    const auto doc = nlohmann::json::parse(json.output.out_text)["server_check"];
    EXPECT_TRUE(doc["passed"]) << c.name;
    if (c.state) {
      EXPECT_EQ(doc["this_computer"]["state"], c.state) << c.name;
    } else {
      EXPECT_TRUE(doc["this_computer"].is_null()) << c.name;
    }
  }
  Confirmation de;
  de.server = "id.example.com";
  de.id = "123456789";
  de.state = OnlineState::not_online;
  EXPECT_EQ(this_computer_line(de, Language::German), "Dieser Rechner (ID 123 456 789): bei id.example.com nicht angemeldet");
}

// --check custom --online: on the server, and online there.
TEST(ThisComputer, TheComplianceCheckWithOnlinePassesOnlyWhenTheServerHasItOnline) {
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Rig&)> arrange;
    int status;
    const char* line;
  } cases[] = {
      {"online", {"--check", "custom=id.example.com", "--online"}, [](Rig&) {}, 0,
       "Check passed: Own server settings (ID id.example.com); This computer (ID 123 456 789): online at id.example.com"},
      {"not registered", {"--check", "custom", "--online"}, [](Rig& r) { r.registers_after = -1; }, 1,
       "Check failed: This computer (ID 123 456 789): not registered at id.example.com"},
      {"no program", {"--check", "custom=id.example.com", "--online"}, [](Rig& r) { r.t.fs.remove(r.exe); }, 1,
       "Check failed: This computer: can't be asked: RustDesk's program was not found"},
      // Without --online the files alone decide, and nothing is asked.
      {"files only", {"--check", "custom=id.example.com"}, [](Rig& r) { r.registers_after = -1; }, 0,
       "Check passed: Own server settings (ID id.example.com)"},
  };
  for (const Case& c : cases) {
    CliRun run;
    Rig rig(run.t);
    // RustDesk's service runs: its copy is the one that counts.
    run.t.write(rustdesk_service_config_file(run.t.env), "[options]\ncustom-rendezvous-server = 'id.example.com'\n");
    run.t.fs.remove(rig.user);
    c.arrange(rig);
    rig.serve();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    EXPECT_EQ(run(args), c.status) << c.name;
    EXPECT_EQ(trim(run.output.out_text + run.output.err_text), c.line) << c.name;
    if (c.args.size() == 2) {
      EXPECT_EQ(rig.get_ids, 0) << c.name;
      EXPECT_TRUE(run.t.net.connects().empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace zw
