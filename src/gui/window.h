#pragma once
// The main window, as the command line opens it, and where a start's errors
// go when there is no console to print them to.
#include <string_view>

#include "gui/message_boxes.h"
#include "ops/entries.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace zw {

// Builds the main window, runs it until it is closed and returns 0. Errors
// while building it (such as APPDATA not set) travel up before it is shown.
int run_main_window(Machine& machine, const Settings& settings);

namespace gui {

// The output of zielweiche.exe. Started by a double-click it has no stream
// for errors, and a start that fails would end without a word: then what
// would go to the error stream is shown in an error box titled with the
// program's name. Everything else goes to `streams`.
class StartOutput : public Output {
 public:
  StartOutput(Output& streams, MessageBoxes& boxes, bool has_error_stream)
      : streams_(streams), boxes_(boxes), has_error_stream_(has_error_stream) {}
  void out(std::string_view utf8) override { streams_.out(utf8); }
  void err(std::string_view utf8) override;

 private:
  Output& streams_;
  MessageBoxes& boxes_;
  bool has_error_stream_;
};

// Whether this process has somewhere to write its errors (a console, a file
// or a pipe).
bool has_error_stream();

}  // namespace gui
}  // namespace zw
