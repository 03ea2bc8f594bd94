// The Backups window: the sets as the command line numbers them, a preview
// of the selected one, and Restore after a question whose default is No.
#include <iterator>
#include <set>

#include "config/backup_sets.h"
#include "ops/backups.h"
#include "gui/backups_window.h"
#include "gui/message_loop.h"
#include "harness.h"
#include "texts/backup_lines.h"
#include "platform/wide_win.h"
#include "ops/switch.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

constexpr SwitchOptions BACKUPS_NO_RESTART{false, false};

class BackupsWindowTest : public ActionTest {
 public:
  HWND window() const { return FindWindowW(gui::BACKUPS_WINDOW_CLASS, nullptr); }
  HWND part(int id) const { return GetDlgItem(window(), id); }
  std::vector<std::string> rows() const {
    std::vector<std::string> found;
    const int n = static_cast<int>(SendMessageW(part(ids::BACKUPS_LIST), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t row[256] = {};
      SendMessageW(part(ids::BACKUPS_LIST), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
      found.push_back(narrow(row));
    }
    return found;
  }
  // As the keyboard selects a row: the list tells its window.
  void select(int row) {
    SendMessageW(part(ids::BACKUPS_LIST), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(ids::BACKUPS_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(part(ids::BACKUPS_LIST)));
    pump();
  }
  std::string preview() const { return lf_line_ends(gui::get_text(part(ids::BACKUPS_PREVIEW))); }
  // The newest of the two sets the tests make (public servers, then own
  // servers a minute later) is previewed; then the older one, its key masked.
  void expect_previews_of_both_sets() {
    EXPECT_EQ(preview().rfind("Would restore set 1: the backup of 2026-07-07 09:06:03", 0), 0u) << preview();
    select(1);
    EXPECT_EQ(preview().rfind("Would restore set 2: the backup of 2026-07-07 09:05:03, made before the switch to public "
                              "servers\nAfter the restore RustDesk uses: own servers id.example.net\n",
                              0),
              0u)
        << preview();
    EXPECT_NE(preview().find("+key = ***"), std::string::npos) << preview();
  }
  // A restart from the main window, held in its first command (taskkill)
  // with the machine's lock taken, until `gate` lets it go on.
  void hold_a_restart(Gate& gate) {
    tm.proc.calls.clear();
    gate.hold(tm.proc);
    no_service();
    confirm(ids::RESTART);
    ASSERT_TRUE(pump_until([&] { return gate.is_entered(); }));
  }
  // A key as the message loop gets it from the keyboard with the focus on `focus`.
  static void send_key(HWND focus, UINT message, wchar_t ch, LPARAM flags) {
    MSG msg{focus, message, ch, flags, 0, {}};
    gui::process_message(msg);
    pump();
  }
};

TEST_F(BackupsWindowTest, ListsTheSetsPreviewsTheSelectedOneAndRestoresItAfterAsking) {
  save_settings_file(Language::English);
  const std::string first = "[options]\ncustom-rendezvous-server = 'id.example.net'\nkey = 'OldSecret='\n";
  tm.write(user_config_path(), first);
  switch_to_public(tm.machine, BACKUPS_NO_RESTART);
  ++tm.clock.local.tm_min;
  switch_to_custom(tm.machine, {"rd.example.com", "", "", "NewSecret="}, BACKUPS_NO_RESTART);
  const std::string last = tm.read(user_config_path());
  open();
  EXPECT_EQ(menu_label(ids::MENU_BACKUP_SETS), "Backups…");

  command(ids::MENU_BACKUP_SETS);
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(gui::get_text(window()), "Backup sets");
  const auto listed = rows();
  ASSERT_EQ(listed.size(), 2u);
  const auto sets = restorable_sets(tm.machine);
  EXPECT_EQ(listed, backup_set_lines(sets, Language::English));
  // Headed as the command line heads them; each row says what its restore
  // brings back.
  EXPECT_EQ(gui::get_text(part(ids::BACKUPS_LIST_HEADER)), backup_set_header(sets, Language::English));
  EXPECT_EQ(gui::get_text(part(ids::BACKUPS_LIST_HEADER)).rfind("No.  Time                 Switched to  ", 0), 0u);
  EXPECT_EQ(listed[0].rfind("  1  2026-07-07 09:06:03  rd.example.com  public servers  ", 0), 0u) << listed[0];
  EXPECT_EQ(listed[1].rfind("  2  2026-07-07 09:05:03  public servers  id.example.net  ", 0), 0u) << listed[1];
  // The newest is selected and previewed; the keyboard starts in the list.
  EXPECT_EQ(GetFocus(), part(ids::BACKUPS_LIST));
  expect_previews_of_both_sets();
  EXPECT_EQ(preview().find("Secret"), std::string::npos) << preview();

  // No, the default: nothing happens but the answer's line in the log, and
  // the window stays.
  SendMessageW(part(ids::BACKUPS_RESTORE), BM_CLICK, 0, 0);
  wait_idle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].default_button, gui::DefaultButton::no);
  EXPECT_EQ(boxes.shown[0].text.rfind("Restore the backup of 2026-07-07 09:05:03, made before the switch to public "
                                      "servers?\n\nAfter the restore RustDesk uses: own servers id.example.net\n\n",
                                      0),
            0u)
      << boxes.shown[0].text;
  EXPECT_EQ(tm.read(user_config_path()), last);
  EXPECT_NE(log().find("Not restored: you chose No"), std::string::npos) << log();
  ASSERT_NE(window(), nullptr);

  // Yes: the older set comes back, the window closes, the log says so.
  boxes.answers.push_back(IDYES);
  no_service();
  SendMessageW(part(ids::BACKUPS_RESTORE), BM_CLICK, 0, 0);
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()), first);
  EXPECT_EQ(window(), nullptr);
  EXPECT_NE(log().find("Restored from the backup of 2026-07-07 09:05:03, made before the switch to public servers\nRestored: " +
                       user_config_path()),
            std::string::npos)
      << log();
  EXPECT_EQ(text(ids::RESULT_TEXT).rfind("Undone: the switch of 2026-07-07 09:05", 0), 0u) << text(ids::RESULT_TEXT);
}

