// The main window's own state: language, entries, log, mode and status.
#include <windows.h>

#include <ctime>

#include "common/text.h"
#include "common/errors.h"
#include "ops/backups.h"
#include "ops/client.h"
#include "ops/entries.h"
#include "ops/machine_state.h"
#include "ops/status.h"
#include "gui/client_dialog.h"
#include "gui/clipboard.h"
#include "gui/control_text.h"
#include "gui/ids.h"
#include "gui/switcher_app.h"
#include "gui/top_level.h"
#include "platform/wide_win.h"
#include "texts/fill.h"
#include "texts/note.h"
#include "texts/status_text.h"
#include "texts/texts.h"

namespace zw {

void SwitcherApp::on_language_changed() {
  if (busy()) return;
  HWND combo = item(ids::LANGUAGE_CHOICE);
  // The list holds German first, then English (see build()).
  lang_ = SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1 ? Language::English : Language::German;
  settings_.language = lang_;
  apply_language();
  // A failed save is shown, but the window still turns to the new language.
  guarded([this] { save_entries(true); });
  guarded([this] { reload_status(); });
}

void SwitcherApp::open_client_choice() {
  // A running action reads the machine's names on its own thread; while the
  // dialog is open, the window (and so every action) waits for it.
  if (busy()) return;
  const gui::ClientDialogTexts texts{tr(Msg::client_title, lang_), tr(Msg::client_intro, lang_), tr(Msg::app_name_label, lang_),
                                     tr(Msg::tooltip_client, lang_), tr(Msg::client_use, lang_), tr(Msg::cancel, lang_)};
  gui::open_client_dialog(root_, texts, clients_to_choose(machine_), machine_.env.app_name(), classic_,
                          [this](const std::string& name) { return choose_client(name); });
}

std::string SwitcherApp::choose_client(const std::string& name) {
  const bool same = name == machine_.env.app_name();
  // What the window then stops and ends with administrator rights must be
  // a client installed here.
  if (const auto refused = use_client(machine_, name)) {
    if (refused->invalid_name) return tr(Msg::invalid_app_name, lang_) + "\n" + shown(name);
    return tr(Msg::app_not_installed, lang_) + ": " + shown(name) + "\n(" + tr(Msg::looked_for, lang_) + ": " +
           shown(refused->looked_for(lang_)) + ")";
  }
  if (same) return "";
  settings_.app = name;
  gui::set_text(item(ids::CLIENT_IN_USE), tr(Msg::app_name_label, lang_) + " " + shown(name));
  append_log(tr_filled(Msg::client_changed, lang_, {{"name", shown(name)}}));
  // The choice is kept like the language: at once, with the entries as they are.
  guarded([this] { save_entries(true); });
  reload_status();
  return "";
}

void SwitcherApp::on_put_back_choice() {
  if (busy()) return;
  settings_.put_back_unless_online = SendMessageW(item(ids::PUT_BACK_CHOICE), BM_GETCHECK, 0, 0) == BST_CHECKED;
  guarded([this] { save_entries(true); });
}

Profile SwitcherApp::current_profile() const {
  Profile p;
  for (size_t row = 0; row < std::size(ids::FIELD_ROWS); ++row)
    p.*PROFILE_FIELDS[row].member = gui::get_text(item(ids::FIELD_ROWS[row].entry));
  return p.trimmed();
}

void SwitcherApp::save_entries(bool silent) {
  settings_ = settings_to_save(machine_, settings_, lang_, current_profile());
  write_settings(machine_, settings_);
  if (!silent) append_log(tr(Msg::settings_saved, lang_));
}

void SwitcherApp::append_log(const std::string& text) {
  const std::tm t = machine_.clock.local_time();
  char stamp[16];
  std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &t);
  const std::wstring entry = widen(crlf_line_ends("[" + std::string(stamp) + "] " + text + "\n\n"));
  HWND log = item(ids::LOG);
  const int end = GetWindowTextLengthW(log);
  SendMessageW(log, EM_SETSEL, end, end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(entry.c_str()));
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
  SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
}

void SwitcherApp::reload_status() {
  // One reading of the files for both, so they can't disagree.
  status_ = status_report(machine_);
  const StatusReport& report = status_;
  mode_ = report.mode;
  std::string mode = mode_label(report.mode, lang_);
  if (!report.server_in_effect.empty()) mode += " (" + shown(report.server_in_effect) + ")";
  // The files alone look switched; without RustDesk nothing uses them yet.
  rustdesk_absent_ = report.shown.rustdesk_absent;
  if (rustdesk_absent_) mode += " – " + tr(Msg::badge_not_installed, lang_);
  gui::set_text(item(ids::MODE), mode);
  gui::set_text(item(ids::STATUS), crlf_line_ends(status_text(report.shown, lang_)));
  update_entries_note();
  layout();
}

