#include "gui/window.h"

#include "gui/switcher_app.h"
#include "platform/wide_win.h"

namespace zw {
namespace gui {
namespace {

class SystemMessageBoxes : public MessageBoxes {
 public:
  int show(HWND owner, BoxKind kind, const std::string& title, const std::string& text) override {
    UINT type = MB_OK | MB_ICONWARNING;
    if (kind == BoxKind::error) type = MB_OK | MB_ICONERROR;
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

}  // namespace gui

int run_main_window(Machine& machine) {
  SwitcherApp app(machine, gui::system_message_boxes());
  return app.run();
}

}  // namespace zw
