#pragma once
// Taking back the last switch (or undo): its backup set is written back.
#include <string_view>

#include "ops/result.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

// Restores the most recent backup set with RustDesk stopped and started
// around it as for a switch, each file written in one step. The current
// files are backed up first as a set of their own, so an undo can be undone
// in turn. A file that changed since the set's run is restored all the same,
// and its line says so; a file the run had created is removed again. Without
// a set the result is an error (no_backup_set).
OperationResult undo_last_switch(Machine& m, const SwitchOptions& options,
                                 Language language);

}  // namespace zw
