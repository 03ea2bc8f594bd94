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
#include "ops/backups.h"
#include "ops/runner.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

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

// `by_run`: the backup is one this run made itself (undo_backup_set's `made`).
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
    if (!f.backup.empty()) r.target = restorable_backup(m, dir, f);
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
        const ProfileHold hold = make_profile_folder(m, parent_path(path));
        write_file_atomically(m.fs, path, *r.target);
      } else {
        const ProfileHold hold = refuse_profile_links(m, parent_path(path));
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
      const auto run_hash = hash_made_by_run(dir, f);
      if (run_hash) f.backup_sha256 = *run_hash;
      restores_.push_back(plan_restore(m_, dir, f, last_written(sets, f), run_hash.has_value()));
      if (restores_.back().result.outcome == FileOutcome::Failed)
        notes.push_back(failed_line(restores_.back()));
    }
    return results();
  }

  // When the run itself made this file's backup (or, the file having been
  // absent, created the file): the SHA-256 it took from those bytes, which
  // counts instead of the set's claim ("" for a file it created).
  std::optional<std::string> hash_made_by_run(const std::string& dir, const SetFile& f) const {
    for (const FileResult& made : made_) {
      if (!same_path(made.path, f.path)) continue;
      if (made.backup.empty() ? !f.backup.empty() || made.outcome != FileOutcome::Created
                              : !same_path(made.backup, path_join(dir, f.backup)) || made.backup_sha256.empty())
        return std::nullopt;
      return made.backup_sha256;
    }
    return std::nullopt;
  }

  std::vector<Note> preview_notes() const override {
    Note would = switched_to_note(Msg::would_restore);
    would.number = std::to_string(choice_.number);
    std::vector<Note> lines = {std::move(would), {Msg::after_restore_uses, id_server_restored(), "", {}}};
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

  std::optional<std::string> id_server_written(const std::vector<FileResult>&) const override {
    return id_server_restored();
  }

 private:
  static Note failed_line(const Restore& r) { return {Msg::change_failed, r.file.path, "", r.result.reason}; }
  // What RustDesk reads once the files are back, as ops/backups.h tells it
  // for the listing: the first file that comes back (or is there already as
  // it would come back); none, the public servers. A removed file says
  // nothing, and neither does one that could not be written back.
  std::string id_server_restored() const {
    for (const Restore& r : restores_)
      if (r.target && r.result.outcome != FileOutcome::Failed) return id_server_in(*r.target);
    return "";
  }
  // "... of {time}, made before the switch to own servers id.example.com"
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
