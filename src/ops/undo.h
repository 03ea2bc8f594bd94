#pragma once
// Taking back a switch (or undo): its backup set is written back.
#include <string>
#include <string_view>
#include <vector>

#include "config/backup_sets.h"

#include "ops/result.h"
#include "platform/machine.h"

namespace zw {

// Restores the most recent backup set with RustDesk stopped and started
// around it as for a switch, each file written in one step. The current
// files are backed up first as a set of their own, so an undo can be undone
// in turn. A file that changed since the set's run is restored all the same,
// and its line says so; a file the run had created is removed again. Without
// a set the result is an error (no_backup_set).
OperationResult undo_last_switch(Machine& m, const SwitchOptions& options);

// Which set to restore: its number as the listing counts the complete sets
// (1 the newest) and, where the caller saw it in a list, its manifest, so a
// set that came or went since then is not mistaken for the one chosen.
struct SetChoice {
  size_t number = 1;
  std::string manifest;  // empty: whichever set has the number now
};

// Restores the chosen set as undo_last_switch does the newest. The newer sets
// stay as they are; the restore's own set becomes the newest. A number with
// no set, or a set that isn't the one seen, is an error (set_gone).
// `made`: the files of the switch this very run has just made, when it puts
// that switch back: the run vouches for the backups it made itself (their
// SHA-256 from its own memory), whichever folder holds them.
OperationResult undo_backup_set(Machine& m, const SetChoice& choice, const SwitchOptions& options,
                                const std::vector<FileResult>& made = {});

}  // namespace zw
