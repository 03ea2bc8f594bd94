// The window's actions that change RustDesk, and the text windows. The
// operations run on a worker thread so the window stays responsive (a switch
// can take a minute); the window thread keeps every control to itself.
#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "check/server_check.h"
#include "common/errors.h"
#include "config/backup_sets.h"
#include "config/switching.h"
#include "config/undo.h"
#include "gui/ids.h"
#include "gui/switcher_app.h"
#include "gui/text_window.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Controls and menu items that start something that touches the machine.
constexpr int ACTION_CONTROLS[] = {ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC, ids::SAVE,
                                   ids::RESTART, ids::STATUS_BUTTON, ids::LANGUAGE_CHOICE};
constexpr int ACTION_MENU_ITEMS[] = {ids::MENU_RELOAD, ids::MENU_CHECK, ids::MENU_RESTART,
                                     ids::MENU_UNDO};

// A server check that failed, from the worker thread: its lines.
struct CheckFailed {
  std::string lines;
};

// The check's lines, or CheckFailed when a check failed.
std::string checked(Machine& m, const Profile& profile, const std::string& language) {
  const CheckReport report = ::zw::check_servers(m, profile, language);
  if (!report.passed()) throw CheckFailed{report.text()};
  return report.text();
}

}  // namespace

void SwitcherApp::activate_custom() {
  if (busy_) return;
  const Profile profile = current_profile();
  if (!has_rendezvous(profile)) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME, tr(Msg::missing_server, lang_));
    return;
  }
  try {
    settings_ = Settings{lang_, profile, machine_.env.app_name()};
    save_settings(machine_, settings_);
  } catch (const std::exception& e) {
    show_error(e.what());
    return;
  }
  Machine& m = machine_;
  const std::string language = lang_;
  pending_custom_ = profile;
  start_operation(true, [&m, profile, language] {
    const std::string lines = checked(m, profile, language);
    SwitchResult result = switch_to_custom(m, profile, true, language);
    result.text = lines + "\n" + result.text;
    return result;
  });
}

void SwitcherApp::switch_to_custom_unchecked(const Profile& profile) {
  Machine& m = machine_;
  const std::string language = lang_;
  start_operation(true, [&m, profile, language] { return switch_to_custom(m, profile, true, language); });
}

void SwitcherApp::check_servers() {
  if (busy_) return;
  const Profile profile = current_profile();
  if (!has_rendezvous(profile)) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME, tr(Msg::missing_server, lang_));
    return;
  }
  Machine& m = machine_;
  const std::string language = lang_;
  start_operation(false, [&m, profile, language] {
    SwitchResult result;
    result.text = checked(m, profile, language);
    return result;
  });
}

void SwitcherApp::activate_public() {
  if (busy_) return;
  Machine& m = machine_;
  const std::string language = lang_;
  start_operation(true, [&m, language] { return switch_to_public(m, true, language); });
}

void SwitcherApp::restart_only() {
  if (busy_) return;
  Machine& m = machine_;
  const std::string language = lang_;
  start_operation(false, [&m, language] {
    SwitchResult result;
    result.text = restart_rustdesk(m, language);
    return result;
  });
}

void SwitcherApp::undo_last() {
  if (busy_) return;
  const auto set = last_backup_set(machine_);
  if (!set) {
    boxes_.show(root_, gui::BoxKind::information, APP_NAME, tr(Msg::no_backup_set, lang_));
    return;
  }
  std::string question = tr(Msg::undo_confirm, lang_);
  question.replace(question.find("{time}"), 6, set->time + " (" + action_name(set->action, lang_) + ")");
  question += "\n\n" + tr(Msg::undo_confirm_note, lang_);
  if (boxes_.show(root_, gui::BoxKind::question, APP_NAME, question) != IDYES) return;
  Machine& m = machine_;
  const std::string language = lang_;
  start_operation(true, [&m, language] { return undo_last_switch(m, true, language); });
}

