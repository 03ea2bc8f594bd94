#include <gtest/gtest.h>

#include "common/errors.h"
#include "fakes.h"
#include "texts/run_lines.h"
#include "ops/runner.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

long count_in(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// The notes a stop or start adds, in order.
std::vector<std::string> stop_notes(Machine& m) {
  std::vector<Note> notes;
  stop_rustdesk_runtime(m, notes);
  return say_all(notes, Language::English);
}
std::vector<std::string> start_notes(Machine& m) {
  std::vector<Note> notes;
  start_rustdesk_runtime(m, notes);
  return say_all(notes, Language::English);
}

using test::TestMachine;
using Kind = ServiceState::Kind;
using Control = test::ServiceControl;

std::string en(Msg id) { return tr(id, Language::English); }

class Service : public ::testing::Test {
 protected:
  TestMachine t;
  // Has to stay below t: members are initialised in the order of their declaration, and this one
  // refers into t.
  Machine& m = t.machine;

  std::vector<std::string> taskkill() {
    return {t.proc.system_program("taskkill.exe"), "/IM", "rustdesk.exe", "/F"};
  }
  std::string install_exe() {
    const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
    t.write(exe, "MZ");
    return exe;
  }
};

// The service in one state before a stop or start, and what the request does.
struct Before {
  ServiceState service;
  std::optional<Control> does;
};

TEST_F(Service, SystemProgramsRunByTheirAbsolutePath) {
  t.service_in("RUNNING");
  stop_notes(m);
  EXPECT_EQ(t.proc.calls, std::vector<std::vector<std::string>>{taskkill()});
  EXPECT_EQ(t.proc.timeouts, std::vector<double>{20});
  EXPECT_EQ(t.services.calls, (std::vector<std::string>{"stop RustDesk", "wait RustDesk STOPPED 20"}));
}

TEST_F(Service, StopReportsWhatTheServiceDid) {
  struct Case {
    const char* name;
    Before before;
    std::vector<std::string> notes;
    std::vector<std::string> calls;  // of the service manager
    ServiceStep step;
  } cases[] = {
      {"no service", {{Kind::Missing, ""}, {}}, {en(Msg::processes_killed)}, {}, ServiceStep::Missing},
      {"the service manager can't tell", {{Kind::Unknown, ""}, {}}, {en(Msg::processes_killed)}, {}, ServiceStep::Missing},
      {"already stopped",
       {{Kind::Known, "STOPPED"}, {}},
       {en(Msg::service_already_stopped), en(Msg::processes_killed)},
       {}, ServiceStep::AlreadyThere},
      {"stopped",
       {{Kind::Known, "RUNNING"}, {}},
       {en(Msg::service_stopped), en(Msg::processes_killed)},
       {"stop RustDesk", "wait RustDesk STOPPED 20"}, ServiceStep::Done},
      {"a service still starting is stopped",
       {{Kind::Known, "START_PENDING"}, {}},
       {en(Msg::service_stopped), en(Msg::processes_killed)},
       {"stop RustDesk", "wait RustDesk STOPPED 20"}, ServiceStep::Done},
      {"a paused service is stopped like any other",
       {{Kind::Known, "PAUSED"}, {}},
       {en(Msg::service_stopped), en(Msg::processes_killed)},
       {"stop RustDesk", "wait RustDesk STOPPED 20"}, ServiceStep::Done},
      {"refused: the refusal's words are the detail",
       {{Kind::Known, "RUNNING"}, Control::refuses("Access is denied.")},
       {en(Msg::service_stop_failed) + ": Access is denied.", en(Msg::processes_killed)},
       {"stop RustDesk"}, ServiceStep::Failed},
      {"never gets there",
       {{Kind::Known, "RUNNING"}, Control::stays_pending()},
       {en(Msg::service_stop_pending), en(Msg::processes_killed)},
       {"stop RustDesk", "wait RustDesk STOPPED 20"}, ServiceStep::Pending},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    tm.services.states["RustDesk"] = c.before.service;
    if (c.before.does) tm.services.stops.push_back(*c.before.does);
    RuntimeRecord record;
    std::vector<Note> notes;
    stop_rustdesk_runtime(tm.machine, notes, nullptr, &record);
    EXPECT_EQ(say_all(notes, Language::English), c.notes) << c.name;
    EXPECT_EQ(tm.services.calls, c.calls) << c.name;
    // The processes are ended and given time whatever the service did.
    EXPECT_EQ(tm.proc.calls, std::vector<std::vector<std::string>>{taskkill()}) << c.name;
    EXPECT_EQ(tm.clock.sleeps, std::vector<double>{1.5}) << c.name;
    EXPECT_EQ(record.stop, c.step) << c.name;
    EXPECT_EQ(record.program_end, ProgramEnd::Ended) << c.name;
  }
}

TEST_F(Service, StartReportsWhatTheServiceDidThenLaunchesTheProgram) {
  struct Case {
    const char* name;
    Before before;
    std::vector<std::string> service_notes;
    std::vector<std::string> calls;
    ServiceStep step;
  } cases[] = {
      {"no service", {{Kind::Missing, ""}, {}}, {}, {}, ServiceStep::Missing},
      {"the service manager can't tell", {{Kind::Unknown, ""}, {}}, {}, {}, ServiceStep::Missing},
      {"already running", {{Kind::Known, "RUNNING"}, {}}, {en(Msg::service_already_running)}, {}, ServiceStep::AlreadyThere},
      {"started", {{Kind::Known, "STOPPED"}, {}}, {en(Msg::service_started)},
       {"start RustDesk", "wait RustDesk RUNNING 20"}, ServiceStep::Done},
      {"a service still stopping is started",
       {{Kind::Known, "STOP_PENDING"}, {}},
       {en(Msg::service_started)},
       {"start RustDesk", "wait RustDesk RUNNING 20"}, ServiceStep::Done},
      {"refused",
       {{Kind::Known, "STOPPED"}, Control::refuses("The service cannot be started.")},
       {en(Msg::service_start_failed) + ": The service cannot be started."},
       {"start RustDesk"}, ServiceStep::Failed},
      {"never gets there",
       {{Kind::Known, "STOPPED"}, Control::stays_pending()},
       {en(Msg::service_start_pending)},
       {"start RustDesk", "wait RustDesk RUNNING 20"}, ServiceStep::Pending},
  };
  for (bool installed : {false, true}) {
    for (const auto& c : cases) {
      TestMachine tm;
      tm.services.states["RustDesk"] = c.before.service;
      if (c.before.does) tm.services.starts.push_back(*c.before.does);
      std::string exe = tm.file("Program Files/RustDesk/rustdesk.exe");
      if (installed) tm.write(exe, "MZ");
      std::vector<std::string> notes = c.service_notes;
      notes.push_back(installed ? en(Msg::gui_started) + ": " + exe : "rustdesk.exe " + en(Msg::exe_not_found));
      RuntimeRecord record;
      std::vector<Note> got;
      start_rustdesk_runtime(tm.machine, got, &record);
      EXPECT_EQ(say_all(got, Language::English), notes) << c.name;
      EXPECT_EQ(record.start, c.step) << c.name;
      EXPECT_EQ(tm.services.calls, c.calls) << c.name;
      EXPECT_EQ(tm.proc.started, installed ? std::vector<std::string>{exe}
                                           : std::vector<std::string>{})
          << c.name;
    }
  }
}

// A service manager whose every answer takes `seconds`, in the states given
// (the last one for good); without any, the service is missing.
class SlowServices : public test::FakeServices {
 public:
  SlowServices(test::FakeClock& clock, double seconds, std::deque<std::string> answers)
      : clock_(clock), seconds_(seconds), answers_(std::move(answers)) {}
  int answered = 0;
  ServiceState state(const std::string&) override {
    ++answered;
    clock_.now += seconds_;
    if (answers_.empty()) return {Kind::Missing, ""};
    const std::string word = answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    return {Kind::Known, word};
  }

 private:
  test::FakeClock& clock_;
  double seconds_;
  std::deque<std::string> answers_;
};

TEST(ServiceWait, KeepsToItsDeadlineAndAsksOnceMoreAfterIt) {
  // Only two answers fit before the deadline; the state that shows up at the
  // last one still counts.
  test::FakeClock clock;
  SlowServices slow(clock, 10, {"STOP_PENDING", "STOP_PENDING", "STOPPED"});
  EXPECT_TRUE(poll_service_state(slow, clock, "RustDesk", "STOPPED", 20));
  EXPECT_EQ(slow.answered, 3);
  EXPECT_EQ(clock.sleeps, (std::vector<double>{0.5, 0.5}));

  SlowServices missing(clock, 10, {});
  EXPECT_FALSE(poll_service_state(missing, clock, "RustDesk", "RUNNING", 20));

  // One that never gets there is asked at 0, 0.5, ... 19.5 seconds and once
  // more after the deadline.
  test::FakeClock quick;
  SlowServices stuck(quick, 0, {"START_PENDING"});
  EXPECT_FALSE(poll_service_state(stuck, quick, "RustDesk", "RUNNING", 20));
  EXPECT_EQ(stuck.answered, 41);
  EXPECT_EQ(quick.sleeps, std::vector<double>(40, 0.5));
}

TEST_F(Service, RequestsThatCantBeMadeAndTimeOutsEndTheOperation) {
  const std::string not_found = "C:\\windows\\system32\\sc.exe: file not found";
  t.service_in("RUNNING");
  t.services.stops.push_back(Control::throws(not_found));
  try {
    stop_notes(m);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), not_found);
  }
  EXPECT_TRUE(t.proc.calls.empty()) << "nothing after the failed stop";

  t.services.stops.push_back(Control::times_out("sc.exe"));
  EXPECT_THROW(stop_notes(m), TimeLimitError);

  t.service_in("STOPPED");
  t.services.starts.push_back(Control::times_out("sc.exe"));
  install_exe();
  EXPECT_THROW(start_notes(m), TimeLimitError);
  EXPECT_TRUE(t.proc.started.empty());

  t.services.set("RustDesk", Kind::Missing);
  t.proc.discard_error = "taskkill.exe: file not found";
  EXPECT_THROW(stop_notes(m), Error);
}

