/*
 * Scripts the answers of sc.exe on a fake machine and checks how stopping, starting and restarting
 * the service react, down to the wording and order of the notes. A stop queries the state, asks
 * for the stop where needed, polls until it is reached and then ends the processes with taskkill;
 * a start follows the same path with its own verb and then launches the program. Tests queue the
 * sc.exe calls in the order the code makes them, run an operation and compare notes, calls,
 * launched programs and sleeps. An emptied script shows that no expected call was left out.
 * Waiting runs on a fake clock, so deadlines are exact.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "fakes.h"
#include "ops/runner.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The notes a stop or start adds, in order.
std::vector<std::string> stop_notes(Machine& m) {
  std::vector<std::string> notes;
  // The notes come back through the reference. If the call throws, those gathered so far are lost
  // with this local vector, so tests of errors can look only at the exception and the recorded
  // calls.
  stop_rustdesk_runtime(m, Language::English, notes);
  return notes;
}
std::vector<std::string> start_notes(Machine& m) {
  std::vector<std::string> notes;
  start_rustdesk_runtime(m, Language::English, notes);
  return notes;
}

using test::TestMachine;

// Imitates the layout of sc.exe with Windows line ends. The TYPE line before the state has the
// same shape, a number and a word, so a parser that took the first such line would read the wrong
// one. The label is a parameter because translated systems print another word there.
std::string query_output(const std::string& label, const std::string& state_line) {
  return "\r\nSERVICE_NAME: RustDesk\r\n"
         "        TYPE               : 10  WIN32_OWN_PROCESS\r\n"
         "        " + label + "              : " + state_line + "\r\n"
         "                                (STOPPABLE, NOT_PAUSABLE, ACCEPTS_SHUTDOWN)\r\n"
         "        WIN32_EXIT_CODE    : 0  (0x0)\r\n";
}

const std::map<std::string, std::string> STATE_NUMBER = {
    {"STOPPED", "1"}, {"START_PENDING", "2"}, {"STOP_PENDING", "3"}, {"RUNNING", "4"}};

// "RUNNING" gives the line "STATE : 4  RUNNING", apart from the spacing. A word that is not in the
// map makes at() throw, so a misspelt state fails the test instead of producing odd output.
std::string state_output(const std::string& state) {
  return query_output("STATE", STATE_NUMBER.at(state) + "  " + state);
}

const char* const NO_SERVICE_OUTPUT =
    "[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\r\n\r\n"
    "The specified service does not exist as an installed service.\r\n\r\n";

std::string en(Msg id) { return tr(id, Language::English); }

class Service : public ::testing::Test {
 protected:
  TestMachine t;
  // Has to stay below t: members are initialised in the order of their declaration, and this one
  // refers into t.
  Machine& m = t.machine;

  // The complete argument list as the fake process runner records it, with the program's full path
  // first.
  std::vector<std::string> sc(const std::string& verb) {
    return {t.proc.system_program("sc.exe"), verb, "RustDesk"};
  }
  // Not queued with the sc.exe calls: taskkill shows up in the recorded calls without a script
  // entry. Its failures are set through the discard_ fields instead.
  std::vector<std::string> taskkill() {
    return {t.proc.system_program("taskkill.exe"), "/IM", "rustdesk.exe", "/F"};
  }
  // One scripted sc.exe call: verb, exit status, standard output, standard error.
  struct Call {
    std::string verb;
    int exit_code = 0;
    std::string out = "", err = "";
  };
  // Adds to the end of the queue, so a test can call it several times to build a longer sequence
  // or to mix in calls that fail.
  void script(const std::vector<Call>& calls) {
    for (const auto& c : calls) t.proc.expect(sc(c.verb), c.exit_code, c.out, c.err);
  }
  // The launch looks for the program on disk, so a file has to exist there; its content is only a
  // stub. Tests that skip this step get the note that rustdesk.exe was not found.
  std::string install_exe() {
    const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
    t.write(exe, "MZ");
    return exe;
  }
};

TEST_F(Service, QueryReadsTheStateWordAndFailsQuietlyWithoutAService) {
  struct Case {
    const char* name;
    int exit_code;
    std::string out;
    // No value means that the query itself failed, judged by the exit status even if the output
    // holds a state. "UNKNOWN" means that the query succeeded but no state could be read from it.
    std::optional<std::string> state;
  } cases[] = {
      {"running", 0, state_output("RUNNING"), "RUNNING"},
      {"lower case", 0, "  state : 1  stopped\n", "STOPPED"},
      {"no blanks", 0, "STATE:3 STOP_PENDING", "STOP_PENDING"},
      {"no state line", 0, "SERVICE_NAME: RustDesk\r\n", "UNKNOWN"},
      {"only the type line", 0, "        TYPE               : 10  WIN32_OWN_PROCESS\r\n",
       "UNKNOWN"},
      // Translated Windows versions translate the label but not the constant.
      {"German labels", 0, query_output("STATUS", "4  RUNNING"), "RUNNING"},
      {"French labels", 0, query_output("\xC3\x89TAT", "1  STOPPED"), "STOPPED"},
      {"translated label, number and word disagree", 0, query_output("STATUS", "4  STOPPED"),
       "UNKNOWN"},
      {"no such service", 1060, NO_SERVICE_OUTPUT, std::nullopt},
      {"failure with a state text", 5, state_output("RUNNING"), std::nullopt},
  };
  for (const auto& c : cases) {
    t.proc.expect(sc("query"), c.exit_code, c.out);
    // Under the label STATE the word is enough, in either case and with or without blanks. Under a
    // translated label the number has to fit the word: "4  RUNNING" is accepted, "4  STOPPED"
    // gives UNKNOWN. That keeps other lines made of a number and a word from passing as a state.
    EXPECT_EQ(query_service_state(m), c.state) << c.name;
  }
  for (double limit : t.proc.timeouts) EXPECT_EQ(limit, 10);
}

TEST_F(Service, SystemProgramsRunByTheirAbsolutePath) {
  script({{"query", 0, state_output("RUNNING")},
          {"stop", 0, ""},
          {"query", 0, state_output("STOPPED")}});
  stop_notes(m);
  ASSERT_EQ(t.proc.calls.size(), 4u);
  EXPECT_EQ(t.proc.calls[0][0], t.proc.system_program("sc.exe"));
  EXPECT_EQ(t.proc.calls[3], taskkill());
  // In call order: 10 seconds for each query, 20 for the stop request and 20 for taskkill.
  EXPECT_EQ(t.proc.timeouts, (std::vector<double>{10, 20, 10, 20}));
}

TEST_F(Service, StopReportsWhatTheServiceDid) {
  // The blank lines at the end are cut off in the note, while the line breaks inside the message
  // stay.
  const std::string refused = "[SC] OpenService FAILED 5:\r\n\r\nAccess is denied.\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<std::string> notes;
  } cases[] = {
      {"no service", {{"query", 1060, NO_SERVICE_OUTPUT}}, {en(Msg::processes_killed)}},
      {"already stopped",
       {{"query", 0, state_output("STOPPED")}},
       {en(Msg::service_already_stopped), en(Msg::processes_killed)}},
      {"stopped after a while",
       {{"query", 0, state_output("RUNNING")},
        {"stop", 0, query_output("STATE", "3  STOP_PENDING")},
        {"query", 0, state_output("STOP_PENDING")},
        {"query", 0, state_output("STOPPED")}},
       {en(Msg::service_stopped), en(Msg::processes_killed)}},
      {"exit status 1062 counts as stopping",
       {{"query", 0, state_output("RUNNING")}, {"stop", 1062, ""}, {"query", 0,
        state_output("STOPPED")}},
       {en(Msg::service_stopped), en(Msg::processes_killed)}},
      {"1062 in the output counts as stopping",
       {{"query", 0, state_output("START_PENDING")},
        {"stop", 1, "[SC] ControlService FAILED 1062:\r\n\r\nThe service has not been started.\r\n"},
        {"query", 0, state_output("STOPPED")}},
       {en(Msg::service_stopped), en(Msg::processes_killed)}},
      {"1062 on the error stream counts as stopping",
       {{"query", 0, state_output("RUNNING")}, {"stop", 2, "", "error 1062"}, {"query", 0,
        state_output("STOPPED")}},
       {en(Msg::service_stopped), en(Msg::processes_killed)}},
      {"unknown state is stopped like any other",
       {{"query", 0, "SERVICE_NAME: RustDesk\r\n"}, {"stop", 0, ""}, {"query", 0,
        state_output("STOPPED")}},
       {en(Msg::service_stopped), en(Msg::processes_killed)}},
      {"refused, message on standard output",
       {{"query", 0, state_output("RUNNING")}, {"stop", 5, refused}},
       {en(Msg::service_stop_failed) + ": [SC] OpenService FAILED 5:\r\n\r\nAccess is denied.",
        en(Msg::processes_killed)}},
      {"refused, standard error wins",
       {{"query", 0, state_output("RUNNING")}, {"stop", 1, "ignored", " \tno rights\r\n"}},
       {en(Msg::service_stop_failed) + ": no rights", en(Msg::processes_killed)}},
      {"refused without a word (Wine's sc.exe): the exit status is the detail",
       {{"query", 0, state_output("RUNNING")}, {"stop", 1, " \r\n", ""}},
       {en(Msg::service_stop_failed) + ": exit status 1", en(Msg::processes_killed)}},
  };
  // The detail of a refusal is taken from standard error first, then from standard output, and
  // from the exit status if both hold nothing but white space. After a refusal no further query is
  // scripted, so the code must not wait for a state that will not come. Status 1062, found in the
  // exit code or in either stream, means the service was not running and leads into the normal
  // wait.
  for (const auto& c : cases) {
    // A machine of its own for each case, so that leftover script entries, calls or sleeps can't
    // leak into the next one.
    TestMachine tm;
    for (const auto& call : c.calls)
      tm.proc.expect({tm.proc.system_program("sc.exe"), call.verb, "RustDesk"}, call.exit_code,
                     call.out, call.err);
    EXPECT_EQ(stop_notes(tm.machine), c.notes) << c.name;
    EXPECT_TRUE(tm.proc.script.empty()) << c.name;
    // The processes are ended and given time whatever the service did.
    ASSERT_FALSE(tm.proc.calls.empty()) << c.name;
    EXPECT_EQ(tm.proc.calls.back(), taskkill()) << c.name;
    ASSERT_FALSE(tm.clock.sleeps.empty()) << c.name;
    // The pause comes after taskkill, which makes it the last sleep; the sleeps between polls come
    // before it.
    EXPECT_EQ(tm.clock.sleeps.back(), 1.5) << c.name;
  }
}

TEST_F(Service, StartReportsWhatTheServiceDidThenLaunchesTheProgram) {
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<std::string> service_notes;
  } cases[] = {
      {"no service", {{"query", 1060, NO_SERVICE_OUTPUT}}, {}},
      {"already running", {{"query", 0, state_output("RUNNING")}}, {en(Msg::service_already_running)}},
      {"started after a while",
       {{"query", 0, state_output("STOPPED")},
        {"start", 0, query_output("STATE", "2  START_PENDING")},
        {"query", 0, state_output("START_PENDING")},
        {"query", 0, state_output("RUNNING")}},
       {en(Msg::service_started)}},
      {"exit status 1056 counts as started",
       {{"query", 0, state_output("START_PENDING")}, {"start", 1056, ""}, {"query", 0,
        state_output("RUNNING")}},
       {en(Msg::service_started)}},
      {"1056 in the output counts as started",
       {{"query", 0, state_output("STOPPED")},
        {"start", 1, "[SC] StartService FAILED 1056:\r\n\r\nAn instance of the service is already running.\r\n"},
        {"query", 0, state_output("RUNNING")}},
       {en(Msg::service_started)}},
      {"refused",
       {{"query", 0, state_output("STOPPED")},
        {"start", 1058, "[SC] StartService FAILED 1058:\r\n\r\nThe service cannot be started.\r\n"}},
       {en(Msg::service_start_failed) + ": [SC] StartService FAILED 1058:\r\n\r\nThe service cannot be started."}},
  };
  // Each case runs without and with the program on disk. The launch must not depend on the
  // service: even where the start was refused, an installed program is still started.
  for (bool installed : {false, true}) {
    for (const auto& c : cases) {
      TestMachine tm;
      Machine& mm = tm.machine;
      for (const auto& call : c.calls)
        tm.proc.expect({tm.proc.system_program("sc.exe"), call.verb, "RustDesk"}, call.exit_code,
                       call.out, call.err);
      std::string exe = tm.file("Program Files/RustDesk/rustdesk.exe");
      if (installed) tm.write(exe, "MZ");
      std::vector<std::string> notes = c.service_notes;
      // The launch adds one note after those of the service, either with the full path that was
      // started or with the bare file name that was not found.
      notes.push_back(installed ? en(Msg::gui_started) + ": " + exe : "rustdesk.exe " + en(Msg::exe_not_found));
      EXPECT_EQ(start_notes(mm), notes) << c.name;
      EXPECT_TRUE(tm.proc.script.empty()) << c.name;
      EXPECT_EQ(tm.proc.started, installed ? std::vector<std::string>{exe}
                                           : std::vector<std::string>{})
          << c.name;
    }
  }
}

TEST_F(Service, AServiceThatNeverGetsThereGivesThePendingNote) {
  // Queries at 0, 0.5, ... 19.5 seconds and once more after the deadline.
  script({{"query", 0, state_output("RUNNING")}, {"stop", 0, ""}});
  // Half-second steps over a 20 second limit give 40 queries, from 0 to 19.5, and the one after
  // the deadline makes 41. One query more or fewer would break the script.
  for (int i = 0; i < 41; ++i) script({{"query", 0, state_output("STOP_PENDING")}});
  // A wait that runs out is a note and not an error, so the processes are still ended afterwards.
  EXPECT_EQ(stop_notes(m),
            (std::vector<std::string>{en(Msg::service_stop_pending), en(Msg::processes_killed)}));
  EXPECT_TRUE(t.proc.script.empty());

  script({{"query", 0, state_output("STOPPED")}, {"start", 0, ""}});
  for (int i = 0; i < 41; ++i) script({{"query", 0, state_output("START_PENDING")}});
  EXPECT_EQ(start_notes(m),
            (std::vector<std::string>{en(Msg::service_start_pending), "rustdesk.exe " + en(Msg::exe_not_found)}));
  EXPECT_TRUE(t.proc.script.empty());
}

TEST_F(Service, WaitKeepsToItsDeadlineAndQueriesOnceMoreAfterIt) {
  // Each query takes ten seconds, so only two fit before the deadline; the
  // state that shows up at the last query still counts.
  t.proc.on_run = [&] { t.clock.now += 10; };
  script({{"query", 0, state_output("STOP_PENDING")},
          {"query", 0, state_output("STOP_PENDING")},
          {"query", 0, state_output("STOPPED")}});
  // Traced from 0: the first query ends at 10, a sleep leads to 10.5, the second ends at 20.5 and
  // a sleep leads to 21. That is past the 20 second limit, so the loop ends and the extra query
  // finds STOPPED. The lower-case argument shows that the wanted state is compared without regard
  // to case.
  EXPECT_TRUE(wait_for_service_state(m, "stopped"));
  EXPECT_TRUE(t.proc.script.empty());
  EXPECT_EQ(t.clock.sleeps, (std::vector<double>{0.5, 0.5}));

  script({{"query", 1060, NO_SERVICE_OUTPUT}, {"query", 1060, NO_SERVICE_OUTPUT},
          {"query", 1060, NO_SERVICE_OUTPUT}});
  // A service that does not exist has no state, so it can't match the wanted one and the wait ends
  // in false.
  EXPECT_FALSE(wait_for_service_state(m, "RUNNING"));
}

TEST_F(Service, MissingProgramsAndTimeOutsEndTheOperation) {
  const std::string not_found = "C:\\windows\\system32\\sc.exe: file not found";
  // Makes the scripted call throw with this text instead of returning an exit status, as when the
  // program can't be run at all.
  t.proc.expect_error(sc("query"), not_found);
  try {
    stop_notes(m);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), not_found);
  }
  // Counted before the later steps, which share this machine and add to the same list. One call
  // means that taskkill was not tried either.
  EXPECT_EQ(t.proc.calls.size(), 1u) << "nothing after the failed query";

  script({{"query", 0, state_output("RUNNING")}});
  t.proc.expect_error(sc("stop"), "sc.exe did not finish within 20 seconds and was ended.");
  EXPECT_THROW(stop_notes(m), Error);

  script({{"query", 0, state_output("STOPPED")}});
  t.proc.expect_error(sc("start"), "sc.exe did not finish within 20 seconds and was ended.");
  // Without the file the launch would have nothing to start, and the check for an empty list below
  // would prove nothing.
  install_exe();
  EXPECT_THROW(start_notes(m), Error);
  EXPECT_TRUE(t.proc.started.empty());

  script({{"query", 1060, NO_SERVICE_OUTPUT}});
  // With no service the stop goes straight on to taskkill. A taskkill that can't be run ends the
  // operation with an error, unlike one that only runs out of time, which becomes a note.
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
    // No service, so the start goes straight to the launch, which is what these cases are about.
    tm.proc.expect({tm.proc.system_program("sc.exe"), "query", "RustDesk"}, 1060, NO_SERVICE_OUTPUT);
    const std::string exe = tm.file(std::string(c.where) + "/rustdesk.exe");
    tm.write(exe, "MZ");
    const auto notes = start_notes(tm.machine);
    const std::string how = c.how;
    EXPECT_EQ(tm.proc.started, how == "direct" ? std::vector<std::string>{exe} : std::vector<std::string>{}) << c.name;
    // The attempt through the desktop shell is recorded even if it fails, hence one entry for "not
    // started" as well. The note tells the two apart.
    EXPECT_EQ(tm.proc.started_as_user.size(), how == "direct" ? 0u : 1u) << c.name;
    EXPECT_EQ(notes.back(), how == "not started"
                                ? en(Msg::gui_not_started) + ": " + exe + " (no desktop shell)"
                                : en(Msg::gui_started) + ": " + exe)
        << c.name;
  }
}

TEST_F(Service, ASecondRunWaitsForTheMachineLockThenChangesNothing) {
  t.lock.busy = true;
  // The lock is taken before anything else. If it stays busy for 30 seconds the restart comes back
  // as failed, with a message instead of an exception, and no program has been run.
  const OperationResult busy = restart_rustdesk(m, Language::English);
  EXPECT_EQ(busy.outcome, RunOutcome::Failed);
  EXPECT_EQ(busy.error, en(Msg::machine_busy));
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_EQ(t.lock.timeouts, std::vector<double>{30});

  // Free, it is held for the whole restart and let go after it.
  t.lock.busy = false;
  // One query belongs to the stop and one to the start; with no service neither leads to a further
  // sc.exe call.
  script({{"query", 1060, NO_SERVICE_OUTPUT}, {"query", 1060, NO_SERVICE_OUTPUT}});
  std::vector<int> held;
  // Notes the lock count during each sc.exe call. Two entries of 1 show that the lock was held in
  // both halves of the restart and taken just once, not again by the stop or the start.
  t.proc.on_run = [&] { held.push_back(t.lock.held); };
  const OperationResult machine_wide = restart_rustdesk(m, Language::English);
  EXPECT_EQ(held, (std::vector<int>{1, 1}));
  EXPECT_EQ(t.lock.held, 0);
  EXPECT_EQ(std::count(machine_wide.notes.begin(), machine_wide.notes.end(), en(Msg::per_user_lock)), 0);

  // A lock that keeps out only this user's runs says so, once, first.
  t.lock.per_user = true;
  script({{"query", 1060, NO_SERVICE_OUTPUT}, {"query", 1060, NO_SERVICE_OUTPUT}});
  const OperationResult own = restart_rustdesk(m, Language::English);
  EXPECT_EQ(own.notes.front(), en(Msg::per_user_lock));
  // Counted as well as looked up at the front, because a restart is made of two operations and the
  // note could otherwise turn up in both.
  EXPECT_EQ(std::count(own.notes.begin(), own.notes.end(), en(Msg::per_user_lock)), 1);
}

TEST_F(Service, AHangingTaskkillIsEndedAndNotedAndTheStopGoesOn) {
  script({{"query", 0, state_output("RUNNING")}, {"stop", 0, ""}, {"query", 0, state_output("STOPPED")}});
  t.proc.discard_error = "taskkill.exe did not finish within 20 seconds and was ended.";
  t.proc.discard_times_out = true;
  // The service part has already succeeded, so a time-out here only replaces the usual note with
  // one that carries the error's text.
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
  // The third call ends the stop's wait. The fourth is the start's own first query, which does not
  // rely on what the stop found out.
  script({{"query", 0, state_output("RUNNING")},
          {"stop", 0, ""},
          {"query", 0, state_output("STOPPED")},
          {"query", 0, state_output("STOPPED")},
          {"start", 0, ""},
          {"query", 0, state_output("RUNNING")}});
  // The texts are spelled out here instead of being looked up, so this also pins the English
  // wording. Notes are joined by line breaks, with none after the last.
  EXPECT_EQ(restart_rustdesk(m, Language::English).text(),
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "RustDesk service was started.\n"
            "RustDesk GUI was started: " + exe);
  EXPECT_EQ(t.proc.started, std::vector<std::string>{exe});
}

TEST_F(Service, NotesFollowTheLanguage) {
  script({{"query", 1060, NO_SERVICE_OUTPUT}, {"query", 1060, NO_SERVICE_OUTPUT}});
  // Without a service there are no service notes, which leaves one line from the stop and one from
  // the start.
  EXPECT_EQ(restart_rustdesk(m, Language::German).text(),
            "RustDesk-Prozesse wurden beendet.\n"
            "rustdesk.exe wurde nicht automatisch gefunden.");
}

}  // namespace
}  // namespace zw
