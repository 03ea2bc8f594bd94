// The main window's life: showing it, its message loop and window procedure,
// commands, and closing.
#include "gui/switcher_app.h"

#include <commctrl.h>

#include <algorithm>

#include "gui/dpi.h"
#include "gui/ids.h"
#include "gui/message_loop.h"
#include "gui/shell.h"
#include "gui/top_level.h"
#include "common/text.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {

SwitcherApp::~SwitcherApp() {
  if (worker_.running()) {
    // Nobody is left to answer: a question from the worker gets No at once.
    phase_ = Phase::closing;
    worker_.finish();
  }
  tooltips_.clear();
  if (root_) DestroyWindow(root_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (result_icon_) DestroyIcon(result_icon_);
}

void SwitcherApp::show() {
  ShowWindow(root_, SW_SHOW);
  UpdateWindow(root_);
}

int SwitcherApp::run() {
  show();
  // Tells WM_DESTROY that a loop is there to be ended. The loop also stops once WM_NCDESTROY has
  // cleared root_, and on GetMessageW's -1 for an error.
  running_ = true;
  MSG msg;
  while (root_ && GetMessageW(&msg, nullptr, 0, 0) > 0) gui::process_message(msg);
  running_ = false;
  return 0;
}

void SwitcherApp::on_command(int id, int code) {
  switch (id) {
    case ids::LANGUAGE_CHOICE:
      if (code == CBN_SELCHANGE) on_language_changed();
      return;
    case ids::ACTIVATE_CUSTOM: guarded([this] { activate_custom(); }); return;
    case ids::ACTIVATE_PUBLIC: guarded([this] { activate_public(); }); return;
    case ids::CHECK_SERVERS:
    case ids::MENU_CHECK: guarded([this] { check_servers(); }); return;
    case ids::RESTART:
    case ids::MENU_RESTART: guarded([this] { restart_only(); }); return;
    case ids::SAVE:
      if (!busy()) guarded([this] { save_entries(); });
      return;
    case ids::STATUS_BUTTON:
    case ids::MENU_RELOAD:
      if (!busy()) guarded([this] { reload_status(); });
      return;
    case ids::PUT_BACK_CHOICE:
      if (code == BN_CLICKED) on_put_back_choice();
      return;
    case ids::KEEP_ANYWAY: answer_waiting(ConfirmChoice::keep); return;
    case ids::PUT_BACK_NOW: answer_waiting(ConfirmChoice::put_back_now); return;
    case ids::MENU_QUIT: on_close(); return;
    case ids::MENU_HELP: show_text_window(tr(Msg::help_title, lang_), HELP_TEXT.at(lang_)); return;
    case ids::MENU_INFO: show_about(); return;
    case ids::MENU_WEBSITE: gui::open_url(root_, APP_URL); return;
    case ids::MENU_BACKUPS: guarded([this] { open_backup_folder(); }); return;
    case ids::MENU_PASTE_CONFIG: guarded([this] { paste_server_config(); }); return;
    case ids::MENU_COPY_CONFIG: guarded([this] { copy_server_config(); }); return;
    case ids::MENU_UNDO: guarded([this] { undo_last(); }); return;
    case ids::MENU_CLIENT: guarded([this] { open_client_choice(); }); return;
    case ids::MENU_BACKUP_SETS: guarded([this] { open_backups(); }); return;
    case ids::RENDEZVOUS:
    case ids::RELAY:
    case ids::API:
    case ids::KEY:
      if (code == EN_CHANGE) update_entries_note();
      return;
    default: return;  // IDOK from Enter in a field, IDCANCEL from Esc: nothing
  }
}

void SwitcherApp::on_close() {
  if (!busy()) {
    DestroyWindow(root_);
    return;
  }
  // One question at a time; once the user has said Yes, the operation's end
  // closes the window.
  if (phase_ == Phase::closing || asking_to_close_) return;
  asking_to_close_ = true;
  // While the run waits for RustDesk, the window is often all that would put
  // the switch back: closing keeps the switch, and only after a Yes.
  const bool waiting = phase_ == Phase::confirming;
  const bool yes =
      waiting ? boxes_.ask(root_, APP_NAME,
                           tr_filled(Msg::close_while_confirming, lang_, {{"server", shown(waiting_.server)}}),
                           gui::DefaultButton::no)
              : boxes_.show(root_, gui::BoxKind::question, APP_NAME, tr(Msg::close_while_busy, lang_)) == IDYES;
  asking_to_close_ = false;
  if (!yes || !root_) return;
  // An answer clicked before stands.
  if (waiting && choice_ == ConfirmChoice::go_on) choice_ = ConfirmChoice::keep;
  // The box runs its own message loop: the operation may have ended while
  // the question was open, and then nothing else will close the window.
  if (busy())
    enter(Phase::closing);
  else
    DestroyWindow(root_);
}

LRESULT CALLBACK SwitcherApp::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<SwitcherApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The first message that carries the object. root_ is set here because handle() needs it before
  // CreateWindowEx has returned, and the accelerator table must already exist, as its handle is
  // registered now.
  if (msg == WM_NCCREATE) {
    self = static_cast<SwitcherApp*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->root_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    gui::add_dialog_window(hwnd, self->accelerators_);
  }
  // Messages that come before WM_NCCREATE, or after WM_NCDESTROY has cleared the pointer, have no
  // object to go to.
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->handle(msg, wp, lp);
}

