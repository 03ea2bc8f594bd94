// The main window: construction, the window procedure, the language and the
// window's own state (entries, status, log).
#include "gui/switcher_app.h"

#include <commctrl.h>

#include <algorithm>
#include <ctime>

#include "common/errors.h"
#include "common/text.h"
#include "config/prefill.h"
#include "config/reading.h"
#include "gui/ids.h"
#include "gui/visual_styles.h"
#include "platform/wide_win.h"
#include "texts/texts.h"

namespace zw {
namespace {

const wchar_t* const MAIN_CLASS = L"ZielweicheMainWindow";
constexpr UINT WM_OPERATION_DONE = WM_APP + 1;

// Widget keys of the buttons, their IDs and the text entries of their hover help.
struct ButtonDef { const char* key; int id; Msg label; Msg tooltip; };
constexpr ButtonDef BUTTONS[] = {
    {"activate_custom", ids::ACTIVATE_CUSTOM, Msg::activate_custom, Msg::tooltip_custom},
    {"activate_public", ids::ACTIVATE_PUBLIC, Msg::activate_public, Msg::tooltip_public},
    {"save", ids::SAVE, Msg::save, Msg::tooltip_save},
    {"restart", ids::RESTART, Msg::restart, Msg::tooltip_restart},
    {"status_button", ids::STATUS_BUTTON, Msg::status, Msg::tooltip_status},
};

struct FieldDef { const char* key; int label_id; int entry_id; Msg label; };
constexpr FieldDef FIELDS[] = {
    {"rendezvous", ids::RENDEZVOUS_LABEL, ids::RENDEZVOUS, Msg::rendezvous},
    {"relay", ids::RELAY_LABEL, ids::RELAY, Msg::relay},
    {"api", ids::API_LABEL, ids::API, Msg::api},
    {"key", ids::KEY_LABEL, ids::KEY, Msg::key},
};

void register_main_class(WNDPROC proc) {
  gui::register_window_class(MAIN_CLASS, proc, COLOR_BTNFACE, true);
}

}  // namespace

SwitcherApp::SwitcherApp(Machine& machine, gui::MessageBoxes& boxes) : machine_(machine), boxes_(boxes) {
  settings = load_settings(machine_);
  lang = normalize_language(settings.language);
  register_main_class(window_proc);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  root = CreateWindowExW(0, MAIN_CLASS, widen(tr(Msg::window_title, lang)).c_str(),
                         WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900, 700,
                         nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!root) throw Error("The window could not be created: " + system_message(GetLastError()));
  try {
    dpi_ = gui::window_dpi(root);
    style_ = _apply_windows_style();
    mode.clear();
    status.clear();
    language_choice = tr(Msg::language_name, lang);
    prefill_ = profile_from_current_or_settings(machine_, settings);
    _build_menu();
    _build_ui();
    apply_language();
    reload_status();

    // 900 x 700 (at least 780 x 600) is the room for the content; the frame
    // and the menu bar come on top. It must still fit the screen.
    RECT r{0, 0, gui::scale(900, dpi_), gui::scale(700, dpi_)};
    AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi_);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(root, MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& work = mi.rcWork;
    const int w = std::min<int>(r.right - r.left, work.right - work.left);
    const int h = std::min<int>(r.bottom - r.top, work.bottom - work.top);
    SetWindowPos(root, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    DestroyWindow(root);
    throw;
  }
}

SwitcherApp::~SwitcherApp() {
  if (worker_.joinable()) worker_.join();
  tooltips_.clear();
  if (root) DestroyWindow(root);
}

void SwitcherApp::show() {
  ShowWindow(root, SW_SHOW);
  UpdateWindow(root);
}

int SwitcherApp::run() {
  show();
  running_ = true;
  MSG msg;
  while (root && GetMessageW(&msg, nullptr, 0, 0) > 0) gui::process_message(msg);
  running_ = false;
  return 0;
}

std::string SwitcherApp::_apply_windows_style() {
  // "xpnative" and "vista" both stand for the visual styles of common
  // controls 6; "classic" is the unthemed look, taken when styles are off.
  if (gui::app_themed()) return "xpnative";
  return "classic";
}

void SwitcherApp::_build_menu() {
  menu = CreateMenu();
  actions_menu = CreatePopupMenu();
  help_menu = CreatePopupMenu();
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_RELOAD, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_RESTART, L"-");
  AppendMenuW(actions_menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_QUIT, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_HELP, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_INFO, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_WEBSITE, L"-");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(actions_menu), L"-");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help_menu), L"-");
  SetMenu(root, menu);
}

