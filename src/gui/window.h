#pragma once
// The main window, as the command line opens it.
#include "platform/machine.h"

namespace zw {

// Builds the main window, runs it until it is closed and returns 0. Errors
// while building it (such as APPDATA not set) travel up before it is shown.
int run_main_window(Machine& machine);

}  // namespace zw
