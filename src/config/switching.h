#pragma once
// The two switch operations.
#include <string>
#include <string_view>
#include <vector>

#include "common/profile.h"
#include "config/backup_sets.h"
#include "config/writing.h"
#include "platform/machine.h"
#include "runtime/service.h"

namespace zw {

// Done: every file has the new settings. NothingToDo: every file had them
// already, and RustDesk was left running. Partial: some file could not be
// changed (its line says why, and a warning line ends the text).
enum class Outcome { Done, NothingToDo, Partial };
struct SwitchResult {
  std::string text;  // the notes, joined with LF
  Outcome outcome = Outcome::Done;
  // Each file's outcome (what would happen, where nothing was written) and
  // what became of RustDesk's service and program.
  std::vector<FileResult> files;
  RuntimeRecord runtime;
  bool rustdesk_stopped = false;  // RustDesk was (dry run: would be) stopped and started
};

// With `dry_run`, nothing is stopped, backed up or written: the text shows
// each file's change as a diff and whether RustDesk would be stopped.
// A real switch records its backups as a set, prunes old sets and adds a
// line to the history.
SwitchResult switch_to_custom(Machine& m, const Profile& profile, bool restart,
                              std::string_view language, bool dry_run = false);
SwitchResult switch_to_public(Machine& m, bool restart, std::string_view language,
                              bool dry_run = false);
// The same, filling `result` as the switch goes: when it throws, `result`
// holds the files and the steps done before the failure.
void switch_to_custom(Machine& m, const Profile& profile, bool restart, std::string_view language,
                      SwitchResult& result, bool dry_run = false);
void switch_to_public(Machine& m, bool restart, std::string_view language, SwitchResult& result,
                      bool dry_run = false);

// The preview's text: each file's diff (or why it stays or fails), whether
// RustDesk would be stopped, and that nothing was changed.
std::string dry_run_text(const std::vector<FileResult>& files, bool would_stop,
                         std::string_view language);

// After a run that wrote files: records its set, prunes old sets. Failures
// become notes; the files are written already.
void record_run(Machine& m, const std::string& action, const std::tm& when,
                const std::vector<SetFile>& files, std::vector<std::string>& notes,
                std::string_view language);

// With --no-restart, a running RustDesk keeps what it read at its start:
// whether the service runs (false when that can't be told).
bool rustdesk_service_running(Machine& m);

// Whether these entries are the servers RustDesk uses now: what RustDesk reads
// from the copy that counts (the service's, else the user's) is what a
// switch to them would write.
bool entries_active(Machine& m, const Profile& profile);

}  // namespace zw
