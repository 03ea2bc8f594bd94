// The window and the clipboard: the log copied whole, and RustDesk's server
// configuration string pasted into the fields and copied from them.
#include <windows.h>

#include <algorithm>

#include "harness.h"
#include "platform/wide_win.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using WindowClipboard = WindowTest;

TEST_F(WindowClipboard, CtrlAAndCtrlCCopyTheWholeLog) {
  open();
  click(ids::SAVE);
  // Ctrl+A and Ctrl+C as TranslateMessage delivers them.
  SendMessageW(item(ids::LOG), WM_CHAR, 1, 0);
  // Starting values no whole-log selection could give, so the checks below cannot pass on a call
  // that wrote nothing.
  DWORD from = 1, to = 0;
  SendMessageW(item(ids::LOG), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthW(item(ids::LOG))));
  SendMessageW(item(ids::LOG), WM_CHAR, 3, 0);
  ASSERT_TRUE(OpenClipboard(app->root()));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  std::string copied;
  // The handle stays the clipboard's, so the text is copied out before CloseClipboard. Without
  // data `copied` stays empty and the comparison fails, with no null pointer read.
  if (data) {
    copied = narrow(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  // Read from the clipboard itself, the line ends are CR LF; log() would give them as LF.
  EXPECT_EQ(copied, "[09:05:03] " + tr(Msg::settings_saved, Language::German) + "\r\n\r\n");
}

// A failed ASSERT_TRUE returns from this helper only: the calling test runs on, with the clipboard
// as it was.
void put_on_clipboard(HWND owner, const std::string& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  const std::wstring w = widen(text);
  // SetClipboardData needs a movable block, and CF_UNICODETEXT ends at a null, hence one wchar_t
  // more than the text.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, static_cast<wchar_t*>(GlobalLock(block)));
  GlobalUnlock(block);
  // From here the block belongs to the system, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST_F(WindowClipboard, ServerConfigurationPastesIntoTheFieldsAndCopiesInTheFormEveryRustDeskTakes) {
  open();
  // Gives the paste something to overwrite: the field must be empty afterwards.
  type(ids::KEY, "old key");
  // RustDesk's window export, padding in front, with a trailing line end.
  put_on_clipboard(app->root(), "=0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye\r\n");
  command(ids::MENU_PASTE_CONFIG);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(text(ids::RENDEZVOUS), "1.1.1.1");
  EXPECT_EQ(text(ids::KEY), "");
  EXPECT_NE(log().find(tr(Msg::config_pasted, Language::German)), std::string::npos);
  EXPECT_FALSE(tm.exists(user_config_path())) << "pasting switches nothing";

  type(ids::RELAY, "relay.example.net");
  command(ids::MENU_COPY_CONFIG);
  put_on_clipboard(app->root(), R"({"host":"rd.example.com","key":7})");
  command(ids::MENU_PASTE_CONFIG);
  // Counts since the window opened, so this one box also shows that the copy before it raised
  // none.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::warning);
  // The reason in the window's language too; the string's member names stay.
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::config_not_usable, Language::German) +
                                     ".\n\nin der Server-Konfigurationszeichenkette ist \"key\" kein Text");
  EXPECT_EQ(text(ids::RELAY), "relay.example.net") << "a bad string leaves the fields alone";

  type(ids::RENDEZVOUS, "");
  command(ids::MENU_COPY_CONFIG);
  // The box of the bad paste is still counted; the second is from this copy.
  EXPECT_EQ(boxes.shown.size(), 2u) << "nothing to copy without an ID server";
}

TEST_F(WindowClipboard, CopiedServerConfigurationIsRustDesksString) {
  open();
  type(ids::RENDEZVOUS, "rd.example.com");
  command(ids::MENU_COPY_CONFIG);
  ASSERT_TRUE(OpenClipboard(app->root()));
  std::string copied;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    copied = narrow(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  // Compared whole: unlike the string pasted in the test above, this one has no padding in front
  // and no line end.
  EXPECT_EQ(copied, "9JiI6ISeltmIsIiI6ISawFmIsIiI6ISehxWZyJCLi02bj5SZsBXbhhXZuQmciojI0N3boJye");
  EXPECT_NE(log().find(tr(Msg::config_copied, Language::German)), std::string::npos);
}

}  // namespace
}  // namespace zw::test
