/*
 * Carries out a switch to custom or public servers, and holds the helpers that an undo shares with
 * it. Both switches hand a transform to one common routine, which first runs it over the files as
 * a rehearsal. A dry run ends there with the diffs; a real run holds the machine lock, and goes on
 * to stop RustDesk only when the rehearsal found something to write. The files are then written,
 * their backups recorded as a set and old sets pruned, all inside the stopped period. Real runs
 * that get past the lock also leave a history entry, on failure too, and the result is filled in
 * along the way so that a caller still has it after an exception.
 */
#include "config/switching.h"

#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "common/path.h"
#include "config/reading.h"
#include "config/rewriting.h"
#include "config/verify.h"
#include "env/locations.h"
#include "env/trail.h"
#include "config/writing.h"
#include "runtime/service.h"
#include "runtime/service_state.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The extra 1 skips the separator: with a parent of 4 characters, the name starts at index 5. A
// path without a parent is its own name.
std::string file_name_of(const std::string& path) {
  const std::string parent = parent_path(path);
  return parent.empty() ? path : path.substr(parent.size() + 1);
}

// Diffs end in a line feed of their own, which would show as a blank line once the lines are
// joined.
std::string trim_line_end(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

bool any_file(const std::vector<FileResult>& files, FileOutcome outcome) {
  for (const auto& f : files)
    if (f.outcome == outcome) return true;
  return false;
}

// "Servers written: ID h, relay r, API a, key set": saved entries that filled
// in what the command line left out become visible.
std::string servers_line(const Profile& profile, std::string_view language) {
  // The entries are trimmed as they are for writing, and empty ones are left out. Of the key, only
  // the fact that it is set is told, not its value.
  const Profile p = profile.trimmed();
  std::string line = tr(Msg::servers_written, language) + ": ID " + p.rendezvous;
  if (!p.relay.empty()) line += ", " + tr(Msg::relay_word, language) + " " + p.relay;
  if (!p.api.empty()) line += ", API " + p.api;
  if (!p.key.empty()) line += ", " + tr(Msg::key_set, language);
  return line;
}

// The warning that ends a switch where some file could not be changed,
// naming those files.
std::string partial_line(const std::vector<FileResult>& files, std::string_view language) {
  std::string paths;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Failed) paths += (paths.empty() ? "" : ", ") + f.path;
  return tr(Msg::partial_warning, language) + ": " + paths;
}


// The backups of the files a run changed, for its set.
std::vector<SetFile> set_files(const std::vector<FileResult>& files) {
  // Failed and unchanged files stay out, since there is nothing to take back. A created file has
  // no backup, and the empty name tells an undo to remove it. The written fingerprint later lets
  // the undo see whether the file was edited in between.
  std::vector<SetFile> out;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Changed || f.outcome == FileOutcome::Created)
      out.push_back({f.path, f.backup.empty() ? "" : file_name_of(f.backup), f.written});
  return out;
}

