#include "runtime/service.h"

#include <functional>

#include "common/errors.h"
#include "common/path.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr double CONTROL_TIMEOUT = 20;
constexpr double STATE_WAIT = 20;
constexpr double PAUSE_AFTER_KILL = 1.5;

// One direction of the service: the request, the state it leads to, and the
// text entries of its notes.
struct ServiceDirection {
  ServiceReply (ServiceManager::*request)(const std::string&);
  const char* target_state;
  Msg already_key;
  Msg done_key;
  Msg pending_key;
  Msg failed_key;
};

// Brings an installed service to the step's state and notes how that went;
// a missing service gets no note, and so does one the service manager can't
// tell about: what can't be asked can't be stopped or started either.
// `asking` comes right before the request, when one is made.
ServiceStep drive_service(Machine& m, const ServiceDirection& step, std::vector<Note>& notes,
                          const std::function<void()>& asking = {}) {
  const std::string service = service_name(m.env);
  const ServiceState state = m.services.state(service);
  if (state.kind != ServiceState::Kind::Known) return ServiceStep::Missing;
  if (state.is(step.target_state)) {
    notes.push_back({step.already_key, "", "", {}});
    return ServiceStep::AlreadyThere;
  }
  if (asking) asking();
  const ServiceReply reply = (m.services.*step.request)(service);
  if (reply.accepted) {
    const bool reached = m.services.wait_for(service, step.target_state, STATE_WAIT);
    notes.push_back({reached ? step.done_key : step.pending_key, "", "", {}});
    return reached ? ServiceStep::Done : ServiceStep::Pending;
  }
  notes.push_back({step.failed_key, reply.refusal, "", {}});
  return ServiceStep::Failed;
}

}  // namespace

void stop_rustdesk_runtime(Machine& m, std::vector<Note>& notes, bool* touched, RuntimeRecord* record,
                           const std::function<void()>& before_stop) {
  RuntimeRecord ignored;
  RuntimeRecord& rec = record ? *record : ignored;
  bool asked = false;
  const auto stopping = [&] {
    if (asked) return;
    asked = true;
    if (before_stop) before_stop();
    if (touched) *touched = true;
  };
  rec.stop = drive_service(m, {&ServiceManager::stop, "STOPPED", Msg::service_already_stopped,
                    Msg::service_stopped, Msg::service_stop_pending, Msg::service_stop_failed},
                notes, stopping);
  stopping();
  // No process left is no failure, so taskkill's result doesn't matter; that
  // it can be started at all does. One that hangs must not hang the switch
  // with the service stopped: past its limit it is ended and noted.
  try {
    m.proc.run_discarding_output({m.proc.system_program("taskkill.exe"), "/IM", program_file_name(m.env), "/F"},
                                 CONTROL_TIMEOUT);
  } catch (const TimeLimitError& e) {
    notes.push_back({Msg::processes_not_killed, "", "", wording_of(e)});
    rec.program_end = ProgramEnd::NotEnded;
    return;
  }
  // Give the ended processes time to let go of their files.
  m.clock.sleep(PAUSE_AFTER_KILL);
  notes.push_back({Msg::processes_killed, "", "", {}});
  rec.program_end = ProgramEnd::Ended;
}

void start_rustdesk_runtime(Machine& m, std::vector<Note>& notes, RuntimeRecord* record) {
  RuntimeRecord ignored;
  RuntimeRecord& rec = record ? *record : ignored;
  rec.start = drive_service(m, {&ServiceManager::start, "RUNNING", Msg::service_already_running,
                    Msg::service_started, Msg::service_start_pending, Msg::service_start_failed},
                notes);
  const auto exe = find_rustdesk_exe(m);
  if (!exe) {
    notes.push_back({Msg::exe_not_found, program_file_name(m.env), "", {}});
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
      notes.push_back({Msg::gui_not_started, *exe, "", wording_of(e)});
      rec.program_start = ProgramStart::NotStarted;
      return;
    }
  }
  notes.push_back({Msg::gui_started, *exe, "", {}});
  rec.program_start = ProgramStart::Started;
}

bool rustdesk_up(const RuntimeRecord& record) {
  if (record.start == ServiceStep::Failed || record.start == ServiceStep::Pending) return false;
  return record.start != ServiceStep::Missing || record.program_start != ProgramStart::NotStarted;
}

}  // namespace zw