void SwitcherApp::start_operation(bool refresh, std::function<SwitchResult()> work) {
  refresh_after_ = refresh;
  set_busy(true);
  HWND target = root_;
  try {
    worker_ = std::thread([this, target, work = std::move(work)] {
      Outcome outcome;
      try {
        SwitchResult result = work();
        outcome.text = std::move(result.text);
        outcome.incomplete = result.outcome == ::zw::Outcome::Partial;
      } catch (const CheckFailed& e) {
        outcome.text = e.lines;
        outcome.check_failed = true;
      } catch (const OperationError& e) {
        outcome = {false, e.what(), e.notes(), true};
      } catch (const std::exception& e) {
        outcome = {false, e.what(), "", false};
      } catch (...) {
        outcome = {false, "unknown failure", "", false};
      }
      outcome_ = std::move(outcome);  // read by the window thread after join()
      PostMessageW(target, WM_OPERATION_DONE, 0, 0);
    });
  } catch (const std::exception& e) {
    pending_custom_.reset();
    set_busy(false);
    show_error(e.what());
  }
}

void SwitcherApp::finish_operation() {
  if (!worker_.joinable()) return;
  worker_.join();
  const Outcome outcome = std::move(outcome_);
  const std::optional<Profile> unchecked = std::exchange(pending_custom_, std::nullopt);
  last_result_ = !outcome.ok || outcome.check_failed ? LastResult::failed
                 : outcome.incomplete                ? LastResult::partial
                                                     : LastResult::done;
  set_busy(false);
  if (outcome.check_failed) {
    // Nothing was changed. The lines say which server failed; switching
    // anyway is the user's call, and No is the default.
    append_log(outcome.text);
    if (unchecked && !close_when_done_ &&
        boxes_.show(root_, gui::BoxKind::question, APP_NAME, tr(Msg::check_ask_anyway, lang_)) == IDYES && root_ &&
        !busy_) {
      switch_to_custom_unchecked(*unchecked);
      return;
    }
  } else if (outcome.ok) {
    append_log(outcome.text);
    if (refresh_after_) guarded([this] { reload_status(); });
    // Some file kept its old servers: the mode above now shows what RustDesk
    // really has, and the warning (the result's last line) says why.
    if (outcome.incomplete) {
      std::string_view text = outcome.text;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
      const size_t line = text.find_last_of('\n');
      boxes_.show(root_, gui::BoxKind::warning, APP_NAME,
                  std::string(line == std::string_view::npos ? text : text.substr(line + 1)));
    }
  } else if (outcome.partial) {
    // It failed after it had begun to change things (files switched,
    // RustDesk started again): the entry tells what was done before the
    // error, and the mode and status are read again.
    boxes_.show(root_, gui::BoxKind::error, APP_NAME, outcome.text);
    append_log((outcome.notes.empty() ? "" : outcome.notes + "\n") + "Error: " + outcome.text);
    guarded([this] { reload_status(); });
  } else {
    show_error(outcome.text);
  }
  if (close_when_done_ && root_) DestroyWindow(root_);
}

void SwitcherApp::set_busy(bool on) {
  busy_ = on;
  HWND focus = GetFocus();
  for (int id : ACTION_CONTROLS) {
    HWND c = item(id);
    if (on && c == focus) SetFocus(item(ids::LOG));  // a disabled control can't keep the keyboard
    EnableWindow(c, on ? FALSE : TRUE);
  }
  HMENU actions_menu = GetSubMenu(GetMenu(root_), 0);
  for (int id : ACTION_MENU_ITEMS)
    EnableMenuItem(actions_menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
  DrawMenuBar(root_);
  HWND bar = item(ids::BUSY_BAR);
  SendMessageW(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, 30);
  ShowWindow(bar, on ? SW_SHOWNA : SW_HIDE);
  ShowWindow(item(ids::BUSY_TEXT), on ? SW_SHOWNA : SW_HIDE);
  show_last_result();
  layout();
}

void SwitcherApp::show_text_window(const std::string& title, const std::string& body, bool fit_to_text) {
  gui::open_text_window(root_, title, body, tr(Msg::open_website, lang_), tr(Msg::close, lang_), classic_,
                        fit_to_text);
}

}  // namespace zw
