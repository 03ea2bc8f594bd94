/*
 * Writes the latest backup set back over the configuration files. Each file of the set is first
 * planned: the current content is compared with the backup to settle an outcome and a diff, and a
 * dry run shows just that. If any file would change, RustDesk is stopped and those files are read
 * again, backed up and then restored or removed. The backups made on the way form a new set, which
 * is what the next undo finds. The list of plans is the shared state: restoring updates it, and
 * both the result and the history entry are drawn from it.
 */
#include "config/undo.h"

#include <memory>
#include <optional>

#include "common/errors.h"
#include "common/file_io.h"
#include "common/path.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "env/locations.h"
#include "env/settings.h"
#include "env/trail.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

std::string file_name_of(const std::string& path) {
  const std::string parent = parent_path(path);
  return parent.empty() ? path : path.substr(parent.size() + 1);
}

// Nothing means there is no file, which is kept apart from an empty file: the first is created on
// restoring, the second is changed.
std::optional<std::string> read_if_there(Machine& m, const std::string& path) {
  if (!m.fs.exists(path)) return std::nullopt;
  return m.fs.read(path);
}

// One file of the set: what is there now and what comes back.
struct Restore {
  // The entry as the set's manifest has it: path, backup name and the fingerprint of what that run
  // wrote.
  SetFile file;
  std::optional<std::string> target;  // nothing: the file goes
  // Holds the planned outcome at first and the real one once restore_one has run.
  FileResult result;
  bool edited = false;  // not what the set's run left there
};

// The backup folder lies in the user's profile, where anybody signed in can
// edit a manifest, while an undo runs with administrator rights: it writes
// only where a switch writes.
bool is_config_file(const Env& env, const std::string& path) {
  for (const auto& c : candidate_config_files(env))
    if (same_path(c, path)) return true;
  return false;
}

Restore plan(Machine& m, const std::string& dir, const SetFile& f, std::string_view language) {
  // Changed is the starting outcome and stays when both contents exist and differ; the other cases
  // are set below.
  Restore r{f, std::nullopt, {f.path, FileOutcome::Changed, "", "", "", ""}, false};
  try {
    // Thrown as an IoError so that the handler below marks this one file as failed and the rest of
    // the set is still planned.
    if (!is_config_file(m.env, f.path)) throw IoError("not a RustDesk configuration file");
    const auto current = read_if_there(m, f.path);
    if (!f.backup.empty()) r.target = m.fs.read(path_join(dir, f.backup));
    // A missing file counts as an empty fingerprint. That matches a set made by an undo that
    // removed the file, so its continued absence is not taken for an edit.
    r.edited = (current ? fingerprint(*current) : std::string()) != f.written;
    r.result.written = r.target ? fingerprint(*r.target) : "";
    // Two absent files compare equal as well, so a file that is already gone and should go is
    // Unchanged.
    if (current == r.target)
      r.result.outcome = FileOutcome::Unchanged;
    else if (!r.target)
      r.result.outcome = FileOutcome::Removed;
    else if (!current)
      r.result.outcome = FileOutcome::Created;
    r.result.diff = preview_diff(f.path, current, r.target, language);
  } catch (const IoError& e) {
    r.result.outcome = FileOutcome::Failed;
    r.result.error = e.what();
  }
  return r;
}

// Unchanged and Failed are the outcomes that need no write; if a set has nothing else, RustDesk
// isn't stopped.
bool will_write(const Restore& r) {
  return r.result.outcome == FileOutcome::Changed || r.result.outcome == FileOutcome::Created ||
         r.result.outcome == FileOutcome::Removed;
}

// Writes one file back, backing up what is there now (read again: RustDesk
// may have saved it while it was being stopped); its note.
void restore_one(Machine& m, Restore& r, const std::tm& when, std::vector<SetFile>& own,
                 std::string_view language, std::vector<std::string>& notes) {
  const std::string& path = r.file.path;
  try {
    const auto current = read_if_there(m, path);
    r.edited = (current ? fingerprint(*current) : std::string()) != r.file.written;
    // The backup must come before the write or removal, which destroys the current content. With
    // no current file the name stays empty, and undoing this undo will remove the file again.
    if (current) r.result.backup = make_backup_of(m, path, *current, when);
    if (r.target) {
      // The folder may have gone since the switch, and the temporary file of an atomic write needs
      // it.
      m.fs.create_dirs(parent_path(path));
      remove_stale_temporary_files(m.fs, parent_path(path));
      write_file_atomically(m.fs, path, *r.target);
      r.result.outcome = current ? FileOutcome::Changed : FileOutcome::Created;
    } else {
      m.fs.remove(path);
      r.result.outcome = FileOutcome::Removed;
    }
    // Reached only once the file is in place or gone, so a file that failed doesn't enter the new
    // set.
    own.push_back({path, r.result.backup.empty() ? "" : file_name_of(r.result.backup),
                   r.result.written});
    std::string note = tr(r.target ? Msg::restored : Msg::removed_again, language) + ": " + path;
    if (!r.result.backup.empty())
      note += " (" + tr(Msg::backup, language) + ": " + r.result.backup + ")";
    if (r.edited) note += "; " + tr(Msg::edited_since, language);
    notes.push_back(note);
  } catch (const IoError& e) {
    // The failure stays with this file; the loop goes on to the next one and the run ends as
    // Partial.
    r.result.outcome = FileOutcome::Failed;
    r.result.error = e.what();
    notes.push_back(tr(Msg::change_failed, language) + ": " + path + " (" + e.what() + ")");
  }
}