TEST_F(BackupsWindowTest, RestoreWhileTheMainWindowWorksSaysSoAndChangesNothing) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  switch_to_public(tm.machine, BACKUPS_NO_RESTART);
  const std::string now = tm.read(user_config_path());
  open();
  command(ids::MENU_BACKUP_SETS);
  ASSERT_NE(window(), nullptr);

  Gate gate;
  hold_a_restart(gate);
  if (HasFatalFailure()) return;

  SendMessageW(part(ids::BACKUPS_RESTORE), BM_CLICK, 0, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::information);
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::restore_while_busy, Language::English));
  EXPECT_NE(window(), nullptr);  // still there, for when the restart is done

  gate.release();
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()), now);
  EXPECT_EQ(tm.proc.calls.size(), 1u);  // the restart's taskkill only
}

TEST_F(BackupsWindowTest, PreviewsWhileTheMainWindowWorksWithoutTheMachineLock) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\nkey = 'OldSecret='\n");
  switch_to_public(tm.machine, BACKUPS_NO_RESTART);
  ++tm.clock.local.tm_min;
  switch_to_custom(tm.machine, {"rd.example.com", "", "", "NewSecret="}, BACKUPS_NO_RESTART);
  const std::string now = tm.read(user_config_path());
  open();

  Gate gate;
  hold_a_restart(gate);
  if (HasFatalFailure()) return;
  ASSERT_EQ(tm.lock.held, 1);
  const size_t locks_taken = tm.lock.timeouts.size();

  // Opened and previewed meanwhile, on the window's thread: only reads.
  command(ids::MENU_BACKUP_SETS);
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(rows().size(), 2u);
  expect_previews_of_both_sets();
  EXPECT_EQ(tm.lock.timeouts.size(), locks_taken);  // none asked for
  EXPECT_TRUE(app->busy());

  gate.release();
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()), now);
  EXPECT_EQ(tm.proc.calls.size(), 1u);  // the restart's taskkill only
  EXPECT_NE(window(), nullptr);
}

TEST_F(BackupsWindowTest, WithoutSetsItSaysSoAndEscClosesIt) {
  save_settings_file(Language::German);
  open();
  command(ids::MENU_BACKUP_SETS);
  ASSERT_NE(window(), nullptr);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(preview(), tr(Msg::no_backup_sets, Language::German));
  EXPECT_FALSE(IsWindowEnabled(part(ids::BACKUPS_RESTORE)));
  send_key(part(ids::BACKUPS_LIST), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(window(), nullptr);
}

TEST_F(BackupsWindowTest, TabAltLettersAndEnterReachEveryPartAndEnterAsksFirst) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  switch_to_public(tm.machine, BACKUPS_NO_RESTART);
  const std::string after = tm.read(user_config_path());
  open();
  command(ids::MENU_BACKUP_SETS);
  const HWND w = window();
  ASSERT_NE(w, nullptr);
  const int order[] = {ids::BACKUPS_LIST, ids::BACKUPS_PREVIEW, ids::BACKUPS_RESTORE, ids::BACKUPS_CLOSE,
                       ids::BACKUPS_LIST};
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_EQ(GetNextDlgTabItem(w, part(order[i]), FALSE), part(order[i + 1])) << order[i];
  // Each caption and button has an access key of its own; a caption's moves
  // the keyboard to what it names.
  std::set<wchar_t> letters;
  for (const int id : {ids::BACKUPS_LIST_LABEL, ids::BACKUPS_PREVIEW_LABEL, ids::BACKUPS_RESTORE, ids::BACKUPS_CLOSE}) {
    const std::string label = gui::get_text(part(id));
    const size_t amp = label.find('&');
    ASSERT_NE(amp, std::string::npos) << label;
    letters.insert(static_cast<wchar_t>(label[amp + 1] | 0x20));
  }
  EXPECT_EQ(letters.size(), 4u);
  const std::string caption = gui::get_text(part(ids::BACKUPS_PREVIEW_LABEL));
  send_key(part(ids::BACKUPS_LIST), WM_SYSCHAR, static_cast<wchar_t>(caption[caption.find('&') + 1] | 0x20),
           1 << 29);
  EXPECT_EQ(GetFocus(), part(ids::BACKUPS_PREVIEW));
  // Enter in the list restores, after the question (No by default).
  SetFocus(part(ids::BACKUPS_LIST));
  send_key(part(ids::BACKUPS_LIST), WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].default_button, gui::DefaultButton::no);
  EXPECT_EQ(tm.read(user_config_path()), after);
}

}  // namespace
}  // namespace zw::test
