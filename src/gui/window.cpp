/*
 * Ties the window code to the system: it turns box requests into Windows message boxes, sends a
 * start's errors to the stream or to such a box, and runs the main window.
 */
#include "gui/window.h"

#include "common/text.h"
#include "gui/switcher_app.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"
#include "texts/texts.h"

namespace zw {
namespace gui {
namespace {

class SystemMessageBoxes : public MessageBoxes {
 public:
  int present(HWND owner, const Box& box) override {
    // A warning unless one of the kinds below replaces it.
    UINT type = MB_OK | MB_ICONWARNING;
    if (box.kind == BoxKind::error) type = MB_OK | MB_ICONERROR;
    if (box.kind == BoxKind::information) type = MB_OK | MB_ICONINFORMATION;
    // No is the default button unless the box names Yes, so a quick Enter declines.
    if (box.kind == BoxKind::question)
      type = MB_YESNO | MB_ICONQUESTION | (box.default_button == DefaultButton::yes ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
    return MessageBoxW(owner, widen(box.text).c_str(), widen(box.title).c_str(), type);
  }
};

}  // namespace

MessageBoxes& system_message_boxes() {
  static SystemMessageBoxes boxes;
  return boxes;
}

void StartOutput::err(std::string_view utf8) {
  if (has_error_stream_)
    streams_.err(utf8);
  else
    boxes_.show(nullptr, BoxKind::error, APP_NAME, trim_right(utf8));
}

bool has_error_stream() {
  const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  // Null means no handle was set, INVALID_HANDLE_VALUE that the query failed.
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace gui

int run_main_window(Machine& machine, const Settings& settings) {
  // "Open website" goes through ShellExecute, which may hand the address to
  // shell extensions that need COM on this thread.
  const ComInit com;
  // Declared after com, so it is destroyed first, while COM is still up.
  SwitcherApp app(machine, gui::system_message_boxes(), settings);
  return app.run();
}

}  // namespace zw