// Works out every file's new text first; only when some file would change is
// RustDesk stopped, the files written and RustDesk started again.
void switch_with(Machine& m, const CheckedTransform& transform, Msg done_key, const char* action,
                 const Profile* profile, bool restart, std::string_view language, bool dry_run,
                 SwitchResult& result) {
  // The preview returns before the lock and the history entry, so it leaves no trace of itself.
  if (dry_run) {
    std::vector<std::string> notes;
    result.files = write_all_configs(m, transform, language, notes, /*dry_run=*/true);
    const bool would_change = any_file(result.files, FileOutcome::Changed) ||
                              any_file(result.files, FileOutcome::Created);
    result.rustdesk_stopped = would_change && restart;
    // A failure outranks a change: one file that would fail and two that would change make
    // Partial, not Done.
    result.outcome = any_file(result.files, FileOutcome::Failed) ? Outcome::Partial
                     : would_change                               ? Outcome::Done
                                                                  : Outcome::NothingToDo;
    result.text = dry_run_text(result.files, result.rustdesk_stopped, language);
    return;
  }
  // Held until this function returns or throws, so the rehearsal, the writing and the history
  // entry belong to one run.
  const auto lock = lock_machine(m, language);
  TrailEntry trail{action, "error", {}, profile, "", ""};
  // Adds to trail.files without clearing it, so it may run only once on each way out. What it
  // returns is a note for the user, empty when there is nothing to tell.
  auto log = [&](const std::vector<FileResult>& files, const char* outcome) {
    trail.outcome = outcome;
    for (const auto& f : files) trail.files.emplace_back(f.path, outcome_word(f.outcome));
    return append_trail(m, trail, language);
  };
  // These notes are shown only if the run ends here with failures. A run that goes on to write
  // collects fresh ones, so that nothing is reported twice.
  std::vector<std::string> planned_notes;
  result.files = write_all_configs(m, transform, language, planned_notes, /*dry_run=*/true);
  const bool would_change = any_file(result.files, FileOutcome::Changed) ||
                            any_file(result.files, FileOutcome::Created);
  if (!would_change) {
    // Nothing to write: RustDesk (and whoever is connected through it) is
    // left alone. Files that can't be changed are still reported.
    if (!any_file(result.files, FileOutcome::Failed)) {
      result.text = tr(Msg::nothing_to_change, language);
      result.outcome = Outcome::NothingToDo;
    } else {
      planned_notes.push_back(partial_line(result.files, language));
      result.text = join_lines(planned_notes);
      result.outcome = Outcome::Partial;
    }
    const std::string note =
        log(result.files, result.outcome == Outcome::Partial ? "partial" : "nothing_to_do");
    if (!note.empty()) result.text += "\n" + note;
    return;
  }
  // A reference into the caller's result, so the outcomes written so far survive an exception. The
  // rehearsal's outcomes are cleared first: if stopping RustDesk fails, planned changes must not
  // be reported as made.
  std::vector<FileResult>& written = result.files;
  written.clear();
  // One time serves both the backups and the set that lists them, however long the writing takes.
  const std::tm when = m.clock.local_time();
  std::string text;
  try {
    text = run_stopped(
        m, restart, language,
        [&](std::vector<std::string>& notes) {
          notes.push_back(tr(done_key, language));
          written = write_all_configs(m, transform, language, notes, false, &when);
          if (profile &&
              (any_file(written, FileOutcome::Changed) || any_file(written, FileOutcome::Created)))
            notes.push_back(servers_line(*profile, language));
          // Comes after the writing because the set needs each file's backup name and new
          // fingerprint. Its own failures turn into notes in the same list.
          record_run(m, action, when, set_files(written), notes, language);
        },
        &result.runtime);
  } catch (const OperationError& e) {
    trail.error = e.what();
    const std::string note = log(written, "error");
    if (note.empty()) throw;
    // The exception is rebuilt only when the history has a note to add; otherwise the original is
    // passed on as it is.
    throw OperationError(e.what(), e.notes() + "\n" + note);
  } catch (const Error& e) {
    trail.error = e.what();
    log(written, "error");  // nothing was done; the error says all there is to say
    throw;
  }
  // Asked after the writing, as the warning concerns a service that is still running with the
  // settings it read earlier.
  if (!restart && rustdesk_service_running(m)) text += "\n" + tr(Msg::no_restart_warning, language);
  result.rustdesk_stopped = restart;
  result.outcome = Outcome::Done;
  // A single failed file doesn't undo the others: they stay written and the run counts as Partial.
  if (any_file(written, FileOutcome::Failed)) {
    text += "\n" + partial_line(written, language);
    result.outcome = Outcome::Partial;
  }
  result.text = text;
  const std::string note = log(written, result.outcome == Outcome::Partial ? "partial" : "done");
  if (!note.empty()) result.text += "\n" + note;
}

}  // namespace

std::string dry_run_text(const std::vector<FileResult>& files, bool would_stop,
                         std::string_view language) {
  // Files keep their order. Those that would change show a diff, the others one line with their
  // path, and two closing lines follow even when the list is empty.
  std::vector<std::string> lines;
  for (const auto& f : files) {
    switch (f.outcome) {
      case FileOutcome::Changed:
      case FileOutcome::Created:
      case FileOutcome::Removed:
        lines.push_back(trim_line_end(f.diff));
        break;
      case FileOutcome::Unchanged:
        lines.push_back(tr(Msg::unchanged, language) + ": " + f.path);
        break;
      case FileOutcome::Failed:
        lines.push_back(tr(Msg::change_failed, language) + ": " + f.path + " (" + f.error + ")");
        break;
    }
  }
  lines.push_back(tr(would_stop ? Msg::dry_run_stop : Msg::dry_run_no_stop, language));
  lines.push_back(tr(Msg::dry_run_note, language));
  return join_lines(lines);
}