HWND SwitcherApp::add_control(const wchar_t* cls, DWORD style, DWORD ex_style, int id, const std::string& key) {
  HWND hwnd = CreateWindowExW(ex_style, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, root,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) throw Error("The window could not be created: " + system_message(GetLastError()));
  if (style_ == "classic") gui::use_classic_look(hwnd);
  if (!key.empty()) widgets[key] = hwnd;
  return hwnd;
}

void SwitcherApp::_field(HWND, int row, const std::string& name, HWND& variable) {
  const FieldDef& def = FIELDS[row];
  HWND caption = add_control(L"STATIC", SS_LEFT, 0, def.label_id, name + "_label");
  // The entry's text is the user's, not the language's: no widget key.
  variable = add_control(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, def.entry_id);
  gui::install_edit_keys(variable);
  gui::set_text(variable, prefill_.*PROFILE_FIELDS[row].member);
  field_rows_.push_back({caption, variable});
}

void SwitcherApp::_build_ui() {
  // Created top to bottom: creation order is the tab order.
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::TITLE, "title");
  add_control(L"STATIC", SS_LEFT, 0, ids::LANGUAGE_LABEL, "language_label");
  HWND combo = add_control(WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, ids::LANGUAGE_CHOICE,
                           "language_choice");
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(tr(Msg::language_name, "de")).c_str()));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(tr(Msg::language_name, "en")).c_str()));
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::SUBTITLE, "subtitle");
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::ACTIVE_MODE_LABEL, "active_mode_label");
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::MODE, "mode");
  add_control(L"BUTTON", BS_GROUPBOX, 0, ids::CUSTOM_GROUP, "custom_group");
  _field(root, 0, "rendezvous", rendezvous);
  _field(root, 1, "relay", relay);
  _field(root, 2, "api", api);
  _field(root, 3, "key", key);
  for (const ButtonDef& b : BUTTONS) {
    HWND button = add_control(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, b.id, b.key);
    const Msg entry = b.tooltip;
    tooltips_.push_back(std::make_unique<Tooltip>(button, [this, entry] { return tr(entry, lang); }));
  }
  add_control(L"STATIC", SS_ETCHEDFRAME, 0, ids::STATUS_FRAME);
  // The status is an edit so that its paths can be selected and copied.
  HWND status_box = add_control(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, ids::STATUS, "status");
  gui::install_edit_keys(status_box);
  add_control(L"STATIC", SS_LEFT, 0, ids::LOG_LABEL, "log_label");
  HWND busy_text = add_control(L"STATIC", SS_RIGHT | SS_NOPREFIX, 0, ids::BUSY_TEXT);
  HWND busy_bar = add_control(PROGRESS_CLASSW, PBS_MARQUEE, 0, ids::BUSY_BAR);
  ShowWindow(busy_text, SW_HIDE);
  ShowWindow(busy_bar, SW_HIDE);
  log = add_control(L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                    WS_EX_CLIENTEDGE, ids::LOG);
  SendMessageW(log, EM_SETLIMITTEXT, 0, 0);
  gui::install_edit_keys(log);
  apply_dpi(dpi_);
}

