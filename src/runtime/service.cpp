#include "runtime/service.h"

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr double QUERY_TIMEOUT = 10;
constexpr double CONTROL_TIMEOUT = 20;
constexpr double STATE_WAIT = 20;
constexpr double POLL_PAUSE = 0.5;
constexpr double PAUSE_AFTER_KILL = 1.5;
// sc.exe's exit statuses (and the numbers in its messages) for "not running"
// on stop and "already running" on start: both mean the wish is fulfilled.
constexpr int ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr int ERROR_SERVICE_ALREADY_RUNNING = 1056;

std::vector<std::string> sc_command(Machine& m, const char* verb) {
  return {m.proc.system_program("sc.exe"), verb, service_name(m.env)};
}

// Reads a state value at pos: optional blanks, ":", optional blanks, digits,
// blanks, and a word of A-Z and "_".
struct StateValue {
  std::string number, word;
};
std::optional<StateValue> state_value_at(std::string_view s, size_t pos) {
  auto blanks = [&] {
    const size_t from = pos;
    while (pos < s.size() && (s[pos] == ' ' || (s[pos] >= '\t' && s[pos] <= '\r'))) ++pos;
    return pos - from;
  };
  auto run_of = [&](auto pred) {
    const size_t from = pos;
    while (pos < s.size() && pred(s[pos])) ++pos;
    return std::string(s.substr(from, pos - from));
  };
  blanks();
  if (pos >= s.size() || s[pos] != ':') return std::nullopt;
  ++pos;
  blanks();
  StateValue v;
  v.number = run_of([](char c) { return c >= '0' && c <= '9'; });
  if (v.number.empty() || blanks() == 0) return std::nullopt;
  v.word = run_of([](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
  if (v.word.empty()) return std::nullopt;
  return v;
}

// The state word of sc.exe's query output: the word after "STATE : <number>",
// ignoring case. Translated Windows versions translate that label ("STATUS" in
// German, "ÉTAT" in French) but keep the number and the state constant, so
// without an English label a line whose value is a state number followed by
// its own constant counts.
std::optional<std::string> state_from_output(const std::string& out) {
  const std::string upper = ascii_upper(out);
  for (size_t at = upper.find("STATE"); at != std::string::npos; at = upper.find("STATE", at + 1))
    if (auto v = state_value_at(upper, at + 5)) return v->word;
  for (size_t at = out.find(':'); at != std::string::npos; at = out.find(':', at + 1)) {
    const auto v = state_value_at(out, at);
    if (v && v->number.size() == 1 && v->number[0] >= '1' && v->number[0] <= '7' &&
        v->word == SERVICE_STATE_WORDS[v->number[0] - '1'])
      return v->word;
  }
  return std::nullopt;
}

bool accepted(const CommandResult& r, int ok_code) {
  const std::string code = std::to_string(ok_code);
  return r.exit_code == 0 || r.exit_code == ok_code || r.out.find(code) != std::string::npos ||
         r.err.find(code) != std::string::npos;
}

std::string failure_detail(const CommandResult& r) {
  const std::string err = trim(r.err);
  if (!err.empty()) return err;
  const std::string out = trim(r.out);
  // A refusal that prints nothing still says something: its exit status.
  return out.empty() ? "exit status " + std::to_string(r.exit_code) : out;
}

}  // namespace

CommandResult run_quiet(Machine& m, const std::vector<std::string>& command, double timeout) {
  return m.proc.run(command, timeout);
}

std::optional<std::string> query_service_state(Machine& m) {
  const CommandResult r = run_quiet(m, sc_command(m, "query"), QUERY_TIMEOUT);
  if (r.exit_code != 0) return std::nullopt;
  return state_from_output(r.out).value_or("UNKNOWN");
}

bool wait_for_service_state(Machine& m, std::string_view expected, double timeout) {
  const std::string wanted = ascii_upper(expected);
  const double deadline = m.clock.monotonic_seconds() + timeout;
  while (m.clock.monotonic_seconds() < deadline) {
    if (query_service_state(m) == wanted) return true;
    m.clock.sleep(POLL_PAUSE);
  }
  return query_service_state(m) == wanted;
}

namespace {

// One direction of the service: the sc.exe verb, the state it leads to, the
// error number that means "already there", and the text entries of its notes.
struct ServiceDirection {
  const char* verb;
  const char* target_state;
  int already_code;
  Msg already_key;
  Msg done_key;
  Msg pending_key;
  Msg failed_key;
};

// Brings an installed service to the step's state and notes how that went;
// a missing service gets no note.
ServiceStep drive_service(Machine& m, const ServiceDirection& step, Language language,
                          std::vector<std::string>& notes, bool* touched = nullptr) {
  const auto state = query_service_state(m);
  if (!state) return ServiceStep::Missing;
  if (*state == step.target_state) {
    notes.push_back(tr(step.already_key, language));
    return ServiceStep::AlreadyThere;
  }
  if (touched) *touched = true;
  const CommandResult r = run_quiet(m, sc_command(m, step.verb), CONTROL_TIMEOUT);
  if (accepted(r, step.already_code)) {
    const bool reached = wait_for_service_state(m, step.target_state, STATE_WAIT);
    notes.push_back(tr(reached ? step.done_key : step.pending_key, language));
    return reached ? ServiceStep::Done : ServiceStep::Pending;
  }
  notes.push_back(tr(step.failed_key, language) + ": " + failure_detail(r));
  return ServiceStep::Failed;
}

}  // namespace

void stop_rustdesk_runtime(Machine& m, Language language, std::vector<std::string>& notes,
                           bool* touched, RuntimeRecord* record) {
  RuntimeRecord ignored;
  RuntimeRecord& rec = record ? *record : ignored;
  rec.stop = drive_service(m, {"stop", "STOPPED", ERROR_SERVICE_NOT_ACTIVE, Msg::service_already_stopped,
                    Msg::service_stopped, Msg::service_stop_pending, Msg::service_stop_failed},
                language, notes, touched);
  if (touched) *touched = true;
  // No process left is no failure, so taskkill's result doesn't matter; that
  // it can be started at all does. One that hangs must not hang the switch
  // with the service stopped: past its limit it is ended and noted.
  try {
    m.proc.run_discarding_output({m.proc.system_program("taskkill.exe"), "/IM", program_file_name(m.env), "/F"},
                                 CONTROL_TIMEOUT);
  } catch (const TimeLimitError& e) {
    notes.push_back(tr(Msg::processes_not_killed, language) + ": " + message_in(e, language));
    rec.program_end = ProgramEnd::NotEnded;
    return;
  }
  // Give the ended processes time to let go of their files.
  m.clock.sleep(PAUSE_AFTER_KILL);
  notes.push_back(tr(Msg::processes_killed, language));
  rec.program_end = ProgramEnd::Ended;
}

void start_rustdesk_runtime(Machine& m, Language language,
                            std::vector<std::string>& notes, RuntimeRecord* record) {
  RuntimeRecord ignored;
  RuntimeRecord& rec = record ? *record : ignored;
  rec.start = drive_service(m, {"start", "RUNNING", ERROR_SERVICE_ALREADY_RUNNING, Msg::service_already_running,
                    Msg::service_started, Msg::service_start_pending, Msg::service_start_failed},
                language, notes);
  const auto exe = find_rustdesk_exe(m);
  if (!exe) {
    notes.push_back(program_file_name(m.env) + " " + tr(Msg::exe_not_found, language));
    rec.program_start = ProgramStart::NotFound;
    return;
  }
  rec.program = *exe;
  // RustDesk's window belongs to the desktop user. Started from this
  // elevated process it would run with administrator rights, and a program
  // in a folder its user can write (a per-user installation) is anybody's
  // to replace; so there the desktop shell starts it with the user's own
  // rights, and failing that it is not started at all.
  if (!is_admin(m) || m.fs.only_admins_can_write(parent_path(*exe))) {
    m.proc.start_detached(*exe);
  } else {
    try {
      m.proc.start_as_desktop_user(*exe);
    } catch (const Error& e) {
      notes.push_back(tr(Msg::gui_not_started, language) + ": " + *exe + " (" + message_in(e, language) + ")");
      rec.program_start = ProgramStart::NotStarted;
      return;
    }
  }
  notes.push_back(tr(Msg::gui_started, language) + ": " + *exe);
  rec.program_start = ProgramStart::Started;
}

}  // namespace zw
