#include "ops/undo.h"

#include <memory>
#include <optional>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "config/reading.h"
#include "config/rustdesk_view.h"
#include "config/writing.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/backup_lines.h"
#include "ops/runner.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Far more than any configuration RustDesk writes.
constexpr unsigned long long BACKUP_LIMIT = 16 * 1024 * 1024;

std::optional<std::string> read_if_there(Machine& m, const std::string& path) {
  return read_config_bytes(m, path);
}

// One file of the set: what is there now and what comes back.
struct Restore {
  SetFile file;
  std::optional<std::string> target;  // nothing: the file goes
  FileResult result;
  // fingerprint() of what the newest run that wrote the file left there
  // (this set's run, or a later one when an older set is restored).
  std::string expected;
  bool edited = false;  // not what that run left there
};

// A file restored from an older set was written since by the newer sets'
// runs; only a change by none of them counts as an edit.
std::string last_written(const std::vector<BackupSet>& sets, const SetFile& f) {
  for (const auto& s : sets)
    for (const auto& other : s.files)
      if (same_path(other.path, f.path)) return other.written;
  return f.written;
}

// The backup folder lies in the user's profile, where anybody signed in can
// edit a manifest, while an undo runs with administrator rights: it writes
// only where a switch writes.
bool is_config_file(const Env& env, const std::string& path) {
  for (const auto& c : candidate_config_files(env))
    if (same_path(c, path)) return true;
  return false;
}

// The backup folder is the user's too: a backup comes back only as the set
// recorded it and only when RustDesk can read it. With administrator rights
// the set is the program's own record, which always has the SHA-256 of the
// bytes; a manifest of a version that recorded neither hash nor fingerprint
// (read only without those rights) has the second test only.
std::string read_backup(Machine& m, const std::string& dir, const SetFile& f) {
  std::string bytes = m.fs.read_regular(path_join(dir, f.backup), BACKUP_LIMIT);
  const bool as_made = !f.backup_sha256.empty() ? sha256_hex(bytes) == f.backup_sha256
                       : !f.backup_fingerprint.empty() ? fingerprint(bytes) == f.backup_fingerprint
                                                       : !is_admin(m);
  if (!as_made) throw IoError(worded(Msg::backup_changed, {{"backup", f.backup}}));
  const RustDeskView view = rustdesk_view(bytes);
  if (!view.readable())
    throw IoError(worded(Msg::backup_unreadable, {{"backup", f.backup}, {"reason", view.parse_error}}));
  return bytes;
}

// `by_run`: the backup is one this run made itself (undo.h, SetChoice::made).
Restore plan_restore(Machine& m, const std::string& dir, const SetFile& f, const std::string& expected,
                     bool by_run) {
  Restore r{f, std::nullopt, {f.path, FileOutcome::Changed, "", {}, "", "", ""}, expected, false};
  try {
    if (!is_config_file(m.env, f.path)) throw IoError(worded(Msg::not_config_file));
    // Without administrator rights the set comes from the user's own
    // folder, which vouches for nothing beyond what the user may write.
    if (!is_admin(m) && !by_run && !same_path(f.path, rustdesk_config_file(m.env)))
      throw IoError(worded(Msg::restore_needs_admin));
    const auto current = read_if_there(m, f.path);
    if (!f.backup.empty()) r.target = read_backup(m, dir, f);
    r.edited = (current ? fingerprint(*current) : std::string()) != expected;
    r.result.written = r.target ? fingerprint(*r.target) : "";
    if (current == r.target)
      r.result.outcome = FileOutcome::Unchanged;
    else if (!r.target)
      r.result.outcome = FileOutcome::Removed;
    else if (!current)
      r.result.outcome = FileOutcome::Created;
    set_preview_diff(r.result, current, r.target);
  } catch (const IoError& e) {
    r.result.outcome = FileOutcome::Failed;
    r.result.reason = wording_of(e);
  }
  return r;
}

// Writes one file back, backing up what is there now (read again: RustDesk
// may have saved it while it was being stopped); its note.
void restore_one(Machine& m, Restore& r, const std::tm& when, std::vector<Note>& notes) {
  const std::string& path = r.file.path;
  try {
    const auto current = read_if_there(m, path);
    r.edited = (current ? fingerprint(*current) : std::string()) != r.expected;
    if (current) {
      r.result.backup = make_backup_of(m, path, *current, when);
      r.result.backup_sha256 = sha256_hex(*current);
    }
    try {
      if (r.target) {
        m.fs.create_dirs(parent_path(path));
        remove_stale_temporary_files(m.fs, parent_path(path));
        write_file_atomically(m.fs, path, *r.target);
      } else {
        m.fs.remove(path);
      }
    } catch (const IoError&) {
      discard_backup(m.fs, r.result.backup);
      r.result.backup.clear();
      throw;
    }
    r.result.outcome = !r.target ? FileOutcome::Removed
                                 : current ? FileOutcome::Changed : FileOutcome::Created;
    // The backup just made is where this restore can be taken back from,
    // not where the file came from.
    Note note{r.target ? Msg::restored : Msg::removed_again, path, r.result.backup, {}};
    note.edited = r.edited;
    notes.push_back(std::move(note));
  } catch (const IoError& e) {
    r.result.outcome = FileOutcome::Failed;
    r.result.reason = wording_of(e);
    notes.push_back({Msg::change_failed, path, "", wording_of(e)});
  }
}

