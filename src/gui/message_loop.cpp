#include "gui/message_loop.h"

#include <map>

namespace zw::gui {
namespace {

std::map<HWND, HACCEL>& dialog_windows() {
  static std::map<HWND, HACCEL> windows;  // only touched on the window thread
  return windows;
}

// The dialog manager takes a bare letter typed on a button as that button's
// access key, and then one stray key would restart RustDesk. Access keys
// stay with Alt (WM_SYSCHAR); Space and Enter still press the focused button.
bool is_bare_letter_on_button(const MSG& msg) {
  if (msg.message != WM_CHAR || msg.wParam <= L' ') return false;
  const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) != 0 &&
         (code & DLGC_WANTCHARS) == 0;
}

// Enter presses the focused push button, as in a dialog. This window is no
// dialog, so the dialog manager would send IDOK instead, which nothing answers.
bool is_enter_on_push_button(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN) return false;
  return (SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

void add_dialog_window(HWND hwnd, HACCEL accelerators) { dialog_windows()[hwnd] = accelerators; }
void remove_dialog_window(HWND hwnd) { dialog_windows().erase(hwnd); }

void move_to_next_control(HWND window, WPARAM wp, LPARAM lp) {
  SetFocus(LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(window, GetFocus(), wp != 0));
}

bool route_dialog_message(MSG& msg) {
  if (!msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  const auto found = dialog_windows().find(root);
  if (!root || found == dialog_windows().end()) return false;
  if (is_bare_letter_on_button(msg)) return true;
  if (is_enter_on_push_button(msg)) {
    SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  if (found->second && TranslateAcceleratorW(root, found->second, &msg)) return true;
  return IsDialogMessageW(root, &msg) != 0;
}

void process_message(MSG& msg) {
  if (route_dialog_message(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace zw::gui
