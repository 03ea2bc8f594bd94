#include "ops/runner.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "env/confirming.h"
#include "env/events.h"
#include "env/locations.h"
#include "env/settings.h"
#include "platform/file_io.h"
#include "runtime/interrupted.h"
#include "runtime/service.h"
#include "runtime/service_state.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr double LOCK_WAIT = 30;

bool any_file(const std::vector<FileResult>& files, FileOutcome outcome) {
  for (const auto& f : files)
    if (f.outcome == outcome) return true;
  return false;
}

std::string file_name_of(const std::string& path) {
  const std::string parent = parent_path(path);
  return parent.empty() ? path : path.substr(parent.size() + 1);
}

// The sets as they were before RustDesk was stopped: the new one is
// numbered after them, and retention looks at them with the new one in
// front. They are listed before the stop: the backup folder is the user's,
// who decides how many manifests it holds and may keep a read of one
// waiting.
struct KnownSets {
  std::vector<BackupSet> manifests, record;
  std::optional<Wording> unlisted;  // why they could not be listed
  bool recorded = false;            // the new set is among them
};

KnownSets list_sets(Machine& m) {
  KnownSets known;
  try {
    if (is_admin(m)) known.record = read_set_record(m);
    known.manifests = read_backup_sets(m);
  } catch (const Error& e) {
    known.unlisted = wording_of(e);
  }
  return known;
}

// After a run that wrote files: records its set. The files are written
// already, so a failure here is no error of the run; a set that isn't
// recorded is a closing warning (the run can't be undone).
void record_set(Machine& m, const Change& change, const std::tm& when,
                const std::vector<FileResult>& files, OperationResult& result, KnownSets& known) {
  std::vector<SetFile> set;
  for (const auto& f : files)
    if (writes(f.outcome))
      set.push_back({f.path, f.backup.empty() ? "" : file_name_of(f.backup), f.written, "",
                     f.backup.empty() ? "" : f.backup_sha256});
  if (set.empty()) return;
  if (known.unlisted) {
    result.warnings.push_back({Msg::set_not_recorded, "", "", *known.unlisted});
    return;
  }
  // With administrator rights the program's own record gets the set too,
  // numbered after the record's sets alone: no number in the user's folder
  // outranks them there. The manifest's number orders the manifests, for
  // the user to read.
  const bool machine = is_admin(m);
  try {
    record_backup_set(m, change.operation(), when, set, change.id_server_written(files), known.manifests);
    if (machine) {
      BackupSet made = known.manifests.front();
      made.sequence = known.record.empty() ? 1 : std::min(known.record.front().sequence + 1, MAX_SEQUENCE);
      known.record.insert(known.record.begin(), std::move(made));
      known.record = retained_record(known.record);
      write_set_record(m, known.record);
    }
  } catch (const Error& e) {
    result.warnings.push_back({Msg::set_not_recorded, "", "", wording_of(e)});
    return;
  }
  known.recorded = true;
}

// Old sets go after RustDesk is up again: removing a file in the user's
// folder can be made to wait, and nothing about it needs RustDesk stopped.
// A retention that fails is a note.
void apply_retention(Machine& m, KnownSets& known, OperationResult& result) {
  if (!known.recorded) return;
  try {
    prune_backup_sets(m, std::move(known.manifests), SETS_KEPT, known.record);
  } catch (const Error& e) {
    result.notes.push_back({Msg::retention_failed, "", "", wording_of(e)});
  }
}

// Temporary files a killed run left beside the files about to be written
// and in the backup folder go now, before RustDesk is stopped, for the
// same reason.
void tidy_before_stop(Machine& m, const std::vector<FileResult>& files) {
  std::vector<std::string> folders = {backup_dir(m.env)};
  for (const auto& f : files)
    if (writes(f.outcome)) add_path_once(folders, parent_path(f.path));
  for (const auto& folder : folders) {
    try {
      const ProfileHold hold = refuse_profile_links(m, folder);
      if (m.fs.exists(folder)) remove_stale_temporary_files(m.fs, folder);
    } catch (const Error&) {
      // Tidying up fails nothing; the write says what is wrong there.
    }
  }
}

// The note is a safety net: a run whose note can't be written still goes on,
// and says that it has none.
void note_stop(Machine& m, OperationResult& result) {
  try {
    write_stopped_record(m);
  } catch (const std::exception& e) {
    result.warnings.push_back({Msg::stopped_record_failed, stopped_record_file(m.env), "", wording_of(e)});
  }
}

