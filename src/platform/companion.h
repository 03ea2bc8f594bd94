#pragma once
// The console companion's way to the window.
#include <string>
#include <vector>

namespace zw {

// Starts zielweiche.exe from this program's own folder with these arguments,
// the way Explorer starts it, so Windows asks for the administrator rights
// its manifest requires. Returns once it has started, without waiting for
// it. Throws Error with the program's path and the system's description of
// the failure when it can't be started.
void start_window_program(const std::vector<std::string>& args);

}  // namespace zw
