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
  int show(HWND owner, BoxKind kind, const std::string& title, const std::string& text) override {
    UINT type = MB_OK | MB_ICONWARNING;
    if (kind == BoxKind::error) type = MB_OK | MB_ICONERROR;
    if (kind == BoxKind::information) type = MB_OK | MB_ICONINFORMATION;
    // "No" is the default: a stray Enter keeps the window open.
    if (kind == BoxKind::question) type = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    return MessageBoxW(owner, widen(text).c_str(), widen(title).c_str(), type);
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
  return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace gui

int run_main_window(Machine& machine, const Settings& settings) {
  // "Open website" goes through ShellExecute, which may hand the address to
  // shell extensions that need COM on this thread.
  const ComInit com;
  SwitcherApp app(machine, gui::system_message_boxes(), settings);
  return app.run();
}

}  // namespace zw