class UndoChange : public Change {
 public:
  UndoChange(Machine& m, const SetChoice& choice, const std::vector<FileResult>& made)
      : m_(m), choice_(choice), made_(made) {}

  Operation operation() const override { return Operation::Undo; }

  std::vector<FileResult> plan(std::vector<Note>& notes) override {
    std::vector<BackupSet> sets = known_backup_sets(m_);
    std::vector<BackupSet> complete = sets;
    std::erase_if(complete, [](const BackupSet& s) { return s.first_backups_only; });
    if (complete.empty()) throw Error(worded(Msg::no_backup_set));
    if (choice_.number < 1 || choice_.number > complete.size() ||
        (!choice_.manifest.empty() && complete[choice_.number - 1].manifest != choice_.manifest))
      throw Error(worded(Msg::set_gone));
    set_ = complete[choice_.number - 1];
    // A set only the user's folder holds (planted there, or made before the
    // program kept its record) names files and bytes nobody vouches for.
    if (set_.unvouched)
      throw Error(worded(Msg::set_not_vouched, {{"folder", parent_path(set_record_file(m_.env))}}));
    std::erase_if(sets, [](const BackupSet& s) { return s.unvouched; });
    const std::string dir = backup_dir(m_.env);
    for (SetFile f : set_.files) {
      const bool by_run = made_by_run(dir, f);
      restores_.push_back(plan_restore(m_, dir, f, last_written(sets, f), by_run));
      if (restores_.back().result.outcome == FileOutcome::Failed)
        notes.push_back(failed_line(restores_.back()));
    }
    return results();
  }

  // Whether the run itself made this file's backup (or, the file having been
  // absent, created the file): then the SHA-256 is the one it took from the
  // bytes it wrote, not the set's claim.
  bool made_by_run(const std::string& dir, SetFile& f) const {
    for (const FileResult& made : made_) {
      if (!same_path(made.path, f.path)) continue;
      if (made.backup.empty() ? !f.backup.empty() || made.outcome != FileOutcome::Created
                              : !same_path(made.backup, path_join(dir, f.backup)) || made.backup_sha256.empty())
        return false;
      f.backup_sha256 = made.backup_sha256;
      return true;
    }
    return false;
  }

  std::vector<Note> preview_notes() const override {
    Note would = switched_to_note(Msg::would_restore);
    would.number = std::to_string(choice_.number);
    std::vector<Note> lines = {std::move(would)};
    for (const auto& r : restores_)
      if (r.edited && writes(r.result.outcome)) lines.push_back({Msg::edited_since, r.file.path, "", {}});
    return lines;
  }

  std::vector<FileResult> apply(const std::tm& when, std::vector<Note>& notes) override {
    notes.push_back(switched_to_note(Msg::restored_from));
    if (!is_admin(m_)) notes.push_back({Msg::admin_warn, "", "", {}});
    for (auto& r : restores_) {
      if (r.result.outcome == FileOutcome::Failed)
        notes.push_back(failed_line(r));
      else if (r.result.outcome == FileOutcome::Unchanged)
        notes.push_back({Msg::unchanged, r.file.path, "", {}});
      else
        restore_one(m_, r, when, notes);
    }
    return results();
  }

  void describe(TrailEntry& entry) const override { entry.undone = set_.time; }

  // What the first file brought back says; a removed one says nothing.
  std::optional<std::string> id_server_written(const std::vector<FileResult>& written) const override {
    for (const FileResult& f : written) {
      if (!writes(f.outcome)) continue;
      for (const Restore& r : restores_)
        if (r.file.path == f.path && r.target) return id_server_in(*r.target);
    }
    return "";
  }

 private:
  static Note failed_line(const Restore& r) { return {Msg::change_failed, r.file.path, "", r.result.reason}; }
  // "... of {time} (made before: own servers, id.example.com)"
  Note switched_to_note(Msg what) const {
    Note note{what, set_.time, "", {}};
    note.label = action_msg(set_.action);
    if (set_.action == Operation::Custom && set_.servers) note.detail = *set_.servers;
    return note;
  }
  std::vector<FileResult> results() const {
    std::vector<FileResult> out;
    for (const auto& r : restores_) out.push_back(r.result);
    return out;
  }

  Machine& m_;
  SetChoice choice_;
  std::vector<FileResult> made_;
  BackupSet set_;
  std::vector<Restore> restores_;
};

}  // namespace

OperationResult undo_backup_set(Machine& m, const SetChoice& choice, const SwitchOptions& options,
                                const std::vector<FileResult>& made) {
  UndoChange change(m, choice, made);
  return run_change(m, change, options);
}

OperationResult undo_last_switch(Machine& m, const SwitchOptions& options) {
  return undo_backup_set(m, SetChoice{}, options);
}

}  // namespace zw
