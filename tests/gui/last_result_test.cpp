// What the window says about an operation: the last-result line names the
// action and how it ended, and while it runs the busy line names the step.
#include "config/reading.h"
#include "fake_relay_api.h"
#include "harness.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using LastResults = ActionTest;

const std::string SERVER_KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

TEST_F(LastResults, TheLineNamesTheActionAndItsOutcomeWithItsSign) {
  save_settings_file(Language::English);
  open();
  type(ids::RENDEZVOUS, "id.example.net");
  type(ids::RELAY, "relay.example.net:9000");
  tm.net.add("relay.example.net", 9000, fake_relay(RelayMode::any_key));
  const auto shows = [&](const std::string& line, SwitcherApp::LastResult result) {
    wait_idle();
    EXPECT_EQ(text(ids::RESULT_TEXT), line);
    EXPECT_EQ(app->last_result(), result) << line;
    EXPECT_TRUE(IsWindowVisible(item(ids::RESULT_TEXT))) << line;
    EXPECT_NE(SendMessageW(item(ids::RESULT_ICON), STM_GETICON, 0, 0), 0) << line;
  };
  using R = SwitcherApp::LastResult;
  click(ids::CHECK_SERVERS);
  shows("Server check passed (2 of 2)", R::done);

  tm.net.add("id.example.net", 21116, fake_id_server(IdServerMode::rejects_key));
  type(ids::KEY, SERVER_KEY);
  click(ids::CHECK_SERVERS);
  shows("Server check failed: Key: rejected by the ID server: it has a different key", R::failed);

  type(ids::KEY, "");
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  // No RustDesk program here gives an ID: the switch is done, not confirmed.
  shows("Switched to own servers (id.example.net); RustDesk restarted; not confirmed: RustDesk's program was not "
        "found",
        R::partial);

  no_service();
  confirm(ids::ACTIVATE_PUBLIC);
  shows("Switched to public servers; RustDesk restarted", R::done);

  boxes.answers = {IDYES};
  no_service();
  command(ids::MENU_UNDO);
  shows("Undone: the switch of 2026-07-07 09:05; RustDesk restarted", R::done);

  // The line follows the language.
  choose_language("Deutsch");
  EXPECT_EQ(text(ids::RESULT_TEXT), "Rückgängig gemacht: die Umschaltung vom 2026-07-07 09:05; RustDesk neu gestartet");
}

TEST_F(LastResults, TheBusyLineNamesTheStep) {
  EXPECT_EQ(gui::step_text(gui::WorkStep::checking, Language::English), "Checking servers (up to 3 s)\xE2\x80\xA6");
  save_settings_file(Language::English);
  Gate gate;
  open();
  gate.hold(tm.proc);
  no_service();
  confirm(ids::RESTART);
  ASSERT_TRUE(pump_until([&] { return gate.is_entered(); }));
  EXPECT_EQ(text(ids::BUSY_TEXT), "Restarting RustDesk\xE2\x80\xA6");
  EXPECT_TRUE(IsWindowVisible(item(ids::BUSY_TEXT)));
  gate.release();
  wait_idle();

  // A switch to own servers: its check first, then the RustDesk steps, told
  // by the worker as it comes to them.
  type(ids::RENDEZVOUS, "id.example.net");
  gate.hold(tm.proc);
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  ASSERT_TRUE(pump_until([&] { return gate.is_entered(); }));
  pump();
  EXPECT_EQ(text(ids::BUSY_TEXT), tr(Msg::step_switching, Language::English));
  gate.release();
  wait_idle();
  EXPECT_FALSE(IsWindowVisible(item(ids::BUSY_TEXT)));
}

// The active mode is a badge: its words on a colour of its own per mode.
TEST_F(LastResults, TheModeIsABadgeWithAColourPerMode) {
  save_settings_file(Language::English);
  const struct {
    const char* config;
    Mode mode;
  } cases[] = {{"[options]\ncustom-rendezvous-server = 'rd.example.com'\n", Mode::Custom}, {"[options]\n", Mode::Public}};
  std::vector<COLORREF> colours;
  for (const auto& c : cases) {
    tm.write(user_config_path(), c.config);
    tm.write(service_config_path(), c.config);
    open();
    EXPECT_EQ(text(ids::MODE).rfind(mode_label(c.mode, Language::English), 0), 0u);
    HDC dc = CreateCompatibleDC(nullptr);
    const LRESULT brush = SendMessageW(app->root(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(item(ids::MODE)));
    EXPECT_NE(brush, 0);
    colours.push_back(GetBkColor(dc));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_NE(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    DeleteDC(dc);
    // Just wide enough for its words: a badge, not a bar.
    RECT badge, client;
    GetWindowRect(item(ids::MODE), &badge);
    GetClientRect(app->root(), &client);
    EXPECT_LT(badge.right - badge.left, (client.right - client.left) / 2);
    app.reset();
  }
  EXPECT_NE(colours[0], colours[1]);
}

}  // namespace
}  // namespace zw::test
