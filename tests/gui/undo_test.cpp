// Undoing the last switch from the Actions menu: the question names the
// set's time, No changes nothing, Yes restores the files.
#include "config/reading.h"
#include "ops/switch.h"
#include "harness.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

constexpr SwitchOptions NO_RESTART{false, false};

using UndoAction = ActionTest;

TEST_F(UndoAction, AsksWithTheSetsTimeThenRestoresTheFiles) {
  save_settings_file(Language::English);
  const std::string before = "[options]\ncustom-rendezvous-server = 'id.example.net'\n";
  tm.write(user_config_path(), before);
  open();
  EXPECT_EQ(menu_label(ids::MENU_UNDO), "Undo last switch");

  // Nothing switched yet: a box says so.
  command(ids::MENU_UNDO);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::information);
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::no_backup_set, Language::English));

  switch_to_public(tm.machine, NO_RESTART);
  const std::string after = tm.read(user_config_path());
  ++tm.clock.local.tm_sec;

  // No: nothing happens but the answer's line in the log.
  command(ids::MENU_UNDO);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].kind, gui::BoxKind::question);
  EXPECT_EQ(boxes.shown[1].text.rfind("Undo the switch of 2026-07-07 09:05:03 (public servers)?\n\n"
                                      "After the restore RustDesk uses: own servers id.example.net\n\n", 0),
            0u)
      << boxes.shown[1].text;
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()), after);
  EXPECT_NE(log().find("Not undone: you chose No"), std::string::npos) << log();

  // Yes: RustDesk stopped and started around the restore, the mode read again.
  boxes.answers.push_back(IDYES);
  no_service();
  command(ids::MENU_UNDO);
  wait_idle();
  EXPECT_EQ(tm.read(user_config_path()), before);
  EXPECT_NE(log().find("Restored from the backup of 2026-07-07 09:05:03, made before the switch to public servers\nRestored: " +
                       user_config_path()),
            std::string::npos)
      << log();
  EXPECT_NE(log().find(tr(Msg::processes_killed, Language::English)), std::string::npos);
  EXPECT_EQ(text(ids::MODE).rfind(mode_label(Mode::Custom, Language::English), 0), 0u);
  EXPECT_EQ(boxes.shown.size(), 3u);
}

}  // namespace
}  // namespace zw::test
