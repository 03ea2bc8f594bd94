// The main window's own state: prefill, language, saving, log, hover help,
// layout and keyboard.
#include <windows.h>
#include <uxtheme.h>

#include <algorithm>

#include "gui/edit_controls.h"
#include "gui/text_measure.h"
#include "gui/text_window.h"
#include "harness.h"
#include "config/reading.h"
#include "env/locations.h"
#include "platform/wide_win.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using MainWindow = WindowTest;

// Each entry covers another origin: the ID server stands only in the configuration, the relay in
// both places, the API server in neither, the key only in the configuration.
TEST_F(MainWindow, OpensInTheSavedLanguageWithEntriesFromSettingsAndTheUserConfiguration) {
  // Which value wins is the core's rule (tests/unit/prefill_test.cpp); here:
  // the entries show what it gives.
  save_settings_file(Language::English, "", "saved-relay.example.net");
  // The relay here differs from the saved one, so the test can tell which of the two was shown.
  tm.write(user_config_path(),
           "rendezvous_server = 'id.example.net:21116'\n"
           "[options]\n"
           "custom-relay-server = 'config-relay.example.net'\n"
           "key = 'KEY='\n");
  open();
  EXPECT_EQ(text(ids::RENDEZVOUS), "id.example.net:21116");
  EXPECT_EQ(text(ids::RELAY), "saved-relay.example.net");
  EXPECT_EQ(text(ids::API), "");
  EXPECT_EQ(text(ids::KEY), "KEY=");
  EXPECT_EQ(text(ids::LANGUAGE_CHOICE), "English");
  EXPECT_EQ(label(ids::ACTIVATE_CUSTOM), "Activate own servers");
  EXPECT_EQ(gui::get_text(app->root()), std::string(APP_NAME) + " " + APP_VERSION);
}

// Every language-dependent text of the window with its text entry.
struct Labelled { int id; Msg entry; };
// Only the rows listed here are checked. A new control with a translated text needs a row, or
// nothing notices when a language change passes it by.
constexpr Labelled LABELS[] = {
    {ids::TITLE, Msg::title}, {ids::SUBTITLE, Msg::subtitle}, {ids::LANGUAGE_LABEL, Msg::language},
    {ids::ACTIVE_MODE_LABEL, Msg::active_mode}, {ids::CUSTOM_GROUP, Msg::custom_group},
    {ids::RENDEZVOUS_LABEL, Msg::rendezvous}, {ids::RELAY_LABEL, Msg::relay}, {ids::API_LABEL, Msg::api},
    {ids::KEY_LABEL, Msg::key}, {ids::ACTIVATE_CUSTOM, Msg::activate_custom}, {ids::CHECK_SERVERS, Msg::check_servers},
    {ids::ACTIVATE_PUBLIC, Msg::activate_public},
    {ids::SAVE, Msg::save}, {ids::RESTART, Msg::restart}, {ids::STATUS_BUTTON, Msg::status}, {ids::LOG_LABEL, Msg::log},
};
// Reload, check and restart use the same text entries as their buttons in LABELS, so menu and
// button can't drift apart in wording.
constexpr Labelled MENU_ITEMS[] = {
    {ids::MENU_RELOAD, Msg::status}, {ids::MENU_CHECK, Msg::check_servers}, {ids::MENU_RESTART, Msg::restart},
    {ids::MENU_UNDO, Msg::undo_menu}, {ids::MENU_BACKUP_SETS, Msg::backups_menu}, {ids::MENU_BACKUPS, Msg::open_backups},
    {ids::MENU_PASTE_CONFIG, Msg::paste_config}, {ids::MENU_COPY_CONFIG, Msg::copy_config},
    {ids::MENU_CLIENT, Msg::client_menu},
    {ids::MENU_QUIT, Msg::quit},
    {ids::MENU_HELP, Msg::open_help}, {ids::MENU_INFO, Msg::open_info}, {ids::MENU_WEBSITE, Msg::open_website},
};
constexpr Labelled HOVER_HELP[] = {
    {ids::ACTIVATE_CUSTOM, Msg::tooltip_custom}, {ids::CHECK_SERVERS, Msg::tooltip_check},
    {ids::ACTIVATE_PUBLIC, Msg::tooltip_public},
    {ids::SAVE, Msg::tooltip_save}, {ids::RESTART, Msg::tooltip_restart}, {ids::STATUS_BUTTON, Msg::tooltip_status},
};