LRESULT SwitcherApp::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      on_command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_SIZE:
      layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // What the button row and the rows over the status and the log need
      // is measured in pixels at the current DPI: fonts don't grow exactly
      // with it.
      const int dpi = static_cast<int>(gui::window_dpi(root_));
      const auto at_96 = [dpi](int px) { return (px * 96 + dpi - 1) / dpi; };  // rounded up
      gui::set_min_track_size(root_, lp, std::max(780, at_96(min_client_width_)),
                              std::max(600, at_96(min_client_height_)), true);
      return 0;
    }
    case WM_DPICHANGED:
      apply_dpi(HIWORD(wp));
      gui::take_suggested_rect(root_, lp);
      layout();
      return 0;
    case WM_ACTIVATE:
      gui::keep_focus(root_, wp, last_focus_, item(ids::RENDEZVOUS));
      return 0;
    case WM_NEXTDLGCTL:
      gui::move_to_next_control(root_, wp, lp);
      return 0;
    case WM_VSCROLL:
      if (!lp) scroll_rows(LOWORD(wp));  // the window's own bar, not a control's
      return 0;
    case WM_MOUSEWHEEL:
      scroll_rows(-1, -GET_WHEEL_DELTA_WPARAM(wp) * 3 / WHEEL_DELTA);
      return 0;
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // The user may have changed the message font or the look.
      apply_dpi(dpi_);
      break;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lp) == item(ids::LOG)) return gui::window_coloured(wp);
      if (reinterpret_cast<HWND>(lp) == item(ids::MODE)) return mode_badge_colours(reinterpret_cast<HDC>(wp));
      break;
    case WM_OPERATION_DONE:
      finish_operation();
      return 0;
    case WM_OPERATION_STEP:
      on_step(static_cast<gui::WorkStep>(wp));
      return 0;
    case WM_OPERATION_ASK:
      return ask_switch_anyway(*reinterpret_cast<const CheckReport*>(lp)) ? 1 : 0;
    case WM_OPERATION_WAITING:
      return static_cast<LRESULT>(on_waiting(*reinterpret_cast<const WaitingFacts*>(lp)));
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_QUERYENDSESSION:
      return busy() ? FALSE : TRUE;
    case WM_DESTROY:
      for (auto& t : tooltips_) t->hide();
      if (running_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      gui::remove_dialog_window(root_);
      SetWindowLongPtrW(root_, GWLP_USERDATA, 0);
      {
        HWND old = root_;
        root_ = nullptr;
        return DefWindowProcW(old, msg, wp, lp);
      }
  }
  return DefWindowProcW(root_, msg, wp, lp);
}

}  // namespace zw
