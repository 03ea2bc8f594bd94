#include "runtime/service.h"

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
ServiceStep drive_service(Machine& m, const ServiceDirection& step, Language language,
                          std::vector<std::string>& notes, bool* touched = nullptr) {
  const std::string service = service_name(m.env);
  const ServiceState state = m.services.state(service);
  if (state.kind != ServiceState::Kind::Known) return ServiceStep::Missing;
  if (state.is(step.target_state)) {
    notes.push_back(tr(step.already_key, language));
    return ServiceStep::AlreadyThere;
  }
  if (touched) *touched = true;
  const ServiceReply reply = (m.services.*step.request)(service);
  if (reply.accepted) {
    const bool reached = m.services.wait_for(service, step.target_state, STATE_WAIT);
    notes.push_back(tr(reached ? step.done_key : step.pending_key, language));
    return reached ? ServiceStep::Done : ServiceStep::Pending;
  }
  notes.push_back(tr(step.failed_key, language) + ": " + reply.refusal);
  return ServiceStep::Failed;
}

}  // namespace

void stop_rustdesk_runtime(Machine& m, Language language, std::vector<std::string>& notes,
                           bool* touched, RuntimeRecord* record) {
  RuntimeRecord ignored;
  RuntimeRecord& rec = record ? *record : ignored;
  rec.stop = drive_service(m, {&ServiceManager::stop, "STOPPED", Msg::service_already_stopped,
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
  rec.start = drive_service(m, {&ServiceManager::start, "RUNNING", Msg::service_already_running,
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
