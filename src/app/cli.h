#pragma once
// The command line: options, the action order and exit statuses.
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"

namespace zw {

// Opens the main window and runs it until it is closed; returns the exit
// status. Builds without a window pass one that reports that.
using WindowRunner = std::function<int(Machine&)>;

// Runs the program for these arguments (without the program name) and returns
// the exit status: 0 done, 1 error, 2 usage error.
int run_main(Machine& machine, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window);

}  // namespace zw
