// The main window: building it, and its texts in the chosen language.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <set>

#include "common/errors.h"
#include "common/text.h"
#include "gui/control_text.h"
#include "gui/dpi.h"
#include "gui/edit_controls.h"
#include "gui/ids.h"
#include "gui/mnemonics.h"
#include "gui/shell.h"
#include "gui/switcher_app.h"
#include "gui/top_level.h"
#include "gui/visual_styles.h"
#include "gui/window_class.h"
#include "ops/client.h"
#include "ops/entries.h"
#include "platform/wide_win.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Building runs in a fixed order: the client is settled, the root window created, then the menu,
// the controls, their texts and the status follow, and the final size comes last. Menu items and
// controls start with placeholder or empty texts and are found again by identifier or position, so
// apply_language() serves both the first build and a later change of language. Controls are
// created without a place or size; layout() gives them both once fonts and texts are known.
const wchar_t* const MAIN_CLASS = L"ZielweicheMainWindow";

// The buttons with the text entries of their labels and hover help.
struct ButtonDef { int id; Msg label; Msg tooltip; };
// The order counts: build_ui() creates the buttons in it, which makes it their tab order, and
// apply_language() hands out their access keys in it.
constexpr ButtonDef BUTTONS[] = {
    {ids::ACTIVATE_CUSTOM, Msg::activate_custom, Msg::tooltip_custom},
    {ids::CHECK_SERVERS, Msg::check_servers, Msg::tooltip_check},
    {ids::ACTIVATE_PUBLIC, Msg::activate_public, Msg::tooltip_public},
    {ids::SAVE, Msg::save, Msg::tooltip_save},
    {ids::RESTART, Msg::restart, Msg::tooltip_restart},
    {ids::STATUS_BUTTON, Msg::status, Msg::tooltip_status},
};

// The captions of the server entries, in the order of ids::FIELD_ROWS.
constexpr Msg FIELD_LABELS[] = {Msg::rendezvous, Msg::relay, Msg::api, Msg::key};
// All three tables are indexed by the same row, so a field added to just one of them stops the
// build instead of pairing a caption with the wrong entry.
static_assert(std::size(FIELD_LABELS) == std::size(ids::FIELD_ROWS));
static_assert(std::size(PROFILE_FIELDS) == std::size(ids::FIELD_ROWS));

// `item` is a position when by_position is true, otherwise a command identifier. MIIM_STRING alone
// changes the text and leaves the identifier and submenu as they are. The structure wants a
// non-const pointer, though setting only reads from it.
void set_menu_text(HMENU menu, UINT item, bool by_position, const std::string& text) {
  const std::wstring w = widen(text);
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = const_cast<wchar_t*>(w.c_str());
  SetMenuItemInfoW(menu, item, by_position, &mii);
}

}  // namespace

SwitcherApp::SwitcherApp(Machine& machine, gui::MessageBoxes& boxes, const Settings& settings)
    : machine_(machine), boxes_(boxes) {
  settings_ = settings;
  lang_ = settings_.language;
  // The client the window means from the start; Actions -> RustDesk client
  // can change it.
  // A saved name (anybody signed in could have written it) counts only for
  // a client that is installed here; otherwise RustDesk is meant.
  const std::string refused_app = use_saved_client(machine_, settings_);
  gui::register_window_class(MAIN_CLASS, window_proc, COLOR_BTNFACE, true);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  // The keys the menu shows beside its items; the window gets them before
  // the dialog manager, so they work from every control.
  ACCEL keys[] = {{FVIRTKEY, VK_F5, static_cast<WORD>(ids::MENU_RELOAD)},
                  {FVIRTKEY, VK_F1, static_cast<WORD>(ids::MENU_HELP)}};
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  open_in_shell_ = [this](const std::string& path) { gui::open_path(root_, path); };

  root_ = CreateWindowExW(0, MAIN_CLASS, widen(tr(Msg::window_title, lang_)).c_str(),
                          WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900, 700,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!root_) throw Error(worded_with_system(Msg::window_not_created, GetLastError()));
  try {
    dpi_ = gui::window_dpi(root_);
    classic_ = !gui::app_themed();
    build_menu();
    build_ui(starting_entries(machine_, settings_));
    apply_language();
    reload_status();
    if (!refused_app.empty()) append_log(tr(Msg::saved_app_not_client, lang_) + ": " + shown(refused_app));

    // 900 x 700 (at least 780 x 600) is the room for the content; the frame
    // and the menu bar come on top. It must still fit the screen.
    RECT r{0, 0, gui::scale(900, dpi_), gui::scale(700, dpi_)};
    AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi_);
    const RECT work = gui::work_area(root_, MONITOR_DEFAULTTOPRIMARY);
    const int w = std::min<int>(r.right - r.left, work.right - work.left);
    const int h = std::min<int>(r.bottom - r.top, work.bottom - work.top);
    SetWindowPos(root_, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    DestroyWindow(root_);
    throw;
  }
}

