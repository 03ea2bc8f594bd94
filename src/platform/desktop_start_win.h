#pragma once
#include <string>

namespace zw {

// Asks the desktop shell (Explorer) to start the program, so that it runs
// with the rights of the user signed in at the desktop. Throws Error when
// there is no shell to ask or it refuses.
void start_through_desktop_shell(const std::string& program);

}  // namespace zw