void forget_stop(Machine& m) {
  try {
    remove_stopped_record(m);
  } catch (const std::exception&) {
    // Left behind, it makes the next run start a running RustDesk: no harm.
  }
}

// Holding the lock, before anything else: RustDesk left stopped by a run that
// was ended part-way is started first.
// Returns whether RustDesk is still down: left stopped by such a run and not
// got up now.
bool recover(Machine& m, OperationResult& result) {
  bool still_down = false;
  if (const auto record = recover_interrupted_run(m, result.notes, &still_down)) result.recovered = record->time;
  return still_down;
}

void fail(OperationResult& result, const std::exception& e) {
  result.outcome = RunOutcome::Failed;
  result.error = wording_of(e);
}

// Why RustDesk is not up after the start whose lines begin at `from`, in
// the words of the step that failed; nothing when it is up.
std::optional<Wording> not_up_again(const OperationResult& result, std::size_t from) {
  if (rustdesk_up(result.runtime)) return std::nullopt;
  const auto line = [&](Msg what) -> const Note* {
    for (std::size_t i = from; i < result.notes.size(); ++i)
      if (result.notes[i].what == what) return &result.notes[i];
    return nullptr;
  };
  if (result.runtime.start == ServiceStep::Pending) return worded(Msg::service_start_still_pending);
  if (result.runtime.start == ServiceStep::Failed) {
    const Note* refused = line(Msg::service_start_failed);
    return worded(Msg::service_not_started_again, {{"reason", refused ? refused->subject : ""}});
  }
  const Note* not_started = line(Msg::gui_not_started);
  if (not_started && not_started->reason) return worded_with(Msg::gui_not_started_again, "reason", not_started->reason);
  return worded(Msg::gui_not_started_again, {{"reason", not_started ? not_started->subject : ""}});
}

std::optional<Wording> start_again(Machine& m, OperationResult& result) {
  const std::size_t from = result.notes.size();
  start_rustdesk_runtime(m, result.notes, &result.runtime);
  return not_up_again(result, from);
}

// Runs `work` between stopping RustDesk and starting it again (or without
// either when `restart` is off). Whatever fails once the stop has begun,
// RustDesk is started again: it is often the only way into this machine. A
// run that is killed meanwhile can't do that, so a note of the stop is left
// for the next run until RustDesk is up again; a start that doesn't get it
// up leaves the note too and fails the run, however well the files went.
// The note goes down right before the stop is asked for, not before: a run
// ended sooner stopped nothing, and the next one must not say it did.
void run_stopped(Machine& m, bool restart, OperationResult& result, const std::function<void()>& work) {
  bool stopping = false;  // once a stop or taskkill was asked for
  std::optional<Wording> down;  // why RustDesk is not up again
  try {
    if (restart) {
      stop_rustdesk_runtime(m, result.notes, &stopping, &result.runtime, [&] { note_stop(m, result); });
      // Files replaced under a service that is still shutting down may be
      // written over by it on its way out.
      if (result.runtime.stop == ServiceStep::Pending) throw Error(worded(Msg::service_not_stopped));
    }
    work();
    if (restart) down = start_again(m, result);
  } catch (const std::exception& e) {
    if (stopping) {
      try {
        down = start_again(m, result);
      } catch (const std::exception& again) {
        result.notes.push_back({Msg::service_start_failed, "", "", wording_of(again)});
        down = worded_with(Msg::service_not_started_again, "reason", wording_of(again));
      }
    }
    fail(result, e);
  }
  if (!restart) return;
  if (!down) {
    // Without a stop of its own, a note there is an earlier run's, and
    // RustDesk is as that one left it.
    if (stopping) forget_stop(m);
    return;
  }
  if (!result.failed()) {
    result.outcome = RunOutcome::Failed;
    result.error = std::move(*down);
  }
}

// The history line for a finished run, and its event in the system's log; a
// history that can't be written is a warning, never a failure of what it
// records.
void record_trail(Machine& m, TrailEntry& entry, OperationResult& result) {
  entry.outcome = result.outcome;
  // The history speaks English, whatever the user's language.
  entry.error = result.error ? result.error(Language::English) : "";
  for (const auto& f : result.files) entry.files.emplace_back(f.path, outcome_word(f.outcome));
  if (auto note = append_trail(m, entry)) result.warnings.push_back(std::move(*note));
  report_run_event(m, entry);
}

void settle_outcome(OperationResult& result) {
  if (!any_file(result.files, FileOutcome::Failed)) return;
  result.outcome = RunOutcome::Partial;
  result.partial_warning = {partial_warning_note(result.files)};
  result.warnings.push_back(result.partial_warning.front());
}

