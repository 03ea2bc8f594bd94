#pragma once
// The one way a run changes the machine: lock, plan (every new text worked
// out and verified before anything is stopped), stop RustDesk only when
// something changes, apply, start RustDesk again, record (the backup set and
// the history line). Whatever fails once RustDesk is being stopped, it is
// started again before the run ends, and the result says what was done.
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/trail.h"
#include "ops/result.h"
#include "platform/machine.h"

namespace zw {

// One change of RustDesk's files as the runner drives it.
class Change {
 public:
  virtual ~Change() = default;
  virtual Operation operation() const = 0;
  // Every file's outcome were the change made now, each change's diff
  // included; writes nothing. `notes` gets what there is to say when nothing
  // is written (files that stay, files that can't be changed). Throws Error
  // when there is nothing to change from.
  virtual std::vector<FileResult> plan(std::vector<Note>& notes) = 0;
  // Lines a preview puts before the diffs.
  virtual std::vector<Note> preview_notes() const { return {}; }
  // With RustDesk stopped: the opening line, then every file written (a
  // note each); each file's result. The backups are stamped with `when`.
  virtual std::vector<FileResult> apply(const std::tm& when, std::vector<Note>& notes) = 0;
  // Lines naming what RustDesk keeps using instead of what was asked (a
  // client's built-in servers); a run with any ends Partial, written or not.
  virtual std::vector<Note> shortfalls() const { return {}; }
  // The history entry's own members (the servers, the set undone).
  virtual void describe(TrailEntry& entry) const { (void)entry; }
  // After apply(): the ID server RustDesk reads from what it wrote ("" for
  // the public servers), for the backup set; nothing when it can't be told.
  virtual std::optional<std::string> id_server_written(const std::vector<FileResult>& written) const {
    (void)written;
    return std::nullopt;
  }
};

OperationResult run_change(Machine& m, Change& change, const SwitchOptions& options);

// Stops and starts RustDesk's service and program under the machine lock,
// with a history line.
OperationResult restart_rustdesk(Machine& m);

// The machine-wide lock a switch, undo or restart holds, waiting up to 30
// seconds for another run; throws Error (machine_busy, or machine_busy_confirming
// while that run waits for RustDesk to come online) when it doesn't come.
// A lock that keeps out only this user's runs is said in `notes`.
std::unique_ptr<LockHolder> lock_machine(Machine& m, std::vector<Note>& notes);

}  // namespace zw
