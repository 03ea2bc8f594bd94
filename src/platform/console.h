#pragma once
// The process's own streams and arguments.
#include <string>
#include <string_view>
#include <vector>

namespace zw {

// Where the command line's text goes. The real one writes to a console with
// WriteConsoleW and to pipes and files as UTF-8 bytes without a BOM and
// without any line-end conversion.
class Output {
 public:
  virtual ~Output() = default;
  virtual void out(std::string_view utf8) = 0;
  virtual void err(std::string_view utf8) = 0;
};

Output& process_output();

// The process's arguments without the program name, as UTF-8 (read as UTF-16
// on Windows, so umlauts survive whatever the code page).
std::vector<std::string> process_arguments();

// On Windows, attaches to the console of the parent process (any failure is
// ignored) and points the output at it. Elsewhere it does nothing.
void attach_parent_console();

// Lets go of the console attach_parent_console attached to, so that the
// window lives on when that console is closed (closing a console ends every
// process attached to it). Elsewhere it does nothing.
void detach_console();

}  // namespace zw
