// The own-server action's warning for a blank rendezvous entry, once with
// the test's message boxes and once with a real MessageBoxW.
#include <atomic>
#include <chrono>
#include <thread>

#include "harness.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using Warning = WindowTest;

// An entry of blanks and a tab counts as empty. The relay is filled in, so the rendezvous entry
// alone causes the warning.
TEST_F(Warning, BlankRendezvousWarnsAndDoesNothingElse) {
  save_settings_file(Language::English, "saved.example.net");
  const std::string before = tm.read(settings_path());
  open();
  tm.proc.calls.clear();  // reading the status asks for the service's state
  type(ids::RENDEZVOUS, " \t ");
  type(ids::RELAY, "relay.example.net");
  click(ids::ACTIVATE_CUSTOM);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::warning);
  EXPECT_EQ(boxes.shown[0].title, APP_NAME);
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::missing_server, Language::English));
  EXPECT_FALSE(app->busy());
  EXPECT_EQ(log(), "");
  // The relay typed above differs from the saved settings, so a save made before the check would
  // show here.
  EXPECT_EQ(tm.read(settings_path()), before);
  EXPECT_TRUE(tm.proc.calls.empty());
}

// #32770 is the window class of system dialogs, including those of MessageBoxW. Returns null while
// the thread has no visible one, so the caller can poll.
HWND find_message_box(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t cls[16];
        GetClassNameW(w, cls, 16);
        if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(lp) = w;
          // Ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(RealMessageBox, TheWarningIsARealMessageBoxThatAnotherThreadCanClose) {
  TestMachine tm;
  SwitcherApp app(tm.machine, gui::system_message_boxes(), load_settings(tm.machine));
  app.show();
  pump();
  // Taken before the helper starts, since the same call inside it would return the helper's own
  // thread.
  const DWORD ui_thread = GetCurrentThreadId();
  // Written by the helper alone and read only after join(), so they need no lock.
  std::string title, body;
  std::atomic<bool> closed{false};
  std::thread helper([&] {
    // 1200 rounds of 50 ms make the helper give up after about a minute.
    for (int i = 0; i < 1200 && !closed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      HWND box = find_message_box(ui_thread);
      if (!box) continue;
      title = gui::get_text(box);
      EnumChildWindows(
          box,
          [](HWND child, LPARAM lp) -> BOOL {
            wchar_t cls[16];
            GetClassNameW(child, cls, 16);
            const std::string t = gui::get_text(child);
            // The box's icon is a Static control too, but without text, so the message is what
            // remains.
            if (lstrcmpiW(cls, L"Static") == 0 && !t.empty()) *reinterpret_cast<std::string*>(lp) = t;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&body));
      // Has the effect of pressing OK, which ends the modal loop that keeps the click below
      // waiting.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      closed = true;
    }
  });
  // The click returns once the box has been answered.
  SendMessageW(GetDlgItem(app.root(), ids::ACTIVATE_CUSTOM), BM_CLICK, 0, 0);
  // If no box ever appeared, this ends the helper's polling, so join() does not wait out the
  // minute.
  closed = true;
  helper.join();
  EXPECT_EQ(title, APP_NAME);
  EXPECT_EQ(body, tr(Msg::missing_server, Language::German));
  EXPECT_EQ(gui::get_text(GetDlgItem(app.root(), ids::LOG)), "");
}

}  // namespace
}  // namespace zw::test
