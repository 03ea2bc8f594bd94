// The Help and About windows.
#include <vector>

#include "gui/text_measure.h"
#include "gui/text_window.h"
#include "harness.h"
#include "platform/wide_win.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using TextWindows = WindowTest;

// EnumThreadWindows lists the top-level windows of one thread, so only windows made by the test's
// own thread are found, owned and hidden ones included. The order is that of the enumeration, not
// of opening: callers must tell windows apart by title or handle, not by index.
std::vector<HWND> text_windows() {
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t cls[64];
        GetClassNameW(w, cls, 64);
        if (lstrcmpW(cls, gui::TEXT_WINDOW_CLASS) == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        // TRUE keeps the enumeration going; FALSE would end it at the first window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The edit control holds CR LF and the text tables are compared with LF, so the line ends are
// turned before comparing.
std::string body_of(HWND w) { return lf_line_ends(gui::get_text(GetDlgItem(w, ids::TEXT_BODY))); }

// About is opened once in German and once in English, because its size has to follow the length of
// each text; one Help window serves as the contrast.
TEST_F(TextWindows, AboutIsAsLargeAsItsTextAndOnlyHelpCanBeResized) {
  open();
  command(ids::MENU_INFO);
  choose_language("English");
  command(ids::MENU_INFO);
  command(ids::MENU_HELP);
  int abouts = 0;
  for (HWND w : text_windows()) {
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    // Help was opened after the change to English, so its English title tells it apart. Whatever
    // else is found counts as About, and the count of 2 at the end proves that both were really
    // checked.
    if (gui::get_text(w) == tr(Msg::help_title, Language::English)) {
      EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
      continue;
    }
    ++abouts;
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(style & WS_SYSMENU, WS_SYSMENU);  // it can still be closed from its title bar
    // Every line in view and little room left over, in width and height.
    HWND body = GetDlgItem(w, ids::TEXT_BODY);
    const int line_h = gui::line_height(body, reinterpret_cast<HFONT>(SendMessageW(body, WM_GETFONT, 0, 0)));
    // The edit control counts the empty line after the last LF too: a text of 10 lines gives 11,
    // less 1 is 10.
    const int lines = static_cast<int>(SendMessageW(body, EM_GETLINECOUNT, 0, 0)) - 1;  // after the last LF
    RECT text_rect;
    // EM_GETRECT gives the area the text is drawn in, without the control's margins, so the
    // division below gives only lines that fit whole.
    SendMessageW(body, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text_rect));
    const int shown = (text_rect.bottom - text_rect.top) / line_h;
    EXPECT_GE(shown, lines);
    EXPECT_LE(shown, lines + 1);
    EXPECT_EQ(SendMessageW(body, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Nothing to scroll to: neither the wheel nor the keys move the text.
    SendMessageW(body, EM_LINESCROLL, 0, 5);
    SendMessageW(body, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(body, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "shown " << shown << ", lines " << lines;
    RECT client;
    GetClientRect(w, &client);
    // 720 x 560 is the client size Help opens with (see
    // TwoHelpWindowsAreOwnedAndCloseIndependently); About has to stay below it both ways.
    EXPECT_LT(client.right, 720);
    EXPECT_LT(client.bottom, 560);
  }
  EXPECT_EQ(abouts, 2);
}

// About names the notices and opens them from beside the program; Help has
// no such button.
TEST_F(TextWindows, AboutOpensTheThirdPartyNoticesBesideTheProgram) {
  open();
  std::vector<std::string> opened;
  // The click must not start a real program, so the opener only records the path it is given.
  app->set_shell_opener([&opened](const std::string& path) { opened.push_back(path); });
  choose_language("English");
  command(ids::MENU_HELP);
  ASSERT_EQ(text_windows().size(), 1u);
  // Help is the only text window open at this point, so index 0 must be it.
  EXPECT_EQ(GetDlgItem(text_windows()[0], ids::TEXT_EXTRA), nullptr);
  command(ids::MENU_INFO);
  HWND about = nullptr;
  for (HWND w : text_windows())
    if (gui::get_text(w) == tr(Msg::info_title, Language::English)) about = w;
  ASSERT_NE(about, nullptr);
  EXPECT_NE(body_of(about).find("their licences are in THIRD-PARTY-NOTICES.txt beside the program"),
            std::string::npos);
  HWND button = GetDlgItem(about, ids::TEXT_EXTRA);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(gui::strip_mnemonic(gui::get_text(button)), "Third-party notices");
  // Side by side with the other two, none over another.
  RECT rects[3];
  const int buttons[] = {ids::TEXT_WEBSITE, ids::TEXT_EXTRA, ids::TEXT_CLOSE};
  for (int i = 0; i < 3; ++i) GetWindowRect(GetDlgItem(about, buttons[i]), &rects[i]);
  // A rectangle's right edge is exclusive, so equal values mean that the buttons touch without
  // overlapping.
  EXPECT_LE(rects[0].right, rects[1].left);
  EXPECT_LE(rects[1].right, rects[2].left);
  EXPECT_EQ(rects[0].top, rects[1].top);
  SendMessageW(button, BM_CLICK, 0, 0);
  pump();
  wchar_t program[MAX_PATH];
  // The running program is the test itself, so the expected folder is worked out from its own
  // path. The returned length leaves out the final null.
  const DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::string folder = narrow(std::wstring_view(program, n));
  // Keeps the last backslash: in "C:\t\a.exe" it is at 4, so 5 characters stay, "C:\t\".
  folder.resize(folder.find_last_of('\\') + 1);
  // Comparing the whole list also proves that one click opens one file.
  EXPECT_EQ(opened, std::vector<std::string>{folder + "THIRD-PARTY-NOTICES.txt"});
}

TEST_F(TextWindows, TwoHelpWindowsAreOwnedAndCloseIndependently) {
  open();
  command(ids::MENU_HELP);
  command(ids::MENU_HELP);
  std::vector<HWND> wins = text_windows();
  ASSERT_EQ(wins.size(), 2u);
  for (HWND w : wins) {
    EXPECT_EQ(gui::get_text(w), tr(Msg::help_title, Language::German));
    EXPECT_EQ(body_of(w), HELP_TEXT.at(Language::German));
    // An owned window stays above its owner and goes when the owner is destroyed; without
    // WS_EX_APPWINDOW it isn't forced onto the taskbar.
    EXPECT_EQ(GetWindow(w, GW_OWNER), app->root());
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(gui::strip_mnemonic(gui::get_text(GetDlgItem(w, ids::TEXT_CLOSE))), tr(Msg::close, Language::German));
    EXPECT_EQ(gui::strip_mnemonic(gui::get_text(GetDlgItem(w, ids::TEXT_WEBSITE))), tr(Msg::open_website, Language::German));
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 560);
  }
  SendMessageW(GetDlgItem(wins[0], ids::TEXT_CLOSE), BM_CLICK, 0, 0);
  pump();
  EXPECT_FALSE(IsWindow(wins[0]));
  EXPECT_TRUE(IsWindow(wins[1]));
  EXPECT_TRUE(IsWindow(app->root()));

  // Esc in the text closes its window.
  HWND body = GetDlgItem(wins[1], ids::TEXT_BODY);
  SetFocus(body);
  // Posted, not sent: the key has to pass through the message loop, as a typed one does.
  PostMessageW(body, WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  EXPECT_FALSE(IsWindow(wins[1]));
  EXPECT_TRUE(IsWindow(app->root()));
}

TEST_F(TextWindows, TypingChangesNothingAndTheTextKeepsTheLanguageItOpenedIn) {
  open();
  command(ids::MENU_INFO);
  ASSERT_EQ(text_windows().size(), 1u);
  HWND german = text_windows()[0];
  choose_language("English");
  command(ids::MENU_INFO);
  std::vector<HWND> wins = text_windows();
  ASSERT_EQ(wins.size(), 2u);
  // The enumeration's order isn't known, so the English window is the one that isn't the German
  // one.
  HWND english = wins[0] == german ? wins[1] : wins[0];
  EXPECT_EQ(gui::get_text(german), tr(Msg::info_title, Language::German));
  EXPECT_EQ(body_of(german), INFO_TEXT.at(Language::German));
  EXPECT_EQ(gui::get_text(english), tr(Msg::info_title, Language::English));
  EXPECT_EQ(body_of(english), INFO_TEXT.at(Language::English));

  HWND body = GetDlgItem(german, ids::TEXT_BODY);
  // Delete, cut and clear need a selection to have something to remove; without one they would
  // prove little.
  SendMessageW(body, EM_SETSEL, 0, 5);
  SendMessageW(body, WM_CHAR, 'x', 0);
  SendMessageW(body, WM_CHAR, VK_BACK, 0);
  SendMessageW(body, WM_KEYDOWN, VK_DELETE, 0);
  SendMessageW(body, WM_CUT, 0, 0);
  SendMessageW(body, WM_CLEAR, 0, 0);
  SendMessageW(body, WM_PASTE, 0, 0);
  pump();
  EXPECT_EQ(body_of(german), INFO_TEXT.at(Language::German));

  SendMessageW(body, WM_CHAR, 1, 0);  // Ctrl+A
  // Start values that are wrong on purpose: if EM_GETSEL filled in nothing, both checks below
  // would fail.
  DWORD from = 1, to = 0;
  SendMessageW(body, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthW(body)));
}

TEST_F(TextWindows, TheMainWindowAndTheTextWindowsShowTheProgramsIcon) {
  open();
  command(ids::MENU_HELP);
  command(ids::MENU_INFO);
  std::vector<HWND> windows = text_windows();
  ASSERT_EQ(windows.size(), 2u);
  windows.push_back(app->root());
  for (HWND w : windows) {
    // Title bar and taskbar take the small and the large icon of the class;
    // without the program's icon resource both would be null.
    EXPECT_NE(GetClassLongPtrW(w, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(w, GCLP_HICONSM), 0);
  }
  // The small one is the small image of the icon, not the large one.
  ICONINFO info{};
  // GetIconInfo makes new bitmaps that belong to the caller, hence the two deletions at the end.
  ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(GetClassLongPtrW(app->root(), GCLP_HICONSM)), &info));
  BITMAP bitmap{};
  // For an icon without a colour bitmap this call fails, the width stays 0 and the check below
  // reports it.
  GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
  EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
}

}  // namespace
}  // namespace zw::test
