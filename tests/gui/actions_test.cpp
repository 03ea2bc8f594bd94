// Restarting RustDesk from the window, and the window while an operation
// runs on the worker thread: busy state, dropped clicks, closing.
#include "config/reading.h"
#include "harness.h"
#include "platform/win_handles.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using Actions = ActionTest;

// The same restart runs from the button, then from the menu, then with a failing stop. The log
// grows through all three, so each comparison covers the whole log so far and not just the newest
// entry.
TEST_F(Actions, RestartLogsItsNotesAndLeavesModeAndStatus) {
  open();
  const std::string mode_before = text(ids::MODE), status_before = text(ids::STATUS);
  // The file changes after the window has read it. A restart that read it again would put
  // other.example.net into the mode or status text and fail the comparisons below.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'other.example.net'\n");
  no_service();
  confirm(ids::RESTART);
  wait_idle();
  no_service();
  confirm(ids::MENU_RESTART, true);
  wait_idle();
  // One entry is a time stamp with the notes, one per line, closed by an empty line. The test's
  // clock stands still, so button and menu must give identical text.
  const std::string entry =
      "[09:05:03] " + tr(Msg::processes_killed, Language::German) + "\nrustdesk.exe " + tr(Msg::exe_not_found, Language::German) + "\n\n";
  EXPECT_EQ(log(), entry + entry);
  EXPECT_EQ(text(ids::MODE), mode_before);
  EXPECT_EQ(text(ids::STATUS), status_before);
  EXPECT_TRUE(boxes.shown.empty());

  // A stop that fails does not end the restart: the start is still tried, its notes are logged,
  // and the error comes last in the entry as well as in a box.
  stop_fails("sc.exe ran past its time limit");
  confirm(ids::RESTART);
  wait_idle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
  // The start that follows finds the service still running.
  EXPECT_EQ(log(), entry + entry + "[09:05:03] " + tr(Msg::service_already_running, Language::German) +
                       "\nrustdesk.exe " + tr(Msg::exe_not_found, Language::German) +
                       "\nError: sc.exe ran past its time limit\n\n");
}

// Takes the result through none, done and failed in one window, so each step also shows that the
// earlier result was replaced.
TEST_F(Actions, TheLastResultShowsItsSignAndWordsBesideTheLogCaption) {
  open();
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::none);
  EXPECT_FALSE(IsWindowVisible(item(ids::RESULT_ICON)));
  EXPECT_FALSE(IsWindowVisible(item(ids::RESULT_TEXT)));

  no_service();
  confirm(ids::RESTART);
  wait_idle();
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::done);
  EXPECT_TRUE(IsWindowVisible(item(ids::RESULT_ICON)));
  EXPECT_TRUE(IsWindowVisible(item(ids::RESULT_TEXT)));
  // STM_GETICON gives 0 for a control without an icon, so this catches a sign that is visible but
  // blank.
  EXPECT_NE(SendMessageW(item(ids::RESULT_ICON), STM_GETICON, 0, 0), 0);
  EXPECT_EQ(text(ids::RESULT_TEXT), "RustDesk neu gestartet");
  // Beside the log caption, below the status and above the log.
  RECT caption, icon, log_rect;
  // GetWindowRect gives screen coordinates for each control, so the three rectangles compare
  // directly.
  GetWindowRect(item(ids::LOG_LABEL), &caption);
  GetWindowRect(item(ids::RESULT_ICON), &icon);
  GetWindowRect(item(ids::LOG), &log_rect);
  EXPECT_GT(icon.left, caption.right);
  EXPECT_LE(icon.bottom, log_rect.top);

  // No operation runs here: the result already shown has to be worded anew when the language
  // changes.
  choose_language("English");
  EXPECT_EQ(text(ids::RESULT_TEXT), "RustDesk restarted");

  stop_fails("sc.exe ran past its time limit");
  confirm(ids::RESTART);
  wait_idle();
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::failed);
  EXPECT_EQ(text(ids::RESULT_TEXT), "Restart of RustDesk failed: sc.exe ran past its time limit");
  EXPECT_TRUE(IsWindowVisible(item(ids::RESULT_ICON)));
}

// Opens the window and starts a restart that the gate holds in its first
// command.
void open_and_hold_a_restart(ActionTest& t, Gate& gate) {
  t.open();
  // Commands recorded while the window opened are dropped, so a later count of 1 means the
  // restart's own command alone.
  t.tm.proc.calls.clear();
  // The gate has to be in place before the click, or the worker could run past its first command
  // before the test looks.
  gate.hold(t.tm.proc);
  t.no_service();
  t.confirm(ids::RESTART);
  // A failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(pump_until([&] { return gate.is_entered(); }));
}