// Expects a machine with no own server configured, since the mode is compared with the public one.
// A failed ASSERT in here leaves only this function; the calling test goes on.
void expect_language(WindowTest& t, SwitcherApp& app, Language lang) {
  for (const Labelled& l : LABELS)
    EXPECT_EQ(gui::strip_mnemonic(gui::get_text(GetDlgItem(app.root(), l.id))), tr(l.entry, lang)) << static_cast<int>(l.entry);
  for (const Labelled& l : MENU_ITEMS) EXPECT_EQ(t.menu_label(l.id), tr(l.entry, lang));
  // The order must be that of the menu bar, because the loop below uses the index as the menu's
  // position.
  const Msg bar[] = {Msg::actions_menu, Msg::help_menu};
  for (UINT pos = 0; pos < 2; ++pos) {
    wchar_t buf[256];
    // The headings of the bar open submenus and have no command number to look them up by, hence
    // MF_BYPOSITION. On failure the length is 0 and the empty text fails the comparison.
    const int n = GetMenuStringW(GetMenu(app.root()), pos, buf, 256, MF_BYPOSITION);
    EXPECT_EQ(gui::strip_mnemonic(narrow(std::wstring_view(buf, static_cast<size_t>(n)))), tr(bar[pos], lang));
  }
  for (const Labelled& l : HOVER_HELP) {
    Tooltip* tip = app.tooltip_for(GetDlgItem(app.root(), l.id));
    ASSERT_NE(tip, nullptr) << static_cast<int>(l.entry);
    // Shown directly instead of by the pointer, so the check needs no mouse position. The popup is
    // hidden again before the next row is looked at.
    tip->show();
    ASSERT_NE(tip->popup(), nullptr) << static_cast<int>(l.entry);
    EXPECT_EQ(gui::get_text(tip->popup()), tr(l.entry, lang));
    tip->hide();
  }
  EXPECT_EQ(gui::get_text(app.root()), tr(Msg::window_title, lang));
  EXPECT_EQ(gui::get_text(GetDlgItem(app.root(), ids::LANGUAGE_CHOICE)), tr(Msg::language_name, lang));
  EXPECT_EQ(gui::get_text(GetDlgItem(app.root(), ids::MODE)), mode_label(Mode::Public, lang));
  // Only the beginning is compared: the first line names the mode, and what follows it is left to
  // other tests.
  EXPECT_EQ(t.text(ids::STATUS).rfind(tr(Msg::path_mode, lang) + ": " + mode_label(Mode::Public, lang) + "\n", 0), 0u);
}

