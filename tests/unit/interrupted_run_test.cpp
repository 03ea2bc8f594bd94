// A run ended between stopping RustDesk and starting it again: the note it
// leaves, and the next run that starts RustDesk first.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/errors.h"
#include "common/path.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/check_lines.h"
#include "texts/status_text.h"
#include "texts/run_lines.h"
#include "ops/compliance.h"
#include "ops/runner.h"
#include "ops/status.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "runtime/interrupted.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr SwitchOptions RUN_RESTART{true, false};
constexpr Language EN = Language::English;
const std::string LEFT_STOPPED =
    "RustDesk was left stopped by an interrupted run (2026-07-07 09:05:03); it was started again.";

class InterruptedRun : public ::testing::Test {
 protected:
  test::TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string record = stopped_record_file(t.env);
  const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");

  InterruptedRun() { t.write(exe, "MZ"); }
  // Both copies on the public servers: a switch to them has nothing to do.
  void both_public() {
    t.write(user, "[options]\r\n");
    t.write(rustdesk_service_config_file(t.env), "[options]\r\n");
  }
};

// The note is there from right before the stop is asked for until after the
// start: a run killed anywhere in between leaves it behind, and one killed
// sooner (while the service is asked how it is) has stopped nothing and
// leaves none. A service already stopped is not asked to stop; ending the
// program is the stop then.
TEST_F(InterruptedRun, TheNoteCoversExactlyTheTimeRustDeskIsStopped) {
  struct Case {
    const char* service;
    std::vector<bool> at_service_calls;  // state, [stop, wait,] state, start, wait
  } cases[] = {
      {"RUNNING", {false, true, true, true, true, true}},
      {"STOPPED", {false, true, true, true}},
  };
  for (const Case& c : cases) {
    t.services = test::FakeServices();
    t.proc.calls.clear();
    t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.10'\n");
    t.service_in(c.service);
    std::vector<bool> at_service_calls, at_taskkill;
    t.services.on_call = [&] { at_service_calls.push_back(pending_stopped_record(m).has_value()); };
    t.proc.on_run = [&] { at_taskkill.push_back(pending_stopped_record(m).has_value()); };
    const OperationResult r = switch_to_public(m, RUN_RESTART);
    EXPECT_EQ(r.outcome, RunOutcome::Done) << c.service;
    EXPECT_EQ(at_service_calls, c.at_service_calls) << c.service;
    EXPECT_EQ(at_taskkill, std::vector<bool>{true}) << c.service;
    EXPECT_FALSE(t.exists(record)) << c.service;
    EXPECT_FALSE(r.recovered) << c.service;
  }
  t.services.on_call = nullptr;
  t.proc.on_run = nullptr;

  // A failure after the stop: RustDesk is started again and the note goes.
  t.services = test::FakeServices();
  t.service_in("RUNNING");
  t.fs.fail("replace", rustdesk_service_config_file(t.env), "disk full");
  t.fs.fail("replace", user, "disk full");
  t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.11'\n");
  switch_to_public(m, RUN_RESTART);
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started());
  EXPECT_FALSE(t.exists(record));
}

// Whichever run comes next starts RustDesk first, says so, and goes on; the
// note is gone afterwards.
TEST_F(InterruptedRun, TheNextRunStartsRustDeskFirstAndSaysSo) {
  struct Case {
    const char* name;
    std::function<OperationResult()> run;
    std::vector<std::string> notes_after;  // after the recovery's line
  } cases[] = {
      {"a switch to what the files already say",
       [&] { return switch_to_public(m, RUN_RESTART); },
       {tr(Msg::nothing_to_change, EN)}},
      {"an undo without a set", [&] { return undo_last_switch(m, RUN_RESTART); }, {}},
      {"a restart", [&] { return restart_rustdesk(m); },
       {"RustDesk service was stopped.", "RustDesk processes were terminated.",
        "RustDesk service was started.", "RustDesk GUI was started: " + exe}},
  };
  for (const auto& c : cases) {
    t.proc = test::ScriptedProcessRunner();
    t.services = test::FakeServices();
    both_public();
    write_stopped_record(m);
    t.service_in("STOPPED");
    const OperationResult r = c.run();
    std::vector<std::string> expected = {LEFT_STOPPED};
    expected.insert(expected.end(), c.notes_after.begin(), c.notes_after.end());
    EXPECT_EQ(say_all(r.notes, EN), expected) << c.name;
    EXPECT_EQ(t.proc.started.front(), exe) << c.name;
    EXPECT_EQ(r.recovered, "2026-07-07 09:05:03") << c.name;
    EXPECT_EQ(t.services.calls.front(), "start RustDesk") << c.name;
    EXPECT_TRUE(t.services.states["RustDesk"].running()) << c.name;
    EXPECT_FALSE(t.exists(record)) << c.name;
  }
}