void SwitcherApp::update_entries_note() {
  HWND note = item(ids::ENTRIES_NOTE);
  // While building, and while an operation has the machine, the note waits
  // for the next reading.
  if (!note || busy()) return;
  const Profile profile = current_profile();
  bool active = true;
  // Without an ID server there is nothing to activate (the button says so);
  // files that can't be read are the status panel's to report.
  if (has_rendezvous(profile)) active = entries_in_effect(status_, profile);
  if (entries_note_shown_ == !active) return;
  entries_note_shown_ = !active;
  // Its line is kept free (see layout_entries): nothing else moves.
  ShowWindow(note, active ? SW_HIDE : SW_SHOWNA);
}

Tooltip* SwitcherApp::tooltip_for(HWND widget) const {
  for (const auto& t : tooltips_)
    if (t->widget() == widget) return t.get();
  return nullptr;
}

// An error names files and what RustDesk's files, a server or the system
// said: one line, whatever they hold.
void SwitcherApp::show_error(const std::string& message) {
  const std::string text = shown(message);
  boxes_.show(root_, gui::BoxKind::error, APP_NAME, text);
  append_log("Error: " + text);
}

void SwitcherApp::paste_server_config() {
  if (busy()) return;
  const std::optional<std::string> text = gui::clipboard_text(root_);
  Profile profile;
  try {
    profile = import_server_string(text.value_or(""));
  } catch (const Error& e) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME,
                tr(Msg::config_not_usable, lang_) + ".\n\n" + shown(message_in(e, lang_)));
    return;
  }
  for (size_t row = 0; row < std::size(ids::FIELD_ROWS); ++row)
    gui::set_text(item(ids::FIELD_ROWS[row].entry), profile.*PROFILE_FIELDS[row].member);
  append_log(tr(Msg::config_pasted, lang_));
}

void SwitcherApp::copy_server_config() {
  const Profile profile = current_profile();
  if (!has_rendezvous(profile)) {
    boxes_.show(root_, gui::BoxKind::warning, APP_NAME, tr(Msg::missing_server, lang_));
    return;
  }
  gui::set_clipboard_text(root_, export_server_string(profile));
  append_log(tr(Msg::config_copied, lang_));
}

void SwitcherApp::open_backup_folder() {
  const std::string dir = backup_folder(machine_);
  // Backups are made before the first change; until then there is no folder
  // for Explorer to show.
  if (!machine_.fs.exists(dir)) {
    boxes_.show(root_, gui::BoxKind::information, APP_NAME, tr(Msg::no_backups, lang_));
    return;
  }
  open_in_shell_(dir);
}

void SwitcherApp::load_result_icon() {
  const LastResult result = last_result();
  const wchar_t* which = result == LastResult::partial  ? IDI_WARNING
                         : result == LastResult::failed ? IDI_ERROR
                                                        : IDI_INFORMATION;
  // The system's icon at the small icon size of this DPI, picked from its
  // images rather than the 32-pixel one squeezed (LoadIcon's). Not shared,
  // so it can be destroyed when the DPI or the result changes.
  const int cx = GetSystemMetricsForDpi(SM_CXSMICON, dpi_), cy = GetSystemMetricsForDpi(SM_CYSMICON, dpi_);
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, which, IMAGE_ICON, cx, cy, 0));
  SendMessageW(item(ids::RESULT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  if (result_icon_) DestroyIcon(result_icon_);
  result_icon_ = icon;
}

void SwitcherApp::show_last_result() {
  HWND icon = item(ids::RESULT_ICON), text = item(ids::RESULT_TEXT);
  if (!icon || !text) return;
  if (last_work_) {
    gui::set_text(text, last_work_->headline(lang_));
    load_result_icon();
  }
  // While an operation runs, the busy line speaks instead.
  const int show = last_work_ && !busy() ? SW_SHOWNA : SW_HIDE;
  ShowWindow(icon, show);
  ShowWindow(text, show);
}

LRESULT SwitcherApp::mode_badge_colours(HDC dc) const {
  HIGHCONTRASTW contrast{sizeof(contrast), 0, nullptr};
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON))
    return gui::window_coloured(reinterpret_cast<WPARAM>(dc));  // the user's contrast colours
  // Light backgrounds under black text: green for own servers, blue for
  // public ones, amber for a machine switched only in part or without
  // RustDesk. The words say the same, for whoever can't tell the colours
  // apart.
  const COLORREF back = rustdesk_absent_        ? RGB(0xFF, 0xE2, 0xB0)
                        : mode_ == Mode::Custom ? RGB(0xCF, 0xEE, 0xD4)
                        : mode_ == Mode::Public ? RGB(0xD6, 0xE6, 0xFA)
                                                : RGB(0xFF, 0xE2, 0xB0);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, back);
  SetDCBrushColor(dc, back);
  return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

void SwitcherApp::show_step(gui::WorkStep step) {
  step_ = step;
  gui::set_text(item(ids::BUSY_TEXT), gui::step_text(step, lang_, waiting_));
  layout();
}

void SwitcherApp::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    show_error(message_in(e, lang_));
  }
}

}  // namespace zw