// What was written is right, but RustDesk won't use all of it: the run is
// no full success, and the warning box says why.
void settle_shortfalls(const Change& change, OperationResult& result) {
  const std::vector<Note> lines = change.shortfalls();
  if (lines.empty() || result.failed()) return;
  result.warnings.insert(result.warnings.end(), lines.begin(), lines.end());
  if (result.partial_warning.empty()) result.partial_warning = lines;
  result.outcome = RunOutcome::Partial;
}

}  // namespace

std::unique_ptr<LockHolder> lock_machine(Machine& m, std::vector<Note>& notes) {
  // One run at a time on this machine: two at once could leave the user's
  // copy on one server and the service's on another.
  auto lock = m.lock.acquire(LOCK_WAIT);
  if (!lock) throw Error(worded(confirming_elsewhere(m) ? Msg::machine_busy_confirming : Msg::machine_busy));
  // A mark is only true while the run that left it holds the lock.
  unmark_confirming(m);
  if (lock->per_user()) notes.push_back({Msg::per_user_lock, "", "", {}});
  return lock;
}

OperationResult run_change(Machine& m, Change& change, const SwitchOptions& options) {
  OperationResult result;
  result.operation = change.operation();
  result.client = m.env.app_name();
  result.dry_run = options.dry_run;
  std::unique_ptr<LockHolder> lock;
  std::vector<Note> planned;
  bool still_down = false;  // left stopped by an interrupted run, and not got up now
  try {
    if (!options.dry_run) {
      if (!options.locked) lock = lock_machine(m, result.notes);
      still_down = recover(m, result);
    }
    result.files = change.plan(planned);
  } catch (const std::exception& e) {
    fail(result, e);
    return result;
  }
  const bool would_change = writes_any(result.files);
  if (options.dry_run) {
    result.rustdesk_stopped = would_change && options.restart;
    result.notes = change.preview_notes();
    result.outcome = would_change ? RunOutcome::Done : RunOutcome::NothingToDo;
    if (any_file(result.files, FileOutcome::Failed)) result.outcome = RunOutcome::Partial;
    settle_shortfalls(change, result);
    return result;
  }
  TrailEntry trail{change.operation(), RunOutcome::Failed, {}, nullptr, "", ""};
  change.describe(trail);
  if (!would_change) {
    // Nothing to write: RustDesk (and whoever is connected through it) is
    // left alone. Files that can't be changed are still reported.
    result.outcome = RunOutcome::NothingToDo;
    settle_outcome(result);
    if (result.outcome == RunOutcome::Partial)
      result.notes.insert(result.notes.end(), planned.begin(), planned.end());
    else
      result.notes.push_back({Msg::nothing_to_change, "", "", {}});
    settle_shortfalls(change, result);
    // The files are right, but RustDesk isn't running them: no success.
    if (still_down) {
      result.outcome = RunOutcome::Failed;
      result.error = worded(Msg::still_left_stopped);
    }
    record_trail(m, trail, result);
    return result;
  }
  const std::tm when = m.clock.local_time();
  std::vector<FileResult> written;
  tidy_before_stop(m, result.files);
  KnownSets known = list_sets(m);
  run_stopped(m, options.restart, result, [&] {
    written = change.apply(when, result.notes);
    record_set(m, change, when, written, result, known);
  });
  apply_retention(m, known, result);
  if (writes_any(written)) result.id_server = change.id_server_written(written);
  result.files = std::move(written);
  if (!result.failed()) {
    if (!options.restart && read_service_state(m).running())
      result.warnings.push_back({Msg::no_restart_warning, "", "", {}});
    result.rustdesk_stopped = options.restart;
    result.outcome = RunOutcome::Done;
    settle_outcome(result);
    settle_shortfalls(change, result);
  }
  record_trail(m, trail, result);
  return result;
}

OperationResult restart_rustdesk(Machine& m) {
  OperationResult result;
  result.operation = Operation::Restart;
  result.client = m.env.app_name();
  std::unique_ptr<LockHolder> lock;
  try {
    lock = lock_machine(m, result.notes);
    recover(m, result);
  } catch (const std::exception& e) {
    fail(result, e);
    return result;
  }
  run_stopped(m, true, result, [] {});
  if (!result.failed()) {
    result.outcome = RunOutcome::Done;
    result.rustdesk_stopped = true;
  }
  TrailEntry trail{Operation::Restart, result.outcome, {}, nullptr, "", ""};
  record_trail(m, trail, result);
  return result;
}

}  // namespace zw
