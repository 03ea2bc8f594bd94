// What the window makes of a switch's result: the warning of a switch that
// left some file unchanged, the server named in the mode line, and the note
// that the entries are not active yet.
#include "config/reading.h"
#include "ops/status.h"
#include "harness.h"
#include "texts/note.h"
#include "texts/status_text.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using SwitchResults = ActionTest;

TEST_F(SwitchResults, ASwitchThatMissedAFileWarnsWithItsLastLineAndShowsTheRealMode) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\n");
  tm.write(service_config_path(), "[options]\n");
  tm.fs.fail("replace", "LocalService", "access denied");
  tm.fs.fail("create_new", "LocalService", "access denied");
  open();
  type(ids::RENDEZVOUS, "id.example.net");
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::warning);
  const std::string warning = boxes.shown[0].text;
  EXPECT_EQ(warning.rfind(tr(Msg::partial_warning, Language::English), 0), 0u) << warning;
  // The box says what the run's last line says; the confirmation follows it.
  const std::string end = warning + "\nRustDesk's registration could not be confirmed: RustDesk's program was not found\n\n";
  EXPECT_EQ(log().substr(log().size() - end.size()), end);
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::partial);
  EXPECT_EQ(text(ids::RESULT_TEXT), "Switched to own servers (id.example.net); RustDesk restarted; not confirmed: "
                                    "RustDesk's program was not found; not for every file (see the log)");
  // The mode and status were read again, so they show what the files hold now.
  const StatusReport now = status_report(tm.machine);
  EXPECT_EQ(text(ids::MODE), mode_label(now.mode, Language::English) +
                                 (now.server_in_effect.empty() ? "" : " (" + now.server_in_effect + ")") +
                                 (now.shown.rustdesk_absent ? " – " + tr(Msg::badge_not_installed, Language::English) : ""));
  EXPECT_EQ(text(ids::STATUS), status_text(now.shown, Language::English));
}

TEST_F(SwitchResults, TheModeLineNamesTheServerInEffect) {
  struct Case { const char* config; std::string mode; };
  const Case cases[] = {
      {"[options]\ncustom-rendezvous-server = 'rd.example.com'\n", mode_label(Mode::Custom, Language::English) + " (rd.example.com)"},
      {"[options]\n", mode_label(Mode::Public, Language::English)},
  };
  save_settings_file(Language::English);
  for (const Case& c : cases) {
    tm.write(user_config_path(), c.config);
    tm.write(service_config_path(), c.config);
    open();
    EXPECT_EQ(text(ids::MODE), c.mode);
    app.reset();
  }
}

TEST_F(SwitchResults, TheNoteSaysWhenTheEntriesAreNotActiveYet) {
  save_settings_file(Language::German, "id.example.net");
  tm.write(user_config_path(), "[options]\n");
  tm.write(service_config_path(), "[options]\n");
  open();
  EXPECT_TRUE(IsWindowVisible(item(ids::ENTRIES_NOTE)));
  EXPECT_EQ(text(ids::ENTRIES_NOTE), tr(Msg::entries_not_active, Language::German));
  choose_language("English");
  EXPECT_EQ(text(ids::ENTRIES_NOTE), tr(Msg::entries_not_active, Language::English));
  RECT note, buttons;
  GetWindowRect(item(ids::ENTRIES_NOTE), &note);
  GetWindowRect(item(ids::ACTIVATE_CUSTOM), &buttons);
  EXPECT_LE(note.bottom, buttons.top);

  // After activating them, the entries are what RustDesk has.
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();
  EXPECT_FALSE(IsWindowVisible(item(ids::ENTRIES_NOTE)));
  // Nothing moves when the note goes or comes: a click aimed at a button
  // while typing must land on it.
  const int below_the_note[] = {ids::ACTIVATE_CUSTOM, ids::CHECK_SERVERS, ids::RESTART, ids::STATUS};
  std::vector<LONG> tops;
  for (int id : below_the_note) {
    RECT r;
    GetWindowRect(item(id), &r);
    tops.push_back(r.top);
  }
  EXPECT_EQ(tops[0], buttons.top) << "the note's going moved the buttons";
  const auto buttons_stay = [&] {
    for (size_t i = 0; i < std::size(below_the_note); ++i) {
      RECT r;
      GetWindowRect(item(below_the_note[i]), &r);
      EXPECT_EQ(r.top, tops[i]) << below_the_note[i];
    }
  };
  buttons_stay();

  // Typing another server shows it; typing the active one back hides it.
  // Worked out from the machine as last read: a keystroke reads no file.
  tm.fs.calls.clear();
  type(ids::RENDEZVOUS, "other.example.net");
  EXPECT_TRUE(IsWindowVisible(item(ids::ENTRIES_NOTE)));
  buttons_stay();
  type(ids::RENDEZVOUS, "id.example.net");
  EXPECT_FALSE(IsWindowVisible(item(ids::ENTRIES_NOTE)));
  buttons_stay();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(tm.fs.calls.empty()) << tm.fs.calls.front();
}

}  // namespace
}  // namespace zw::test
