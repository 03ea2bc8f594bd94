#pragma once
// Taking back the last switch (or undo): its backup set is written back.
#include <string_view>

#include "config/switching.h"
#include "platform/machine.h"

namespace zw {

// Restores the most recent backup set with RustDesk stopped and started
// around it as for a switch, each file written in one step. The current
// files are backed up first as a set of their own, so an undo can be undone
// in turn. A file that changed since the set's run is restored all the same,
// and its line says so; a file the run had created is removed again. Throws
// Error (no_backup_set) when there is no set. With `dry_run`, nothing is
// stopped or written: the text shows the diffs.
SwitchResult undo_last_switch(Machine& m, bool restart, std::string_view language,
                              bool dry_run = false);

}  // namespace zw