// An elevated run starts RustDesk's program directly only from a folder that
// only administrators can change; otherwise the desktop shell starts it with
// the signed-in user's rights, or it is not started at all.
TEST_F(Service, TheProgramStartsWithTheDesktopUsersRightsWhereItsFolderIsTheirs) {
  struct Case {
    const char* name;
    bool admin;
    const char* where;
    std::string desktop_error;
    const char* how;  // "direct", "as user", "not started"
  } cases[] = {
      {"elevated, Program Files", true, "Program Files/RustDesk", "", "direct"},
      {"elevated, per-user folder", true, "Local/RustDesk", "", "as user"},
      {"elevated, per-user folder, no shell", true, "Local/RustDesk", "no desktop shell", "not started"},
      {"not elevated, per-user folder", false, "Local/RustDesk", "", "direct"},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    tm.rights.admin = c.admin;
    tm.proc.desktop_error = c.desktop_error;
    tm.services.set("RustDesk", Kind::Missing);
    const std::string exe = tm.file(std::string(c.where) + "/rustdesk.exe");
    tm.write(exe, "MZ");
    const auto notes = start_notes(tm.machine);
    const std::string how = c.how;
    EXPECT_EQ(tm.proc.started, how == "direct" ? std::vector<std::string>{exe} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(tm.proc.started_as_user.size(), how == "direct" ? 0u : 1u) << c.name;
    EXPECT_EQ(notes.back(), how == "not started"
                                ? en(Msg::gui_not_started) + ": " + exe + " (no desktop shell)"
                                : en(Msg::gui_started) + ": " + exe)
        << c.name;
  }
}

TEST_F(Service, ASecondRunWaitsForTheMachineLockThenChangesNothing) {
  t.lock.busy = true;
  const OperationResult busy = restart_rustdesk(m);
  EXPECT_EQ(busy.outcome, RunOutcome::Failed);
  EXPECT_EQ(run_error(busy, Language::English), en(Msg::machine_busy));
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.services.asked.empty());
  EXPECT_EQ(t.lock.timeouts, std::vector<double>{30});

  // Free, it is held for the whole restart and let go after it.
  t.lock.busy = false;
  t.services.set("RustDesk", Kind::Missing);
  std::vector<int> held;
  t.proc.on_run = [&] { held.push_back(t.lock.held); };
  t.services.on_call = t.proc.on_run;
  const OperationResult machine_wide = restart_rustdesk(m);
  EXPECT_EQ(held, (std::vector<int>{1, 1, 1}));  // the stop's question, taskkill, the start's question
  EXPECT_EQ(t.lock.held, 0);
  EXPECT_EQ(count_in(say_all(machine_wide.notes, Language::English), en(Msg::per_user_lock)), 0);

  // A lock that keeps out only this user's runs says so, once, first.
  t.lock.per_user = true;
  const OperationResult own = restart_rustdesk(m);
  EXPECT_EQ(say_all(own.notes, Language::English).front(), en(Msg::per_user_lock));
  EXPECT_EQ(count_in(say_all(own.notes, Language::English), en(Msg::per_user_lock)), 1);
}