// Catches Error from both steps, because an exception here would make a finished write look
// failed. When recording fails, pruning is skipped, so no old set is given up without a new one to
// take its place.
void record_run(Machine& m, const std::string& action, const std::tm& when,
                const std::vector<SetFile>& files, std::vector<std::string>& notes,
                std::string_view language) {
  if (files.empty()) return;
  try {
    record_backup_set(m, action, when, files);
  } catch (const Error& e) {
    notes.push_back(tr(Msg::set_not_recorded, language) + " (" + e.what() + ")");
    return;
  }
  try {
    prune_backup_sets(m);
  } catch (const Error& e) {
    notes.push_back(tr(Msg::retention_failed, language) + " (" + e.what() + ")");
  }
}

void switch_to_custom(Machine& m, const Profile& profile, bool restart, std::string_view language,
                      SwitchResult& result, bool dry_run) {
  // Checked before RustDesk is stopped: nothing to switch to is no reason to
  // interrupt anybody's session.
  require_rendezvous(profile, language);
  // The profile's address goes along for the history entry and the line naming the servers. The
  // public switch passes null instead, which leaves that line out.
  switch_with(m, custom_transform(profile, language), Msg::custom_done, "custom", &profile, restart,
              language, dry_run, result);
}

void switch_to_public(Machine& m, bool restart, std::string_view language, SwitchResult& result,
                      bool dry_run) {
  switch_with(m, public_transform(language), Msg::public_done, "public", nullptr, restart, language,
              dry_run, result);
}

SwitchResult switch_to_custom(Machine& m, const Profile& profile, bool restart,
                              std::string_view language, bool dry_run) {
  // This result is local and lost when the switch throws; a caller that needs the partial record
  // uses the overload that takes one.
  SwitchResult result;
  switch_to_custom(m, profile, restart, language, result, dry_run);
  return result;
}

SwitchResult switch_to_public(Machine& m, bool restart, std::string_view language, bool dry_run) {
  SwitchResult result;
  switch_to_public(m, restart, language, result, dry_run);
  return result;
}

bool rustdesk_service_running(Machine& m) {
  // An unknown state is no reason to warn.
  const ServiceState s = read_service_state(m);
  return s.kind == ServiceState::Kind::Known && s.state == "RUNNING";
}

bool entries_active(Machine& m, const Profile& profile) {
  if (!has_rendezvous(profile)) return false;
  try {
    // The copy that counts: the service's where there is one (RustDesk's
    // window takes its settings from it), else the user's. What matters is
    // what RustDesk reads from it, not how the file is laid out.
    const auto files = scan_config_files(m);
    // The service's copy wins in either order: found second, it replaces the user's; found first,
    // it blocks the user's through !counts. Copies that are missing or couldn't be read don't take
    // part.
    const ConfigFileState* counts = nullptr;
    for (const auto& f : files)
      if (f.exists && !f.failure &&
          (same_path(f.path, rustdesk_service_config_file(m.env)) ||
           (!counts && same_path(f.path, rustdesk_config_file(m.env)))))
        counts = &f;
    if (!counts) return false;
    const Entries wanted = custom_option_entries(profile);
    for (const char* key : {"custom-rendezvous-server", "relay-server", "api-server", "key"}) {
      std::optional<std::string> want;
      for (const auto& [k, v] : wanted)
        if (k == key) want = v;
      const auto got = option_value(counts->view, key);
      // Missing and empty count as the same, so a profile without a relay matches a file with no
      // relay entry as well as one with an empty relay. One differing entry is enough for false.
      if (want.value_or("") != (got ? trim(*got) : std::string())) return false;
    }
    return true;
  } catch (const Error&) {
    // A failed read means the question can't be answered, which counts as not active.
    return false;
  }
}

}  // namespace zw