// Without a note, a service somebody stopped on purpose stays stopped when
// nothing is to change; a preview never starts anything either.
TEST_F(InterruptedRun, AStoppedServiceWithoutANoteIsLeftAlone) {
  both_public();
  t.service_in("STOPPED");
  EXPECT_EQ(switch_to_public(m, RUN_RESTART).outcome, RunOutcome::NothingToDo);
  write_stopped_record(m);
  EXPECT_EQ(switch_to_public(m, {true, true}).outcome, RunOutcome::NothingToDo);
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.services.calls.empty());
  EXPECT_TRUE(t.exists(record));
}

// A service that still won't start, or is still starting after the wait,
// keeps the note, so the next run tries again; the failure is said, not the
// recovery.
TEST_F(InterruptedRun, ANoteStaysWhileTheServiceWontStart) {
  const struct {
    test::ServiceControl start;
    std::string line;
  } cases[] = {
      {test::ServiceControl::refuses("Access is denied."), tr(Msg::service_start_failed, EN) + ": Access is denied."},
      {test::ServiceControl::stays_pending(), tr(Msg::service_start_pending, EN)},
  };
  for (const auto& c : cases) {
    t.services = test::FakeServices();
    both_public();
    write_stopped_record(m);
    t.service_in("STOPPED");
    t.services.starts.push_back(c.start);
    const OperationResult r = switch_to_public(m, RUN_RESTART);
    EXPECT_EQ(say_all(r.notes, EN).front(), c.line);
    EXPECT_FALSE(r.recovered) << c.line;
    EXPECT_TRUE(t.exists(record)) << c.line;
  }
}

TEST_F(InterruptedRun, StatusAndCheckShowAPendingNote) {
  t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.10'\n");
  const CheckWanted wanted{Mode::Custom, "192.0.2.10"};
  EXPECT_TRUE(check_machine(m, wanted).passed);
  EXPECT_FALSE(status_report(m).interrupted_run);
  write_stopped_record(m);
  const StatusReport status = status_report(m);
  EXPECT_EQ(status.interrupted_run, "2026-07-07 09:05:03");
  EXPECT_NE(status_text(status.shown, EN).find("RustDesk was left stopped by an interrupted run (2026-07-07 09:05:03)"),
            std::string::npos)
      << status_text(status.shown, EN);
  const CheckResult check = check_machine(m, wanted);
  EXPECT_FALSE(check.passed);
  EXPECT_EQ(check.interrupted_run, "2026-07-07 09:05:03");
}

// The note's time is shown in a line of its own: only a time is one.
TEST_F(InterruptedRun, ANoteWhoseTimeIsNoTimeIsNoNote) {
  const struct {
    std::string time;
    bool note;
  } cases[] = {
      {"2026-07-07 09:05:03", true},
      {"2026-07-07 09:05:03\nConfiguration changed: /etc/passwd", false},
      {"2026-07-07T09:05:03", false},
      {"2026-07-07 09:05:0x", false},
      {"", false},
  };
  t.fs.create_dirs(parent_path(record));
  for (const auto& c : cases) {
    t.write(record, nlohmann::json{{"time", c.time}}.dump());
    EXPECT_EQ(pending_stopped_record(m).has_value(), c.note) << c.time;
    EXPECT_EQ(status_text(status_report(m).shown, EN).find("interrupted run") != std::string::npos, c.note) << c.time;
  }
}

// The note is a safety net: a run that can't write it still switches, and
// says so.
TEST_F(InterruptedRun, ANoteThatCantBeWrittenIsAWarning) {
  t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.10'\n");
  t.fs.fail("create_new", "stopped-rustdesk", "No space left on device");
  t.service_in("RUNNING");
  const OperationResult r = switch_to_public(m, RUN_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Done);
  EXPECT_EQ(say_all(r.warnings, EN), std::vector<std::string>{tr(Msg::stopped_record_failed, EN) + ": " +
                                                 record + " (No space left on device)"});
}

#ifndef _WIN32
// Only a small regular file is a note; a link is neither followed when the
// note is read nor written through when it is made.
TEST_F(InterruptedRun, ALinkOrAPipeIsNoNoteAndIsNeverWrittenThrough) {
  const std::string target = t.file("elsewhere.txt");
  t.write(target, "{\"time\": \"planted\"}");
  t.fs.create_dirs(parent_path(record));
  ASSERT_EQ(::symlink(target.c_str(), record.c_str()), 0);
  EXPECT_FALSE(pending_stopped_record(m));
  write_stopped_record(m);
  EXPECT_EQ(t.read(target), "{\"time\": \"planted\"}");
  EXPECT_EQ(pending_stopped_record(m)->time, "2026-07-07 09:05:03");

  t.fs.remove(record);
  ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
  EXPECT_FALSE(pending_stopped_record(m));  // and returns: nobody writes to the pipe
  t.fs.remove(record);
  t.write(record, "{\"time\": \"" + std::string(5000, 'x') + "\"}");
  EXPECT_FALSE(pending_stopped_record(m));
}
#endif

}  // namespace
}  // namespace zw