TEST_F(Service, AHangingTaskkillIsEndedAndNotedAndTheStopGoesOn) {
  t.service_in("RUNNING");
  t.proc.discard_error = "taskkill.exe did not finish within 20 seconds and was ended.";
  t.proc.discard_times_out = true;
  EXPECT_EQ(stop_notes(m),
            (std::vector<std::string>{
                en(Msg::service_stopped),
                en(Msg::processes_not_killed) +
                    ": taskkill.exe did not finish within 20 seconds and was ended."}));
  EXPECT_EQ(t.proc.calls.back(), taskkill());
  EXPECT_EQ(t.proc.timeouts.back(), 20);
}

TEST_F(Service, RestartJoinsStopAndStartNotes) {
  const std::string exe = install_exe();
  t.service_in("RUNNING");
  EXPECT_EQ(run_text(restart_rustdesk(m), Language::English),
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "RustDesk service was started.\n"
            "RustDesk GUI was started: " + exe);
  EXPECT_EQ(t.proc.started, std::vector<std::string>{exe});
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started());
}

TEST_F(Service, NotesFollowTheLanguage) {
  t.services.set("RustDesk", Kind::Missing);
  EXPECT_EQ(run_text(restart_rustdesk(m), Language::German),
            "RustDesk-Prozesse wurden beendet.\n"
            "rustdesk.exe wurde nicht automatisch gefunden.");
}

}  // namespace
}  // namespace zw
