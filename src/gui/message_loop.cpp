#include "gui/message_loop.h"

#include <map>

namespace zw::gui {
namespace {

std::map<HWND, HACCEL>& dialog_windows() {
  static std::map<HWND, HACCEL> windows;  // only touched on the window thread
  return windows;
}

}  // namespace

void add_dialog_window(HWND hwnd, HACCEL accelerators) { dialog_windows()[hwnd] = accelerators; }
void remove_dialog_window(HWND hwnd) { dialog_windows().erase(hwnd); }

bool route_dialog_message(MSG& msg) {
  if (!msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  const auto found = dialog_windows().find(root);
  if (!root || found == dialog_windows().end()) return false;
  if (found->second && TranslateAcceleratorW(root, found->second, &msg)) return true;
  return IsDialogMessageW(root, &msg) != 0;
}

void process_message(MSG& msg) {
  if (route_dialog_message(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace zw::gui