void SwitcherApp::apply_language() {
  gui::set_text(root, tr(Msg::window_title, lang));
  language_choice = tr(Msg::language_name, lang);
  SendMessageW(widgets["language_choice"], CB_SETCURSEL, lang == "en" ? 1 : 0, 0);

  // Access keys: the menu bar's letters first (Alt+letter must still open
  // the menus), then the buttons, then the captions of the fields.
  std::set<char32_t> taken;
  auto set_menu_text = [](HMENU m, UINT item, bool by_position, const std::string& text) {
    const std::wstring w = widen(text);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<wchar_t*>(w.c_str());
    SetMenuItemInfoW(m, item, by_position, &mii);
  };
  set_menu_text(menu, 0, TRUE, gui::with_mnemonic(tr(Msg::actions_menu, lang), taken));
  set_menu_text(menu, 1, TRUE, gui::with_mnemonic(tr(Msg::help_menu, lang), taken));
  std::set<char32_t> actions_taken, help_taken;
  set_menu_text(actions_menu, ids::MENU_RELOAD, FALSE, gui::with_mnemonic(tr(Msg::reload, lang), actions_taken));
  set_menu_text(actions_menu, ids::MENU_RESTART, FALSE, gui::with_mnemonic(tr(Msg::restart, lang), actions_taken));
  set_menu_text(actions_menu, ids::MENU_QUIT, FALSE, gui::with_mnemonic(tr(Msg::quit, lang), actions_taken));
  set_menu_text(help_menu, ids::MENU_HELP, FALSE, gui::with_mnemonic(tr(Msg::open_help, lang), help_taken));
  set_menu_text(help_menu, ids::MENU_INFO, FALSE, gui::with_mnemonic(tr(Msg::open_info, lang), help_taken));
  set_menu_text(help_menu, ids::MENU_WEBSITE, FALSE, gui::with_mnemonic(tr(Msg::open_website, lang), help_taken));
  DrawMenuBar(root);

  for (const ButtonDef& b : BUTTONS)
    gui::set_text(widgets[b.key], gui::with_mnemonic(tr(b.label, lang), taken));
  gui::set_text(widgets["language_label"], gui::with_mnemonic(tr(Msg::language, lang), taken));
  for (const FieldDef& f : FIELDS)
    gui::set_text(widgets[std::string(f.key) + "_label"], gui::with_mnemonic(tr(f.label, lang), taken));
  gui::set_text(widgets["log_label"], gui::with_mnemonic(tr(Msg::log, lang), taken));

  gui::set_text(widgets["title"], tr(Msg::title, lang));
  gui::set_text(widgets["subtitle"], tr(Msg::subtitle, lang));
  gui::set_text(widgets["active_mode_label"], tr(Msg::active_mode, lang));
  gui::set_text(widgets["custom_group"], gui::escape_mnemonic(tr(Msg::custom_group, lang)));
  gui::set_text(GetDlgItem(root, ids::BUSY_TEXT), tr(Msg::busy, lang));
  // An open hover help would still speak the old language.
  for (auto& t : tooltips_) t->hide();
  _layout();
}

void SwitcherApp::on_language_changed() {
  if (busy_) return;
  const LRESULT sel = SendMessageW(widgets["language_choice"], CB_GETCURSEL, 0, 0);
  std::string shown;
  if (sel >= 0) {
    const LRESULT n = SendMessageW(widgets["language_choice"], CB_GETLBTEXTLEN, sel, 0);
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(widgets["language_choice"], CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(w.data()));
    w.resize(static_cast<size_t>(n));
    shown = narrow(w);
  }
  lang = shown == "English" ? "en" : "de";
  settings.language = lang;
  apply_language();
  // A failed save is shown, but the window still turns to the new language.
  guarded([this] { save_entries(true); });
  guarded([this] { reload_status(); });
}

Profile SwitcherApp::current_profile() {
  return Profile{gui::get_text(rendezvous), gui::get_text(relay), gui::get_text(api),
                 gui::get_text(key)}
      .trimmed();
}

void SwitcherApp::save_entries(bool silent) {
  settings = Settings{lang, current_profile()};
  save_settings(machine_, settings);
  if (!silent) append_log(tr(Msg::settings_saved, lang));
}

void SwitcherApp::append_log(const std::string& text) {
  const std::tm t = machine_.clock.local_time();
  char stamp[16];
  std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &t);
  const std::wstring entry = widen(gui::lf_to_crlf("[" + std::string(stamp) + "] " + text + "\n\n"));
  const int end = GetWindowTextLengthW(log);
  SendMessageW(log, EM_SETSEL, end, end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(entry.c_str()));
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
  SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
}