TEST_F(MainWindow, LanguageSwitchRelabelsEverythingStoresEntriesAndRereadsStatus) {
  open();
  expect_language(*this, *app, Language::German);
  // The blanks around the name are there to be cut off: the settings below must hold
  // "id.example.net" without them.
  type(ids::RENDEZVOUS, "  id.example.net  ");
  type(ids::KEY, "K=");
  choose_language("English");
  EXPECT_EQ(app->language(), Language::English);
  expect_language(*this, *app, Language::English);
  // A change of language leaves no entry in the log, although it writes the settings.
  EXPECT_EQ(log(), "");
  // The whole file is compared, so the order of the fields, the layout and the values nobody typed
  // are fixed here too. A new setting means a change to this text and to the one in the test of
  // Save.
  EXPECT_EQ(tm.read(settings_path()),
            "{\n  \"language\": \"en\",\n  \"put_back_unless_online\": true,\n  \"rendezvous\": \"id.example.net\",\n  \"relay\": \"\",\n"
            "  \"api\": \"\",\n  \"key\": \"K=\",\n  \"app\": \"RustDesk\"\n}\n");
  // Turning back shows that the texts are set anew at each change, not just at the first one.
  choose_language("Deutsch");
  expect_language(*this, *app, Language::German);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindow, HoverHelpOpensOncePerWidgetAndNeverEmpty) {
  open();
  Tooltip* tip = app->tooltip_for(item(ids::SAVE));
  tip->show();
  HWND first = tip->popup();
  ASSERT_NE(first, nullptr);
  // Showing twice must give the same window; a second one would leave the first without anyone to
  // close it.
  tip->show();
  EXPECT_EQ(tip->popup(), first);
  RECT button, popup;
  GetWindowRect(item(ids::SAVE), &button);
  GetWindowRect(first, &popup);
  // The popup hangs from the button's lower left corner, 24 to the right and 8 below: for a button
  // with left 100 and bottom 50 it is at 124, 58.
  EXPECT_EQ(popup.left, button.left + 24);
  EXPECT_EQ(popup.top, button.bottom + 8);
  const LONG_PTR style = GetWindowLongPtrW(first, GWL_STYLE);
  EXPECT_EQ(style & (WS_DLGFRAME | WS_THICKFRAME), 0);  // no title bar, no frame
  EXPECT_EQ(style & WS_BORDER, WS_BORDER);              // a thin border
  tip->hide();
  EXPECT_EQ(tip->popup(), nullptr);
  // Hiding destroys the window. It isn't kept invisible for the next time, so a handle from before
  // hide() must not be used again.
  EXPECT_FALSE(IsWindow(first));

  // The pointer entering and leaving the button opens and closes it.
  SendMessageW(item(ids::SAVE), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  HWND shown = tip->popup();
  ASSERT_NE(shown, nullptr);
  // A second move inside the button must neither open another popup nor replace the one that is
  // open.
  SendMessageW(item(ids::SAVE), WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  EXPECT_EQ(tip->popup(), shown);
  SendMessageW(item(ids::SAVE), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(tip->popup(), nullptr);

  // The tooltip asks a function for its text when it is shown. An empty answer opens no window, so
  // no empty box appears.
  Tooltip empty(item(ids::LOG_LABEL), [] { return std::string(); });
  empty.show();
  EXPECT_EQ(empty.popup(), nullptr);
}

TEST_F(MainWindow, SaveLogsOneEntryPerClickAndWritesTheSettings) {
  save_settings_file(Language::English);
  open();
  type(ids::RENDEZVOUS, " 192.0.2.10:21116 ");
  type(ids::API, "https://api.example.net");
  click(ids::SAVE);
  // The test clock stands still until it is moved; moving it from second 3 to 4 gives the second
  // entry a time of its own.
  tm.clock.local.tm_sec = 4;
  click(ids::SAVE);
  // Each entry ends with a blank line, and the second click adds an entry instead of replacing the
  // first.
  EXPECT_EQ(log(), "[09:05:03] Entries were saved locally.\n\n[09:05:04] Entries were saved locally.\n\n");
  EXPECT_EQ(tm.read(settings_path()),
            "{\n  \"language\": \"en\",\n  \"put_back_unless_online\": true,\n  \"rendezvous\": \"192.0.2.10:21116\",\n  \"relay\": \"\",\n"
            "  \"api\": \"https://api.example.net\",\n  \"key\": \"\",\n  \"app\": \"RustDesk\"\n}\n");
  // The edit control holds CR LF.
  EXPECT_NE(gui::get_text(item(ids::LOG)).find("locally.\r\n\r\n["), std::string::npos);
}

TEST_F(MainWindow, SettingsThatCannotBeWrittenAreShownFromSaveAndLanguageChange) {
  save_settings_file(Language::German, "saved.example.net");
  // Kept to show at the end that neither failed attempt touched the file on disk.
  const std::string before = tm.read(settings_path());
  open();
  // Creating a new file and replacing the old one are both made to fail, so the settings can't get
  // to the disk by either step.
  tm.fs.fail("create_new", "Zielweiche", "disk full");
  tm.fs.fail("replace", "settings.json", "disk full");
  click(ids::SAVE);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
  EXPECT_EQ(boxes.shown[0].title, APP_NAME);
  EXPECT_NE(boxes.shown[0].text.find("disk full"), std::string::npos);
  // The log repeats the text of the box, so the error can still be read after the box is closed.
  EXPECT_EQ(log(), "[09:05:03] Error: " + boxes.shown[0].text + "\n\n");

  choose_language("English");
  // The language change reports its own failure: one more box, not silence because Save has
  // already shown one.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(label(ids::SAVE), "Save entries locally");  // the window still turned
  EXPECT_EQ(tm.read(settings_path()), before);
}

// The window's own texts fit their controls, at 96 DPI and at 150 %, in both
// languages, at the minimum size.
void expect_nothing_clipped(WindowTest& t, SwitcherApp& app) {
  // The texts that must fit whole into their controls. The put-back choice is checked separately
  // below because it may wrap.
  const int text_ids[] = {ids::TITLE, ids::LANGUAGE_LABEL, ids::ACTIVE_MODE_LABEL, ids::MODE, ids::CLIENT_IN_USE,
                          ids::RENDEZVOUS_LABEL, ids::RELAY_LABEL, ids::API_LABEL, ids::KEY_LABEL,
                          ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC, ids::SAVE,
                          ids::RESTART, ids::STATUS_BUTTON, ids::LOG_LABEL, ids::KEEP_ANYWAY, ids::PUT_BACK_NOW};
  RECT client;
  GetClientRect(app.root(), &client);
  for (int id : text_ids) {
    HWND w = GetDlgItem(app.root(), id);
    RECT r;
    GetWindowRect(w, &r);
    // GetWindowRect gives screen coordinates. Taken as two points, the rectangle is moved into the
    // client area, so that it can be compared with the client's edges.
    MapWindowPoints(nullptr, app.root(), reinterpret_cast<POINT*>(&r), 2);
    // The font is asked from the control itself, so the measured size follows a change of DPI.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    const SIZE need = gui::text_size(w, font, gui::get_text(w), id == ids::TITLE || id == ids::MODE);
    EXPECT_GE(r.right - r.left, need.cx) << t.label(id);
    EXPECT_GE(r.bottom - r.top, need.cy) << t.label(id);
    EXPECT_GE(r.left, 0) << t.label(id);
    EXPECT_LE(r.right, client.right) << t.label(id);
  }
  // The put-back choice may wrap, but shows all its words beside its box.
  {
    HWND choice = GetDlgItem(app.root(), ids::PUT_BACK_CHOICE);
    RECT r;
    GetWindowRect(choice, &r);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(choice, WM_GETFONT, 0, 0));
    // The box takes part of the control's width; only the rest is there for the words, and the
    // height needed depends on it.
    const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, GetDpiForWindow(app.root()));
    EXPECT_GE(r.bottom - r.top, gui::wrapped_height(choice, font, gui::get_text(choice), r.right - r.left - box))
        << t.label(ids::PUT_BACK_CHOICE);
    RECT keep;
    GetWindowRect(GetDlgItem(app.root(), ids::KEEP_ANYWAY), &keep);
    EXPECT_LT(r.right, keep.left) << "the choice and the answers to a wait don't overlap";
  }
  // The buttons stay in one row without overlapping.
  const int buttons[] = {ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC, ids::SAVE, ids::RESTART,
                         ids::STATUS_BUTTON};
  // Comparing neighbours is enough: if each button ends before the next one begins, no two of the
  // row can overlap.
  for (size_t i = 0; i + 1 < std::size(buttons); ++i) {
    RECT a, b;
    GetWindowRect(GetDlgItem(app.root(), buttons[i]), &a);
    GetWindowRect(GetDlgItem(app.root(), buttons[i + 1]), &b);
    EXPECT_LT(a.right, b.left);
    EXPECT_EQ(a.top, b.top);
  }
  RECT log;
  GetWindowRect(GetDlgItem(app.root(), ids::LOG), &log);
  MapWindowPoints(nullptr, app.root(), reinterpret_cast<POINT*>(&log), 2);
  // The log is what gives way when the window gets small, so a least height is asked for, and its
  // lower edge must still be in view.
  EXPECT_GT(log.bottom - log.top, 3 * 10);
  EXPECT_LE(log.bottom, client.bottom);
}

// Takes the size of the client area and sets the outer size that goes with it. TRUE adds one row
// of menu bar; if the bar wrapped, the client area would come out lower than asked.
void resize_client(HWND root, int w, int h, UINT dpi) {
  RECT r{0, 0, w, h};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(root, GWL_STYLE)), TRUE, 0, dpi);
  // The adjusted rectangle starts at negative coordinates, so the outer size is the difference of
  // its edges: from -8 to 788 is 796, not 788.
  SetWindowPos(root, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOMOVE);
}