std::string failed_paths(const std::vector<FileResult>& files) {
  std::string paths;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Failed) paths += (paths.empty() ? "" : ", ") + f.path;
  return paths;
}

}  // namespace

SwitchResult undo_last_switch(Machine& m, bool restart, std::string_view language, bool dry_run) {
  // Declared out here so that a real run holds the lock to the end of the function. It is taken
  // before the set is looked up, so another run can't add a newer set in between.
  std::unique_ptr<LockHolder> lock;
  if (!dry_run) lock = lock_machine(m, language);
  const auto set = last_backup_set(m);
  if (!set) throw Error(tr(Msg::no_backup_set, language));
  const std::string dir = backup_dir(m.env);
  std::vector<Restore> restores;
  bool would_change = false;
  for (const auto& f : set->files) {
    restores.push_back(plan(m, dir, f, language));
    would_change = would_change || will_write(restores.back());
  }
  SwitchResult result;
  // Starts from an empty list, because it copies the plans' present state and not just additions.
  auto collect = [&] {
    result.files.clear();
    for (const auto& r : restores) result.files.push_back(r.result);
  };
  const std::string head = tr(Msg::undo_done, language) + " " + set->time + " (" +
                           action_name(set->action, language) + ")";
  if (dry_run) {
    collect();
    result.rustdesk_stopped = would_change && restart;
    result.outcome = !failed_paths(result.files).empty() ? Outcome::Partial
                     : would_change                       ? Outcome::Done
                                                          : Outcome::NothingToDo;
    std::string text = dry_run_text(result.files, result.rustdesk_stopped, language);
    // Each line is put in front of the text, so with several edited files the last one comes
    // first. Files that would not be written get no warning.
    for (const auto& r : restores)
      if (r.edited && will_write(r)) text = r.file.path + ": " + tr(Msg::edited_since, language) + "\n" + text;
    result.text = text;
    return result;
  }

  TrailEntry trail{"undo", "error", {}, nullptr, set->time, ""};
  // Rebuilds the file list from the plans on each call, so the entry shows the outcomes as they
  // stand at that moment.
  auto log = [&](const char* outcome) {
    trail.outcome = outcome;
    trail.files.clear();
    for (const auto& r : restores) trail.files.emplace_back(r.file.path, outcome_word(r.result.outcome));
    return append_trail(m, trail, language);
  };
  // Nothing can be written, so RustDesk is left running. Files that failed in planning still make
  // the run Partial and are listed with their reasons.
  if (!would_change) {
    collect();
    const bool failed = !failed_paths(result.files).empty();
    std::vector<std::string> lines;
    for (const auto& r : restores)
      if (r.result.outcome == FileOutcome::Failed)
        lines.push_back(tr(Msg::change_failed, language) + ": " + r.file.path + " (" + r.result.error + ")");
    if (failed)
      lines.push_back(tr(Msg::partial_warning, language) + ": " + failed_paths(result.files));
    else
      lines.push_back(tr(Msg::nothing_to_change, language));
    result.text = join_lines(lines);
    result.outcome = failed ? Outcome::Partial : Outcome::NothingToDo;
    const std::string note = log(failed ? "partial" : "nothing_to_do");
    if (!note.empty()) result.text += "\n" + note;
    return result;
  }

  const std::tm when = m.clock.local_time();
  try {
    result.text = run_stopped(m, restart, language, [&](std::vector<std::string>& notes) {
      notes.push_back(head);
      if (!is_admin(m)) notes.push_back(tr(Msg::admin_warn, language));
      std::vector<SetFile> own;
      // The plan decides which files are touched. Unchanged and failed ones only get a note, so
      // they get no new backup either.
      for (auto& r : restores) {
        if (r.result.outcome == FileOutcome::Failed) {
          notes.push_back(tr(Msg::change_failed, language) + ": " + r.file.path + " (" +
                          r.result.error + ")");
        } else if (r.result.outcome == FileOutcome::Unchanged) {
          notes.push_back(tr(Msg::unchanged, language) + ": " + r.file.path);
        } else {
          restore_one(m, r, when, own, language, notes);
        }
      }
      // Recorded under "undo" with the files restored here. If none succeeded the list is empty
      // and no set is made, which leaves the old one as the latest.
      record_run(m, "undo", when, own, notes, language);
    });
  } catch (const OperationError& e) {
    trail.error = e.what();
    const std::string note = log("error");
    if (note.empty()) throw;
    // Keeps the notes gathered so far and adds the history's own; without such a note the first
    // exception goes on unaltered.
    throw OperationError(e.what(), e.notes() + "\n" + note);
  } catch (const Error& e) {
    trail.error = e.what();
    log("error");
    throw;
  }
  if (!restart && rustdesk_service_running(m)) result.text += "\n" + tr(Msg::no_restart_warning, language);
  // Collected only now, since restore_one has replaced planned outcomes with real ones and filled
  // in the backup names.
  collect();
  result.rustdesk_stopped = restart;
  result.outcome = Outcome::Done;
  if (const std::string failed = failed_paths(result.files); !failed.empty()) {
    result.text += "\n" + tr(Msg::partial_warning, language) + ": " + failed;
    result.outcome = Outcome::Partial;
  }
  const std::string note = log(result.outcome == Outcome::Partial ? "partial" : "done");
  if (!note.empty()) result.text += "\n" + note;
  return result;
}

}  // namespace zw
