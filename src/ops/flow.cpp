#include "ops/flow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

#include "check/online_query.h"
#include "common/path.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "env/confirming.h"
#include "env/events.h"
#include "env/locations.h"
#include "env/trail.h"
#include "ops/runner.h"
#include "ops/switch.h"
#include "runtime/rustdesk_id.h"

namespace zw {
namespace {

bool wants_confirmation(const SwitchOptions& options, const Confirming& confirm) {
  return confirm.seconds > 0 && options.restart && !options.dry_run;
}

// Whether a run started RustDesk again on own servers it wrote: only then is
// there something to confirm.
bool started_on_own_servers(const OperationResult& run) {
  return !run.failed() && run.rustdesk_stopped && run.id_server && !run.id_server->empty();
}

// The old servers' confirmation after a put-back has nothing left to choose.
class NoChoice : public RunFront {
 public:
  bool switch_anyway(const CheckReport&) override { return false; }
  bool go_ahead(const Question&) override { return true; }
};

// The restore of the set the run has just made, as `--undo 1` does it, under
// the lock the run still holds: no other run's set can have come since.
PutBack put_back_switch(Machine& m, const OperationResult& run, int seconds) {
  PutBack p;
  // Without its own set, the newest one is some earlier run's.
  for (const Note& w : run.warnings)
    if (w.what == Msg::set_not_recorded) {
      p.failure = worded(Msg::put_back_no_set);
      return p;
    }
  p.run = undo_backup_set(m, SetChoice{1, ""}, SwitchOptions{true, false, true}, run.files);
  const OperationResult& back = *p.run;
  if (started_on_own_servers(back)) {
    NoChoice none;
    p.confirmation = confirm_online(m, back, seconds, none);
  }
  return p;
}

// After a run that started RustDesk again on own servers: whether it came
// online there, the put-back when asked for, and the history's line of both.
void confirm_run(Machine& m, const Confirming& confirm, RunFront& front, ActivationResult& result) {
  OperationResult& run = *result.run;
  // A run that changed nothing stopped nothing, and confirms nothing.
  if (!started_on_own_servers(run)) return;
  mark_confirming(m);
  front.reached(ActivationStep::confirming);
  result.confirmation = confirm_online(m, run, confirm.seconds, front);
  const Confirmation& c = *result.confirmation;
  if (c.asked_put_back || (confirm.put_back && c.state == OnlineState::not_online)) {
    front.reached(ActivationStep::putting_back);
    result.put_back = put_back_switch(m, run, confirm.seconds);
  }
  std::optional<bool> put_back;
  if (result.put_back) put_back = !result.put_back->failed();
  if (auto note = append_confirmation_trail(m, c, put_back)) run.warnings.push_back(std::move(*note));
  if (result.put_back) {
    // The history speaks English, whatever the user's language, and so does the log.
    const PutBack& p = *result.put_back;
    const Wording& failure = p.run ? p.run->error : p.failure;
    const std::string why = failure ? failure(Language::English) : "";
    report_put_back_event(m, c, !p.failed(), p.run ? p.run->files : std::vector<FileResult>{}, why);
  }
  unmark_confirming(m);
}

// Runs `run` with `options` and, when a confirmation is asked for, confirms
// it, holding the machine lock from before the run until the confirmation
// (or the put-back) has ended: a put-back must never restore over a later
// run's switch.
template <typename Run>
void run_confirmed(Machine& m, Operation operation, const SwitchOptions& options, const Confirming& confirm,
                   RunFront& front, ActivationResult& result, Run&& run) {
  if (!wants_confirmation(options, confirm)) {
    result.run = run(options);
    return;
  }
  std::vector<Note> lock_notes;
  std::unique_ptr<LockHolder> lock;
  try {
    lock = lock_machine(m, lock_notes);
  } catch (const std::exception& e) {
    OperationResult busy;
    busy.operation = operation;
    busy.outcome = RunOutcome::Failed;
    busy.error = wording_of(e);
    result.run = std::move(busy);
    return;
  }
  SwitchOptions held = options;
  held.locked = true;
  result.run = run(held);
  result.run->notes.insert(result.run->notes.begin(), lock_notes.begin(), lock_notes.end());
  confirm_run(m, confirm, front, result);
}

int whole_seconds(double seconds) { return static_cast<int>(std::lround(std::max(0.0, seconds))); }

}  // namespace

namespace {

Confirmation confirm_online_at(Machine& m, const std::string& id_server, const std::string& program, int seconds,
                               RunFront& front) {
  Confirmation c;
  c.limit = seconds;
  const ParsedEntry entry = parse_host_port(id_server, RENDEZVOUS_PORT);
  const Endpoint* server = std::get_if<Endpoint>(&entry);
  if (!server) {
    c.server = id_server;
    c.gap = ConfirmGap::no_server;
    return c;
  }
  c.server = server->host;
  c.port = server->port - 1;
  if (program.empty()) {
    c.gap = ConfirmGap::no_program;
    return c;
  }
  // --get-id runs with this process's rights: elevated, a program its user
  // could have replaced is not run, as it is not started with them either.
  if (is_admin(m) && !m.fs.only_admins_can_write(parent_path(program))) {
    c.gap = ConfirmGap::unsafe_program;
    return c;
  }
  const double start = m.clock.monotonic_seconds();
  const double deadline = start + seconds;
  const auto elapsed = [&] { return whole_seconds(m.clock.monotonic_seconds() - start); };
  for (;;) {
    const auto read = read_rustdesk_id(m, program);
    if (const auto* failed = std::get_if<IdReadError>(&read)) {
      // A program that starts and says nothing may still be waiting for
      // its service; one that can't be run or hangs won't get better.
      if (failed->failure != IdReadFailure::no_id || m.clock.monotonic_seconds() >= deadline) {
        c.gap = ConfirmGap::no_id;
        c.id_read = failed->failure;
        c.reason = failed->reason;
        c.seconds = elapsed();
        return c;
      }
    } else {
      // A new ID once RustDesk reached the server: a conflict there made
      // it take another, which is the one to ask for from now on.
      const std::string& id = std::get<std::string>(read);
      if (!c.id.empty() && id != c.id && c.id_before.empty()) c.id_before = c.id;
      c.id = id;
      const OnlineAnswer answer = ask_online(m, *server, c.id);
      if (answer.state != OnlineState::not_online) {
        // An unknown answer is final: the query's port answers the same
        // whether or not RustDesk has registered yet.
        c.state = answer.state;
        c.query = answer.why;
        c.reason = answer.reason;
        c.seconds = elapsed();
        return c;
      }
    }
    const double left = deadline - m.clock.monotonic_seconds();
    // The front end is asked once more when the time is up: a choice made
    // in the last interval (Keep anyway, a close that keeps the switch) is
    // still the user's, not lost to the put-back.
    switch (front.waiting_online({c.server, c.id, static_cast<int>(std::ceil(std::max(0.0, left)))})) {
      case ConfirmChoice::keep:
        c.gap = ConfirmGap::kept;
        c.seconds = elapsed();
        return c;
      case ConfirmChoice::put_back_now:
        c.state = OnlineState::not_online;
        c.asked_put_back = true;
        c.seconds = elapsed();
        return c;
      case ConfirmChoice::go_on:
        break;
    }
    if (left <= 0) {
      c.state = OnlineState::not_online;
      c.seconds = seconds;
      return c;
    }
    m.clock.sleep(std::min(CONFIRM_POLL_SECONDS, left));
  }
}

}  // namespace

Confirmation confirm_online(Machine& m, const OperationResult& run, int seconds, RunFront& front) {
  return confirm_online_at(m, run.id_server.value_or(""), run.runtime.program, seconds, front);
}

std::optional<Confirmation> ask_this_computer(Machine& m, const std::string& id_server) {
  if (!std::holds_alternative<Endpoint>(parse_host_port(id_server, RENDEZVOUS_PORT))) return std::nullopt;
  const auto program = find_rustdesk_exe(m);
  if (!program) return std::nullopt;
  // No time to wait: one ID read and one question, as at the first poll.
  NoChoice none;
  return confirm_online_at(m, id_server, *program, 0, none);
}

Wording PutBack::failure_reason() const {
  if (!run) return failure;
  if (run->failed()) return run->error;
  return [lines = run->partial_warning](Language l) { return join_lines(say_all(lines, l)); };
}

std::optional<EntriesRefusal> refuse_entries(const Profile& profile) {
  if (!has_rendezvous(profile)) return EntriesRefusal{EntriesFault::missing_rendezvous, worded(Msg::missing_server)};
  if (auto problem = entries_problem(profile)) return EntriesRefusal{EntriesFault::unusable, std::move(*problem)};
  return std::nullopt;
}

bool missing_rendezvous(const Profile& profile) {
  const auto refusal = refuse_entries(profile);
  return refusal && refusal->fault == EntriesFault::missing_rendezvous;
}

ActivationResult activate_own_servers(Machine& m, const Activation& activation, RunFront& front) {
  ActivationResult result;
  // An entry RustDesk can't use fails its check (and, switched to anyway, the
  // switch): only a missing ID server leaves nothing to check.
  if (auto refusal = refuse_entries(activation.profile); refusal && refusal->fault == EntriesFault::missing_rendezvous) {
    result.refused = std::move(refusal);
    return result;
  }
  if (activation.check) {
    front.reached(ActivationStep::checking);
    result.check = check_servers(m, activation.profile);
    if (result.check_failed() && !front.switch_anyway(*result.check)) {
      result.declined = true;
      return result;
    }
  }
  // The entries are kept only for a switch that is really made: a server
  // the user declined, or a preview, must not become the saved one.
  if (activation.save && !activation.options.dry_run) {
    save_settings(m, *activation.save);
    result.saved = true;
  }
  front.reached(ActivationStep::switching);
  run_confirmed(m, Operation::Custom, activation.options, activation.confirm, front, result,
                [&](const SwitchOptions& options) { return switch_to_custom(m, activation.profile, options); });
  return result;
}

namespace {

// Asks, then runs `run` when the front end says yes; a preview changes
// nothing and asks nothing.
template <typename Run>
ActivationResult asked(RunFront& front, const Question& question, bool preview, Run&& run) {
  ActivationResult result;
  if (!preview && !front.go_ahead(question)) {
    result.declined = true;
    return result;
  }
  result.run = run();
  return result;
}

}  // namespace

ActivationResult use_public_servers(Machine& m, const SwitchOptions& options, RunFront& front) {
  return asked(front, {Operation::Public, std::nullopt}, options.dry_run,
               [&] { return switch_to_public(m, options); });
}

ActivationResult undo_switch(Machine& m, const SetChoice& choice, const SwitchOptions& options, RunFront& front,
                             const Confirming& confirm) {
  // The question names the set as it is now; the undo takes it only if it
  // is still the one named. A preview asks nothing, so it looks for none.
  Question question{Operation::Undo, std::nullopt};
  SetChoice chosen = choice;
  if (!options.dry_run) {
    const std::vector<BackupSet> sets = complete_backup_sets(m);
    if (chosen.number >= 1 && chosen.number <= sets.size()) {
      const BackupSet& set = sets[chosen.number - 1];
      if (chosen.manifest.empty() || chosen.manifest == set.manifest) {
        question.set = set;
        chosen.manifest = set.manifest;
      }
    }
  }
  // Without a set to name, the undo says itself that there is none.
  if (!question.set) return asked(front, question, true, [&] { return undo_backup_set(m, chosen, options); });
  ActivationResult result;
  if (!front.go_ahead(question)) {
    result.declined = true;
    return result;
  }
  run_confirmed(m, Operation::Undo, options, confirm, front, result,
                [&](const SwitchOptions& held) { return undo_backup_set(m, chosen, held); });
  return result;
}

ActivationResult restart_runtime(Machine& m, RunFront& front) {
  return asked(front, {Operation::Restart, std::nullopt}, false, [&] { return restart_rustdesk(m); });
}

}  // namespace zw