TEST_F(MainWindow, NoTextIsClippedAtTheMinimumSizeInEitherLanguageOrAtHighDpi) {
  // With an own server the mode line also carries the server's name, which makes it longer than in
  // the public mode.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  tm.write(service_config_path(), "[options]\n");
  open();
  MINMAXINFO mmi{};
  SendMessageW(app->root(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // The limit is meant for the client area, 780 x 600 at 96 DPI, while WM_GETMINMAXINFO speaks of
  // the outer size; hence the conversion before comparing.
  RECT min_client{0, 0, 780, 600};
  AdjustWindowRectExForDpi(&min_client, static_cast<DWORD>(GetWindowLongPtrW(app->root(), GWL_STYLE)), TRUE, 0, 96);
  EXPECT_EQ(mmi.ptMinTrackSize.x, min_client.right - min_client.left);
  EXPECT_EQ(mmi.ptMinTrackSize.y, min_client.bottom - min_client.top);

  // The smallest size the window allows is the hardest case for the texts: at larger sizes there
  // is only more room.
  resize_client(app->root(), 780, 600, 96);
  expect_nothing_clipped(*this, *app);
  choose_language("English");
  expect_nothing_clipped(*this, *app);

  // Moving to a 150 % monitor: fonts and sizes grow with the DPI.
  const int title_before = gui::line_height(app->root(), reinterpret_cast<HFONT>(
                                                          SendMessageW(item(ids::TITLE), WM_GETFONT, 0, 0)));
  RECT suggested{0, 0, 0, 0};
  GetWindowRect(app->root(), &suggested);
  // Windows suggests a size along with WM_DPICHANGED. The test sends the message itself, so it
  // works out the rectangle: 144 / 96 is 3 / 2, and a width of 796 becomes 1194.
  suggested.right = suggested.left + (suggested.right - suggested.left) * 3 / 2;
  suggested.bottom = suggested.top + (suggested.bottom - suggested.top) * 3 / 2;
  SendMessageW(app->root(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  pump();
  const int title_after = gui::line_height(app->root(), reinterpret_cast<HFONT>(
                                                         SendMessageW(item(ids::TITLE), WM_GETFONT, 0, 0)));
  // A quarter more is asked for instead of the full half, since font heights are rounded: from 24
  // it must grow beyond 30, where exact growth would give 36.
  EXPECT_GT(title_after, title_before * 5 / 4);
  expect_nothing_clipped(*this, *app);
  // German is checked at 150 % as well, because its texts have other lengths than the English
  // ones.
  choose_language("Deutsch");
  expect_nothing_clipped(*this, *app);
}

// Pairs of visible children whose rectangles overlap; a frame around others
// (the entries' group, the status frame) may hold what lies wholly inside it.
std::vector<std::string> overlapping(HWND root) {
  // Collected first, compared afterwards, so each pair is looked at once. The rectangles are in
  // client coordinates of the root.
  std::vector<std::pair<int, RECT>> shown;
  // Walks the direct children only; windows inside a control aren't compared.
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
    // A hidden control or one without any area can't cover anything, so it is left out.
    if (IsWindowVisible(c) && !IsRectEmpty(&r)) shown.emplace_back(GetDlgCtrlID(c), r);
  }
  const auto frame = [](int id) { return id == ids::CUSTOM_GROUP || id == ids::STATUS_FRAME; };
  std::vector<std::string> found;
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const auto& [a, ra] = shown[i];
      const auto& [b, rb] = shown[j];
      RECT both;
      // Rectangles that only touch don't intersect: one that ends at x = 100 and one that starts
      // there are no find.
      if (!IntersectRect(&both, &ra, &rb)) continue;
      // The exception holds only while the shared area is the whole of the other control. One that
      // sticks out of the frame by a single pixel is reported.
      if ((frame(a) && EqualRect(&both, &rb)) || (frame(b) && EqualRect(&both, &ra))) continue;
      // The number and the text together let a failed test say which controls are meant; controls
      // without a text are known by their number.
      const auto name = [root](int id) { return std::to_string(id) + " '" + gui::get_text(GetDlgItem(root, id)) + "'"; };
      found.push_back(name(a) + " and " + name(b));
    }
  return found;
}

// At 200 % and 250 % a screen of 1280 x 900 is too small for the window's
// rows: the buttons wrap, the status and the log keep a few lines, the rows
// scroll, and no control lies over another, in either language. (A window
// can't be made wider than the test's display; the screenshots show
// 1920 x 1080, which leaves more room.)
TEST_F(MainWindow, NothingOverlapsAt200And250PercentOnASmallScreen) {
  // The server's name lengthens the mode line, which makes the top rows harder to fit.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'rustdesk.example.com'\n");
  open();
  const struct { UINT dpi; int width, height; } screens[] = {
      {192, 1280, 900}, {240, 1280, 900}};
  for (const char* language : {"Deutsch", "English"}) {
    choose_language(language);
    for (const auto& screen : screens) {
      // Names the language and screen in each failure below, which the line alone wouldn't tell:
      // 192 * 100 / 96 gives 200 %, 240 gives 250 %.
      SCOPED_TRACE(std::string(language) + " at " + std::to_string(screen.dpi * 100 / 96) + " % on " +
                   std::to_string(screen.width) + "x" + std::to_string(screen.height));
      RECT suggested{0, 0, screen.width, screen.height};
      SendMessageW(app->root(), WM_DPICHANGED, MAKEWPARAM(screen.dpi, screen.dpi), reinterpret_cast<LPARAM>(&suggested));
      // As maximised on that screen, above a taskbar of 40 pixels.
      SetWindowPos(app->root(), nullptr, 0, 0, screen.width, screen.height - 40, SWP_NOZORDER | SWP_NOACTIVATE);
      pump();
      RECT client;
      GetClientRect(app->root(), &client);
      // If the test's display held the window narrower, the checks below would be about another
      // layout. At least 1152 of the 1280 pixels are needed, or the test stops here.
      ASSERT_GE(client.right, screen.width * 9 / 10);
      EXPECT_EQ(overlapping(app->root()), std::vector<std::string>{});
      // The client in use keeps its whole text, on a line of its own if need be.
      RECT client_in_use;
      GetWindowRect(item(ids::CLIENT_IN_USE), &client_in_use);
      EXPECT_GE(client_in_use.right - client_in_use.left,
                gui::text_size(item(ids::CLIENT_IN_USE),
                               reinterpret_cast<HFONT>(SendMessageW(item(ids::CLIENT_IN_USE), WM_GETFONT, 0, 0)),
                               gui::get_text(item(ids::CLIENT_IN_USE)))
                    .cx);
      const int line_h = gui::line_height(app->root(), reinterpret_cast<HFONT>(SendMessageW(item(ids::LOG), WM_GETFONT, 0, 0)));
      RECT status, log;
      GetClientRect(item(ids::STATUS), &status);
      GetClientRect(item(ids::LOG), &log);
      // Two lines of status and three of log are the least that is still of use. Both are measured
      // with the log's line height.
      EXPECT_GE(status.bottom, 2 * line_h);
      EXPECT_GE(log.bottom, 3 * line_h);
      // Taller than the screen: the rows scroll, and the log comes into view
      // whole; nothing overlaps there either.
      SendMessageW(app->root(), WM_VSCROLL, SB_BOTTOM, 0);
      pump();
      RECT log_at;
      GetWindowRect(item(ids::LOG), &log_at);
      MapWindowPoints(nullptr, app->root(), reinterpret_cast<POINT*>(&log_at), 2);
      GetClientRect(app->root(), &client);
      EXPECT_GE(log_at.top, 0);
      EXPECT_LE(log_at.bottom, client.bottom);
      EXPECT_EQ(overlapping(app->root()), std::vector<std::string>{});
      // Back to the top, so that the next screen starts with unscrolled rows.
      SendMessageW(app->root(), WM_VSCROLL, SB_TOP, 0);
      pump();
      // The minimum size grows with the DPI.
      MINMAXINFO mmi{};
      SendMessageW(app->root(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
      EXPECT_GT(mmi.ptMinTrackSize.x, 780);
      EXPECT_GT(mmi.ptMinTrackSize.y, 600);
    }
  }
}

TEST_F(MainWindow, EnterInAnEntryFieldStartsNothingAndTabWalksTopToBottom) {
  tm.write(user_config_path(), "[options]\n");
  open();
  tm.proc.calls.clear();  // reading the status asks for the service's state
  type(ids::RENDEZVOUS, "id.example.net");
  SetFocus(item(ids::RENDEZVOUS));
  // The whole keystroke is posted so that it runs through the message loop, where Enter could set
  // off a default button; sent messages would go past it.
  for (UINT m : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) PostMessageW(item(ids::RENDEZVOUS), m, VK_RETURN, 0);
  pump();
  EXPECT_FALSE(app->busy());
  EXPECT_TRUE(tm.proc.calls.empty());
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(boxes.shown.empty());
  // Not even the settings were saved, so Enter in a field has no effect on the disk either.
  EXPECT_FALSE(tm.exists(settings_path()));

  // Activation puts the keyboard into the rendezvous entry, and back where
  // it was after another window was active.
  SendMessageW(app->root(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), item(ids::RENDEZVOUS));
  SetFocus(item(ids::KEY));
  SendMessageW(app->root(), WM_ACTIVATE, WA_INACTIVE, 0);
  // Takes the keyboard away altogether. Otherwise the key entry would still hold it, and the check
  // below would pass without the window doing anything.
  SetFocus(nullptr);
  SendMessageW(app->root(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), item(ids::KEY));

  const int order[] = {ids::LANGUAGE_CHOICE, ids::RENDEZVOUS, ids::RELAY, ids::API,
                       ids::KEY, ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC,
                       ids::SAVE, ids::RESTART, ids::STATUS_BUTTON, ids::PUT_BACK_CHOICE, ids::LOG,
                       ids::LANGUAGE_CHOICE};
  // The last item of the list repeats the first, so the loop also checks that Tab wraps from the
  // log to the language choice.
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_EQ(GetNextDlgTabItem(app->root(), item(order[i]), FALSE), item(order[i + 1])) << i;

  // Tab into the log selects nothing (the log shows its selection even
  // without the keyboard, so a whole-text highlight would stay behind), and
  // leaves it again (a multi-line edit would keep it); Esc closes nothing.
  gui::set_text(item(ids::LOG), "[09:05:03] first\r\n\r\n[09:05:04] second\r\n");
  // The returned value holds start and end of the selection together, so one comparison notices a
  // change in either.
  const LRESULT caret = SendMessageW(item(ids::LOG), EM_GETSEL, 0, 0);
  SetFocus(item(ids::PUT_BACK_CHOICE));
  // Posted for the same reason as Enter above: moving on with Tab is the work of the message loop.
  PostMessageW(item(ids::PUT_BACK_CHOICE), WM_KEYDOWN, VK_TAB, 0);
  pump();
  EXPECT_EQ(GetFocus(), item(ids::LOG));
  EXPECT_EQ(SendMessageW(item(ids::LOG), EM_GETSEL, 0, 0), caret);
  PostMessageW(item(ids::LOG), WM_KEYDOWN, VK_TAB, 0);
  pump();
  EXPECT_EQ(GetFocus(), item(ids::LANGUAGE_CHOICE));
  EXPECT_EQ(SendMessageW(item(ids::LOG), EM_GETSEL, 0, 0), caret);
  PostMessageW(item(ids::RELAY), WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  EXPECT_TRUE(IsWindow(app->root()));
}

TEST_F(MainWindow, F5RereadsTheStatusAndF1OpensTheHelpFromInsideAnEntry) {
  open();
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Public, Language::German));
  EXPECT_EQ(label(ids::STATUS_BUTTON), "Aktualisieren");
  EXPECT_EQ(menu_label(ids::MENU_RELOAD), "Aktualisieren") << "one action, one name";
  // The menu shows the keys beside its items.
  EXPECT_EQ(menu_shortcut(ids::MENU_RELOAD), "F5");
  EXPECT_EQ(menu_shortcut(ids::MENU_HELP), "F1");

  // The file changes behind the window's back. The mode still shown is the old one until something
  // reads the files again, here F5.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  // The keyboard is in an entry on purpose: the shortcut must work there too, and not be swallowed
  // by the edit control.
  SetFocus(item(ids::RELAY));
  PostMessageW(item(ids::RELAY), WM_KEYDOWN, VK_F5, 0);
  pump();
  // Only the beginning is compared, because the server's name may follow the mode.
  EXPECT_EQ(text(ids::MODE).rfind(mode_label(Mode::Custom, Language::German), 0), 0u);

  PostMessageW(item(ids::RELAY), WM_KEYDOWN, VK_F1, 0);
  pump();
  HWND help = FindWindowW(gui::TEXT_WINDOW_CLASS, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(gui::get_text(help), tr(Msg::help_title, Language::German));
  DestroyWindow(help);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(log(), "");
}

TEST_F(MainWindow, BackupFolderOpensInExplorerOnlyOnceThereIsOne) {
  for (const Language lang : {Language::German, Language::English}) {
    SCOPED_TRACE(std::string(language_code(lang)));
    // A machine of its own for each language: with a shared one the backup folder of the first
    // round would still be there in the second. It is declared before the window that uses it and
    // so outlives it.
    TestMachine fresh;
    std::vector<std::string> opened;
    // Built directly instead of with open(), because the language comes from the settings passed
    // in and the machine isn't the fixture's.
    auto window = std::make_unique<SwitcherApp>(fresh.machine, boxes, Settings{lang, {}});
    window->set_shell_opener([&opened](const std::string& path) { opened.push_back(path); });
    // The boxes belong to the fixture and are shared by both rounds, so the first round's box has
    // to go before counting.
    boxes.shown.clear();
    SendMessageW(window->root(), WM_COMMAND, MAKEWPARAM(ids::MENU_BACKUPS, 0), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::information);
    EXPECT_EQ(boxes.shown[0].text, tr(Msg::no_backups, lang));
    EXPECT_TRUE(opened.empty());

    const std::string dir = backup_dir(fresh.machine.env);
    // Any file in the folder will do; writing it is what makes the folder exist.
    fresh.write(dir + "\\RustDesk2.toml.bak", "x");
    SendMessageW(window->root(), WM_COMMAND, MAKEWPARAM(ids::MENU_BACKUPS, 0), 0);
    // The count is still 1: this time the folder was opened and no further box appeared.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{dir});
  }
}

// The log and the status wrap a long path after a separator, never inside a
// folder name, and keep the path itself as it is.
TEST_F(MainWindow, LongPathsWrapAtSeparatorsAndCopyUnchanged) {
  open();
  const std::string path =
      "C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml";
  for (int id : {ids::LOG, ids::STATUS}) {
    HWND edit = item(id);
    // Narrow enough that the path needs several lines; it has no blanks, so it can only break
    // within the path.
    SetWindowPos(edit, nullptr, 0, 0, 160, 400, SWP_NOMOVE | SWP_NOZORDER);
    gui::set_text(edit, path);
    // The wrapping must not put characters into the text, or a copied path would no longer be the
    // real one.
    EXPECT_EQ(gui::get_text(edit), path);
    const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 2) << id;
    const std::wstring w = widen(path);
    // The last line is left out, since it ends with the text and not at a break.
    for (int line = 0; line + 1 < lines; ++line) {
      const LRESULT next = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line + 1), 0);
      // Stops before the index below could fall under 0, which would read outside the string.
      ASSERT_GT(next, 0);
      // The character before a line's start ends the line above. If the second line starts at 11,
      // after "C:\Windows\", the character at 10 must be the backslash.
      EXPECT_EQ(w[static_cast<size_t>(next - 1)], L'\\') << id << " line " << line;
    }
  }
}

// A resize wraps the log's lines anew; the log stays at its end if it was
// there (the last entry is the one to read), and where the user scrolled
// back to otherwise.
TEST_F(MainWindow, AResizeKeepsTheLogAtItsEndOnlyIfItWasThere) {
  open();
  HWND log = item(ids::LOG);
  std::string text;
  // Sixty long entries are far more than the log can show, and each is long enough to wrap
  // differently when the width changes.
  for (int i = 0; i < 60; ++i)
    text += "[09:05:03] RustDesk now uses own servers: ID server id.example.net, relay relay.example.net\r\n\r\n";
  gui::set_text(log, text);
  auto end_shown = [log] {
    RECT r;
    SendMessageW(log, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int line_h = gui::line_height(log, reinterpret_cast<HFONT>(SendMessageW(log, WM_GETFONT, 0, 0)));
    const LRESULT first = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
    // The first line in view plus the lines that fit must reach the total: with 120 lines and room
    // for 20, the first has to be at least 100. The count is asked anew each time, since a resize
    // changes it.
    return first + (r.bottom - r.top) / line_h >= SendMessageW(log, EM_GETLINECOUNT, 0, 0);
  };
  RECT window;
  GetWindowRect(app->root(), &window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  // Narrower, then lower, then larger both ways, then back. Each size starts from the one before,
  // so a small drift at one step would show at a later one.
  const SIZE sizes[] = {{w - 80, h}, {w - 80, h - 60}, {w + 200, h + 40}, {w, h}};
  SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
  for (const SIZE& size : sizes) {
    SetWindowPos(app->root(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    EXPECT_TRUE(end_shown()) << size.cx << "x" << size.cy;
  }
  SendMessageW(log, WM_VSCROLL, SB_TOP, 0);
  SetWindowPos(app->root(), nullptr, 0, 0, w - 80, h, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  // The narrower window gives more lines, but whoever has scrolled to the top still sees the first
  // line.
  EXPECT_EQ(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// Calls the function as an edit control would, with no window, so each position can be checked
// exactly.
TEST(PathWordBreak, WordsStartAfterBlanksAndSeparators) {
  std::wstring text = L"C:\\Users\\a b/c";
  // Words start at 0 ("C:\\"), 3 ("Users\\"), 9 ("a "), 11 ("b/") and 13 ("c").
  struct Case { int current, code, expected; };
  // To the right, the answer is the start of the next word or the text's length, 14. To the left,
  // it is the start of the current word, or of the one before if already at a start: 10 gives 9,
  // and 11 gives 9 too. At 0 it stays 0. Only the blank counts as a delimiter; the backslash at 2
  // doesn't, although a word ends there.
  const Case cases[] = {
      {0, WB_RIGHT, 3},  {3, WB_RIGHT, 9},  {9, WB_RIGHT, 11}, {10, WB_RIGHT, 11}, {11, WB_RIGHT, 13},
      {13, WB_RIGHT, 14}, {5, WB_LEFT, 3},  {3, WB_LEFT, 0},  {10, WB_LEFT, 9},  {11, WB_LEFT, 9},
      {14, WB_LEFT, 13},  {0, WB_LEFT, 0},  {10, WB_ISDELIMITER, TRUE}, {2, WB_ISDELIMITER, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui::path_word_break(text.data(), c.current, static_cast<int>(text.size()), c.code), c.expected)
        << c.current << " " << c.code;
}

// The expected answer comes from IsAppThemed, so the test holds on a machine without visual styles
// too: there no control may have a theme, elsewhere each one listed must.
TEST_F(MainWindow, ControlsOfEveryWindowTakeTheLookUxThemeReports) {
  open();
  command(ids::MENU_HELP);
  HWND help = FindWindowW(gui::TEXT_WINDOW_CLASS, nullptr);
  ASSERT_NE(help, nullptr);
  // A control drawn with visual styles holds a theme; one given the classic
  // look, or one of the unthemed common controls before version 6 (a lost
  // manifest), holds none.
  const bool themed = IsAppThemed();
  for (HWND c : {item(ids::ACTIVATE_CUSTOM), item(ids::RENDEZVOUS), item(ids::LANGUAGE_CHOICE), item(ids::LOG),
                 GetDlgItem(help, ids::TEXT_CLOSE), GetDlgItem(help, ids::TEXT_BODY)})
    EXPECT_EQ(GetWindowTheme(c) != nullptr, themed) << GetDlgCtrlID(c);
}

}  // namespace
}  // namespace zw::test
