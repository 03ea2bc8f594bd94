#pragma once
// The message loop's keyboard routing: Tab, Enter, Esc and the access keys
// work in the program's top-level windows as they do in a dialog box.
#include <windows.h>

namespace zw::gui {

// Top-level windows whose keyboard navigation the message loop handles with
// IsDialogMessage (the main window and the text windows). Their accelerator
// table, if any, comes first: F5 must reach the window from inside an entry.
void add_dialog_window(HWND hwnd, HACCEL accelerators = nullptr);
void remove_dialog_window(HWND hwnd);
// Answers WM_NEXTDLGCTL for such a window: the dialog manager asks it of a
// dialog's own procedure when a caption's access key moves the keyboard on,
// and these windows are none.
void move_to_next_control(HWND window, WPARAM wp, LPARAM lp);
// The window procedure of a top-level window run by an object of its own
// (Window): the object comes from CreateWindowEx's parameter and is told its
// window (attach), the window joins the dialog windows above, WM_NEXTDLGCTL
// is answered, and after WM_NCDESTROY the object is deleted. Every other
// message goes to Window::handle, which ends in DefWindowProcW.
template <typename Window>
LRESULT CALLBACK dialog_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->attach(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    add_dialog_window(hwnd);
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NEXTDLGCTL:
      move_to_next_control(hwnd, wp, lp);
      return 0;
    case WM_NCDESTROY:
      remove_dialog_window(hwnd);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete self;
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->handle(msg, wp, lp);
}

// Gives the message to the dialog manager of its top-level window; true when
// it was handled there (then it must not be translated or dispatched).
bool route_dialog_message(MSG& msg);
// One message-loop step for a message already retrieved.
void process_message(MSG& msg);

}  // namespace zw::gui