// The "-" texts are placeholders for apply_language(), which relies on Actions being at position 0
// of the bar and Help at position 1.
void SwitcherApp::build_menu() {
  HMENU menu = CreateMenu();
  HMENU actions_menu = CreatePopupMenu();
  HMENU help_menu = CreatePopupMenu();
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_RELOAD, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_CHECK, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_RESTART, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_UNDO, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_BACKUP_SETS, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_BACKUPS, L"-");
  AppendMenuW(actions_menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_PASTE_CONFIG, L"-");
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_COPY_CONFIG, L"-");
  AppendMenuW(actions_menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_CLIENT, L"-");
  AppendMenuW(actions_menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(actions_menu, MF_STRING, ids::MENU_QUIT, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_HELP, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_INFO, L"-");
  AppendMenuW(help_menu, MF_STRING, ids::MENU_WEBSITE, L"-");
  // With MF_POPUP the identifier parameter carries the submenu's handle, which is why the titles
  // in the bar are later set by position.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(actions_menu), L"-");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help_menu), L"-");
  // From here on the menu belongs to the window and is destroyed with it.
  SetMenu(root_, menu);
}

HWND SwitcherApp::add_control(const wchar_t* cls, DWORD style, DWORD ex_style, int id) {
  // For a child window the menu parameter is its identifier, the one item() looks up.
  HWND hwnd = CreateWindowExW(ex_style, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, root_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // Caught in the constructor, which takes the half-built window down.
  if (!hwnd) throw Error(worded_with_system(Msg::window_not_created, GetLastError()));
  if (classic_) gui::use_classic_look(hwnd);
  return hwnd;
}

void SwitcherApp::build_ui(const Profile& prefill) {
  // Created top to bottom: creation order is the tab order.
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::TITLE);
  add_control(L"STATIC", SS_LEFT, 0, ids::LANGUAGE_LABEL);
  HWND combo = add_control(WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, ids::LANGUAGE_CHOICE);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(tr(Msg::language_name, Language::German)).c_str()));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(tr(Msg::language_name, Language::English)).c_str()));
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::SUBTITLE);
  add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::ACTIVE_MODE_LABEL);
  add_control(L"STATIC", SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, ids::MODE);
  add_control(L"STATIC", SS_RIGHT | SS_NOPREFIX, 0, ids::CLIENT_IN_USE);
  add_control(L"BUTTON", BS_GROUPBOX, 0, ids::CUSTOM_GROUP);
  for (size_t row = 0; row < std::size(ids::FIELD_ROWS); ++row) {
    add_control(L"STATIC", SS_LEFT, 0, ids::FIELD_ROWS[row].label);
    HWND entry = add_control(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ids::FIELD_ROWS[row].entry);
    gui::install_edit_keys(entry);
    gui::set_text(entry, prefill.*PROFILE_FIELDS[row].member);
  }
  // Shown by update_entries_note() when it applies.
  ShowWindow(add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::ENTRIES_NOTE), SW_HIDE);
  for (const ButtonDef& b : BUTTONS) {
    HWND button = add_control(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, b.id);
    const Msg entry = b.tooltip;
    tooltips_.push_back(std::make_unique<Tooltip>(button, [this, entry] { return tr(entry, lang_); }));
  }
  HWND put_back = add_control(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, 0, ids::PUT_BACK_CHOICE);
  SendMessageW(put_back, BM_SETCHECK, settings_.put_back_unless_online ? BST_CHECKED : BST_UNCHECKED, 0);
  // Shown only while a switch waits for RustDesk to come online.
  for (int id : {ids::KEEP_ANYWAY, ids::PUT_BACK_NOW})
    ShowWindow(add_control(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, id), SW_HIDE);
  add_control(L"STATIC", SS_ETCHEDFRAME, 0, ids::STATUS_FRAME);
  // The status is an edit so that its paths can be selected and copied.
  HWND status_box = add_control(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, ids::STATUS);
  gui::install_edit_keys(status_box);
  add_control(L"STATIC", SS_LEFT, 0, ids::LOG_LABEL);
  // Hidden until the first action has ended.
  ShowWindow(add_control(L"STATIC", SS_ICON | SS_REALSIZECONTROL | SS_CENTERIMAGE, 0, ids::RESULT_ICON), SW_HIDE);
  ShowWindow(add_control(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::RESULT_TEXT), SW_HIDE);
  HWND busy_text = add_control(L"STATIC", SS_RIGHT | SS_NOPREFIX, 0, ids::BUSY_TEXT);
  HWND busy_bar = add_control(PROGRESS_CLASSW, PBS_MARQUEE, 0, ids::BUSY_BAR);
  ShowWindow(busy_text, SW_HIDE);
  ShowWindow(busy_bar, SW_HIDE);
  HWND log = add_control(L"EDIT",
                         WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                         WS_EX_CLIENTEDGE, ids::LOG);
  SendMessageW(log, EM_SETLIMITTEXT, 0, 0);
  gui::install_edit_keys(log);
  gui::wrap_at_path_separators(log);
  gui::wrap_at_path_separators(status_box);
  apply_dpi(dpi_);
}

