#pragma once
// The command line: from the arguments to the exit status.
#include <functional>
#include <string>
#include <vector>

#include "ops/entries.h"
#include "platform/console.h"

namespace zw {

// Opens the main window and runs it until it is closed; returns the exit
// status. Builds without a window pass one that reports that.
// The settings are the ones the command line loaded.
using WindowRunner = std::function<int(Machine&, const Settings&)>;

// Runs the program for these arguments (without the program name) and returns
// the exit status: 0 done (a compliance check passed), 1 error (a compliance
// check failed), 2 usage error, 3 a server check failed (nothing changed), 4
// done but not for every file. `console_only`: there is no window here to
// take server values given without an action, so they are a usage error.
int run_main(Machine& machine, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window, bool console_only = false);

}  // namespace zw