TEST_F(Actions, WhileAnOperationRunsTheWindowRespondsButStartsNothingElse) {
  Gate gate;
  ASSERT_NO_FATAL_FAILURE(open_and_hold_a_restart(*this, gate));
  EXPECT_TRUE(app->busy());
  for (int id : {ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::ACTIVATE_PUBLIC, ids::SAVE, ids::RESTART,
                 ids::STATUS_BUTTON, ids::LANGUAGE_CHOICE})
    EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
  for (int id : {ids::MENU_RELOAD, ids::MENU_CHECK, ids::MENU_RESTART})
    EXPECT_TRUE(GetMenuState(GetSubMenu(GetMenu(app->root()), 0), static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) << id;
  EXPECT_TRUE(IsWindowVisible(item(ids::BUSY_BAR)));
  EXPECT_TRUE(IsWindowVisible(item(ids::BUSY_TEXT)));

  // Clicks and menu commands meanwhile are dropped, not queued.
  type(ids::RENDEZVOUS, "id.example.net");
  for (int id : {ids::ACTIVATE_PUBLIC, ids::ACTIVATE_CUSTOM, ids::RESTART, ids::SAVE, ids::MENU_RESTART,
                 ids::MENU_RELOAD, ids::CHECK_SERVERS, ids::MENU_CHECK})
    command(id);
  // Closing asks; "No" keeps the window.
  boxes.answers = {IDNO};
  // SendMessageW returns only after the window has handled the message, so the question has been
  // asked and answered by the next line.
  SendMessageW(app->root(), WM_CLOSE, 0, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::question);
  EXPECT_EQ(boxes.shown[0].title, APP_NAME);
  EXPECT_TRUE(IsWindow(app->root()));

  gate.release();
  wait_idle();
  // Each operation stamps its entry, so one stamp after the release shows that none of the eight
  // commands was kept and run later.
  EXPECT_EQ(count(log(), "[09:05:03]"), 1u);
  EXPECT_NE(log().find(tr(Msg::processes_killed, Language::German)), std::string::npos);
  EXPECT_EQ(tm.proc.calls.size(), 1u);  // taskkill: one operation only
  // The dropped Save would have written this file.
  EXPECT_FALSE(tm.exists(settings_path()));
  EXPECT_TRUE(IsWindowEnabled(item(ids::ACTIVATE_CUSTOM)));
  EXPECT_FALSE(GetMenuState(GetSubMenu(GetMenu(app->root()), 0), ids::MENU_RESTART, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(IsWindowVisible(item(ids::BUSY_BAR)));
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(Actions, ClosingDuringAnOperationClosesWhenItHasFinished) {
  Gate gate;
  ASSERT_NO_FATAL_FAILURE(open_and_hold_a_restart(*this, gate));
  boxes.answers = {IDYES};
  command(ids::MENU_QUIT);
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The handle is kept because the checks go on after the window is gone.
  HWND window = app->root();
  EXPECT_TRUE(IsWindow(window));
  gate.release();
  // Yes was given while the worker was held, so the window has to close by itself once the restart
  // ends, with no second command.
  EXPECT_TRUE(pump_until([&] { return !IsWindow(window); }));
  EXPECT_EQ(tm.proc.calls.size(), 1u);  // the restart ran to its end
}

TEST_F(Actions, YesToClosingClosesAtOnceWhenTheOperationEndedWhileTheQuestionWasOpen) {
  Gate gate;
  ASSERT_NO_FATAL_FAILURE(open_and_hold_a_restart(*this, gate));
  // The question's own message loop delivers the operation's end before the
  // user answers.
  boxes.answers = {IDYES};
  // Runs while the question is open: it lets the restart finish and pumps until the window is no
  // longer busy, and only then does the Yes take effect.
  boxes.on_show = [&] {
    boxes.on_show = nullptr;
    gate.release();
    ASSERT_TRUE(pump_until([&] { return !app->busy(); }));
  };
  HWND window = app->root();
  SendMessageW(window, WM_CLOSE, 0, 0);
  // Checked without pumping: the operation's end has already been delivered, so no later message
  // would close the window and the WM_CLOSE handler must do it itself.
  EXPECT_FALSE(IsWindow(window));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::question);
}

}  // namespace
}  // namespace zw::test