void SwitcherApp::apply_language() {
  gui::set_text(root_, tr(Msg::window_title, lang_));
  SendMessageW(item(ids::LANGUAGE_CHOICE), CB_SETCURSEL, lang_ == Language::English ? 1 : 0, 0);

  // Access keys: the menu bar's letters first (Alt+letter must still open
  // the menus), then the buttons, then the captions of the fields.
  std::set<char32_t> taken;
  HMENU menu = GetMenu(root_);
  HMENU actions_menu = GetSubMenu(menu, 0), help_menu = GetSubMenu(menu, 1);
  set_menu_text(menu, 0, TRUE, gui::with_mnemonic(tr(Msg::actions_menu, lang_), taken));
  set_menu_text(menu, 1, TRUE, gui::with_mnemonic(tr(Msg::help_menu, lang_), taken));
  std::set<char32_t> actions_taken, help_taken;
  set_menu_text(actions_menu, ids::MENU_RELOAD, FALSE,
                gui::with_mnemonic(tr(Msg::status, lang_), actions_taken) + "\tF5");
  set_menu_text(actions_menu, ids::MENU_CHECK, FALSE,
                gui::with_mnemonic(tr(Msg::check_servers, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_RESTART, FALSE, gui::with_mnemonic(tr(Msg::restart, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_UNDO, FALSE, gui::with_mnemonic(tr(Msg::undo_menu, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_BACKUP_SETS, FALSE,
                gui::with_mnemonic(tr(Msg::backups_menu, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_BACKUPS, FALSE,
                gui::with_mnemonic(tr(Msg::open_backups, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_PASTE_CONFIG, FALSE,
                gui::with_mnemonic(tr(Msg::paste_config, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_COPY_CONFIG, FALSE,
                gui::with_mnemonic(tr(Msg::copy_config, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_CLIENT, FALSE,
                gui::with_mnemonic(tr(Msg::client_menu, lang_), actions_taken));
  set_menu_text(actions_menu, ids::MENU_QUIT, FALSE, gui::with_mnemonic(tr(Msg::quit, lang_), actions_taken));
  set_menu_text(help_menu, ids::MENU_HELP, FALSE,
                gui::with_mnemonic(tr(Msg::open_help, lang_), help_taken) + "\tF1");
  set_menu_text(help_menu, ids::MENU_INFO, FALSE, gui::with_mnemonic(tr(Msg::open_info, lang_), help_taken));
  set_menu_text(help_menu, ids::MENU_WEBSITE, FALSE, gui::with_mnemonic(tr(Msg::open_website, lang_), help_taken));
  DrawMenuBar(root_);

  for (const ButtonDef& b : BUTTONS) gui::set_text(item(b.id), gui::with_mnemonic(tr(b.label, lang_), taken));
  gui::set_text(item(ids::PUT_BACK_CHOICE), gui::with_mnemonic(tr(Msg::put_back_choice, lang_), taken));
  gui::set_text(item(ids::KEEP_ANYWAY), gui::with_mnemonic(tr(Msg::keep_anyway, lang_), taken));
  gui::set_text(item(ids::PUT_BACK_NOW), gui::with_mnemonic(tr(Msg::put_back_now, lang_), taken));
  gui::set_text(item(ids::LANGUAGE_LABEL), gui::with_mnemonic(tr(Msg::language, lang_), taken));
  for (size_t row = 0; row < std::size(ids::FIELD_ROWS); ++row)
    gui::set_text(item(ids::FIELD_ROWS[row].label), gui::with_mnemonic(tr(FIELD_LABELS[row], lang_), taken));
  gui::set_text(item(ids::LOG_LABEL), gui::with_mnemonic(tr(Msg::log, lang_), taken));

  gui::set_text(item(ids::TITLE), tr(Msg::title, lang_));
  gui::set_text(item(ids::SUBTITLE), tr(Msg::subtitle, lang_));
  gui::set_text(item(ids::ACTIVE_MODE_LABEL), tr(Msg::active_mode, lang_));
  gui::set_text(item(ids::CLIENT_IN_USE), tr(Msg::app_name_label, lang_) + " " + shown(machine_.env.app_name()));
  gui::set_text(item(ids::CUSTOM_GROUP), gui::escape_mnemonic(tr(Msg::custom_group, lang_)));
  gui::set_text(item(ids::BUSY_TEXT), gui::step_text(step_, lang_, waiting_));
  gui::set_text(item(ids::ENTRIES_NOTE), tr(Msg::entries_not_active, lang_));
  show_last_result();
  // An open hover help would still speak the old language.
  for (auto& t : tooltips_) t->hide();
  layout();
}

}  // namespace zw