void SwitcherApp::reload_status() {
  mode = mode_label(detect_effective_mode(machine_), lang);
  status = status_text(machine_, lang);
  gui::set_text(widgets["mode"], mode);
  gui::set_text(widgets["status"], gui::lf_to_crlf(status));
  _layout();
}

Tooltip* SwitcherApp::tooltip_for(HWND widget) {
  for (auto& t : tooltips_)
    if (t->widget() == widget) return t.get();
  return nullptr;
}

void SwitcherApp::show_error(const std::string& message) {
  boxes_.show(root, gui::BoxKind::error, APP_NAME, message);
  append_log("Error: " + message);
}

void SwitcherApp::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    show_error(e.what());
  }
}

void SwitcherApp::on_command(int id, int code) {
  switch (id) {
    case ids::LANGUAGE_CHOICE:
      if (code == CBN_SELCHANGE) on_language_changed();
      return;
    case ids::ACTIVATE_CUSTOM: guarded([this] { activate_custom(); }); return;
    case ids::ACTIVATE_PUBLIC: guarded([this] { activate_public(); }); return;
    case ids::RESTART:
    case ids::MENU_RESTART: guarded([this] { restart_only(); }); return;
    case ids::SAVE:
      if (!busy_) guarded([this] { save_entries(); });
      return;
    case ids::STATUS_BUTTON:
    case ids::MENU_RELOAD:
      if (!busy_) guarded([this] { reload_status(); });
      return;
    case ids::MENU_QUIT: on_close(); return;
    case ids::MENU_HELP: show_help(); return;
    case ids::MENU_INFO: show_info(); return;
    case ids::MENU_WEBSITE: gui::open_url(root, APP_URL); return;
    default: return;  // IDOK from Enter in a field, IDCANCEL from Esc: nothing
  }
}

void SwitcherApp::on_close() {
  if (!busy_) {
    DestroyWindow(root);
    return;
  }
  if (close_when_done_) return;
  if (boxes_.show(root, gui::BoxKind::question, APP_NAME, tr(Msg::close_while_busy, lang)) == IDYES)
    close_when_done_ = true;
}

LRESULT CALLBACK SwitcherApp::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<SwitcherApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<SwitcherApp*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->root = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    gui::add_dialog_window(hwnd);
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->handle(msg, wp, lp);
}

LRESULT SwitcherApp::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      on_command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_SIZE:
      _layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // The button row's need is measured in pixels at the current DPI.
      const int dpi = static_cast<int>(gui::window_dpi(root));
      const int needed_at_96 = (min_client_width_ * 96 + dpi - 1) / dpi;  // rounded up
      gui::set_min_track_size(root, lp, std::max(780, needed_at_96), 600, true);
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      apply_dpi(HIWORD(wp));
      SetWindowPos(root, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      _layout();
      return 0;
    }
    case WM_ACTIVATE:
      // Keep the keyboard where the user left it; the first time, in the
      // rendezvous entry.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(root, focus)) last_focus_ = focus;
      } else {
        SetFocus(last_focus_ && IsWindow(last_focus_) && IsWindowEnabled(last_focus_) ? last_focus_ : rendezvous);
      }
      return 0;
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // The user may have changed the message font or the look.
      apply_dpi(dpi_);
      break;
    case WM_CTLCOLORSTATIC:
      // The log is read-only but reads best on the window colour.
      if (reinterpret_cast<HWND>(lp) == log) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_OPERATION_DONE:
      finish_operation();
      return 0;
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_QUERYENDSESSION:
      return busy_ ? FALSE : TRUE;
    case WM_DESTROY:
      for (auto& t : tooltips_) t->hide();
      if (running_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      gui::remove_dialog_window(root);
      SetWindowLongPtrW(root, GWLP_USERDATA, 0);
      {
        HWND old = root;
        root = nullptr;
        return DefWindowProcW(old, msg, wp, lp);
      }
  }
  return DefWindowProcW(root, msg, wp, lp);
}

}  // namespace zw
