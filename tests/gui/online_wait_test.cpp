// After a switch to own servers the window waits for RustDesk to come online
// there: the busy line counts down, Keep anyway and Put back now end the
// wait, and with nobody at the window the switch is put back by itself.
#include <atomic>

#include "common/path.h"
#include "env/settings.h"
#include "harness.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

const std::string OLD = "[options]\ncustom-rendezvous-server = 'old.example.org'\n";

class OnlineWait : public ActionTest {
 public:
  const std::string exe = tm.file("Program Files/RustDesk/rustdesk.exe");
  // The new ID server has 123456789 online once this is set.
  std::atomic<bool> registered{false};
  // The query of this poll (from 1) waits in `gate` until released.
  int hold_at = 0;
  std::atomic<int> polls{0};
  Gate gate;

  // RustDesk's program answers --get-id; the ID server's query port
  // answers from `registered`.
  void SetUp() override {
    save_settings_file(Language::English);
    tm.write(user_config_path(), OLD);
    tm.write(exe, "MZ");
    tm.fs.admin_only_folders.insert(parent_path(exe));
    no_service();
    tm.proc.on_run = [this] {
      if (tm.proc.calls.back() == std::vector<std::string>{exe, "--get-id"})
        tm.proc.expect({exe, "--get-id"}, 0, "123456789\r\n");
    };
    FakeNetwork::Server query;
    query.answer = [this](const std::string& request) {
      if (++polls == hold_at) {
        SetEvent(gate.entered.get());
        WaitForSingleObject(gate.released.get(), INFINITE);
      }
      SeenIds seen;
      if (registered) seen.insert("123456789");
      return id_server_reply(IdServerMode::answers, request, seen);
    };
    tm.net.add("id.example.com", 21115, query);
    // Put back, RustDesk is online at the old servers at once.
    tm.net.add("old.example.org", 21115, fake_id_server(IdServerMode::answers, {"123456789"}));
  }
  void switch_to_new() {
    type(ids::RENDEZVOUS, "id.example.com");
    click(ids::ACTIVATE_CUSTOM);
  }
  // Switches and waits until the worker is held at poll `n`.
  void switch_and_hold_at(int n) {
    hold_at = n;
    ResetEvent(gate.entered.get());
    ResetEvent(gate.released.get());
    switch_to_new();
    ASSERT_TRUE(pump_until([this] { return gate.is_entered(); }));
    pump();
  }
  bool visible(int id) const { return IsWindowVisible(item(id)) != FALSE; }
  bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
  bool switched() { return tm.read(user_config_path()).find("id.example.com") != std::string::npos; }
};

TEST_F(OnlineWait, TheBusyLineCountsDownAndEachAnswerEndsTheWait) {
  const struct Case {
    int button;
    bool put_back;
    const char* headline;
    const char* log_end;
  } cases[] = {
      {ids::KEEP_ANYWAY, false,
       "Switched to own servers (id.example.com); RustDesk restarted; not confirmed: the switch was kept before "
       "the answer came",
       "RustDesk's registration could not be confirmed: the switch was kept before the answer came"},
      {ids::PUT_BACK_NOW, true, "Put back: RustDesk did not come online at id.example.com",
       "The switch was put back: RustDesk is on old.example.org again.\n"
       "RustDesk is online at old.example.org as 123 456 789 (after 0 s)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    tm.write(user_config_path(), OLD);
    polls = 0;
    open();
    EXPECT_FALSE(visible(ids::KEEP_ANYWAY));
    // Asked at once and after 2 s: the third question is held.
    switch_and_hold_at(3);
    EXPECT_EQ(text(ids::BUSY_TEXT), "Waiting for RustDesk to come online at id.example.com… 118 s");
    EXPECT_TRUE(visible(ids::KEEP_ANYWAY) && visible(ids::PUT_BACK_NOW));
    EXPECT_TRUE(enabled(ids::KEEP_ANYWAY) && enabled(ids::PUT_BACK_NOW));
    EXPECT_FALSE(enabled(ids::PUT_BACK_CHOICE)) << "the running switch has taken it";
    EXPECT_TRUE(switched());
    click(c.button);
    EXPECT_FALSE(enabled(ids::KEEP_ANYWAY) || enabled(ids::PUT_BACK_NOW)) << "one answer per wait";
    gate.release();
    wait_idle();
    EXPECT_EQ(switched(), !c.put_back);
    EXPECT_EQ(polls, 3) << "the answer was taken at the next poll";
    EXPECT_EQ(text(ids::RESULT_TEXT), c.headline);
    EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::partial);
    const std::string entry = trim(log());
    EXPECT_EQ(entry.substr(entry.size() - std::min(entry.size(), std::string(c.log_end).size())), c.log_end) << entry;
    EXPECT_FALSE(visible(ids::KEEP_ANYWAY) || visible(ids::PUT_BACK_NOW));
    EXPECT_TRUE(boxes.shown.empty());
    app.reset();
  }
}

// Nobody needs to be at the window: the wait ends by itself, and puts the
// switch back unless the choice was turned off.
TEST_F(OnlineWait, UnattendedTheWaitEndsByItselfAndPutsBackAsChosen) {
  const struct Case {
    const char* name;
    bool registers;
    bool choice;
    bool put_back;
    const char* headline;
    SwitcherApp::LastResult result;
  } cases[] = {
      {"online", true, true, false, "Online at id.example.com as 123 456 789", SwitcherApp::LastResult::done},
      {"never online", false, true, true, "Put back: RustDesk did not come online at id.example.com",
       SwitcherApp::LastResult::partial},
      {"never online, kept", false, false, false, "Switched, but RustDesk did not come online at id.example.com",
       SwitcherApp::LastResult::partial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tm.write(user_config_path(), OLD);
    registered = c.registers;
    open();
    if (!c.choice) click(ids::PUT_BACK_CHOICE);
    switch_to_new();
    wait_idle();
    EXPECT_EQ(switched(), !c.put_back);
    EXPECT_EQ(text(ids::RESULT_TEXT), c.headline);
    EXPECT_EQ(app->last_result(), c.result);
    EXPECT_TRUE(boxes.shown.empty());
    if (c.put_back) {
      EXPECT_NE(log().find("RustDesk did not come online at id.example.com within 120 s.\n"), std::string::npos) << log();
    }
    app.reset();
  }
}

TEST_F(OnlineWait, ClosingWhileItWaitsAsksAndYesKeepsTheSwitch) {
  open();
  switch_and_hold_at(2);
  SendMessageW(app->root(), WM_CLOSE, 0, 0);  // No: the default
  pump();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, tr_filled(Msg::close_while_confirming, Language::English,
                                           {{"server", "id.example.com"}}));
  EXPECT_EQ(boxes.shown[0].default_button, gui::DefaultButton::no);
  ASSERT_TRUE(app->root());
  EXPECT_EQ(app->phase(), SwitcherApp::Phase::confirming);
  boxes.answers.push_back(IDYES);
  SendMessageW(app->root(), WM_CLOSE, 0, 0);
  pump();
  gate.release();
  ASSERT_TRUE(pump_until([this] { return !app->root(); })) << "the window goes once the run has ended";
  EXPECT_TRUE(switched()) << "closing keeps the switch";
}

// Test servers asks the ID server about this computer too; that never
// fails the check.
TEST_F(OnlineWait, TestServersEndsWithTheLineForThisComputer) {
  open();
  type(ids::RENDEZVOUS, "id.example.com");
  click(ids::CHECK_SERVERS);
  wait_idle();
  EXPECT_EQ(split_lines(trim(log())).back(), "This computer (ID 123 456 789): not registered at id.example.com");
  EXPECT_EQ(text(ids::RESULT_TEXT), "Server check passed (1 of 1)");
  EXPECT_FALSE(switched());
}

// The choice is kept with the language, not with the entries.
TEST_F(OnlineWait, ThePutBackChoiceIsSavedAsAWindowPreference) {
  open();
  EXPECT_EQ(SendMessageW(item(ids::PUT_BACK_CHOICE), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(label(ids::PUT_BACK_CHOICE),
            "Put the old servers back if RustDesk does not come online at the new server within 2 minutes");
  click(ids::PUT_BACK_CHOICE);
  EXPECT_FALSE(load_settings(tm.machine).put_back_unless_online);
  app.reset();
  open();
  EXPECT_EQ(SendMessageW(item(ids::PUT_BACK_CHOICE), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  choose_language("Deutsch");
  EXPECT_EQ(label(ids::PUT_BACK_CHOICE), "Die alten Server zurückholen, wenn RustDesk nicht innerhalb von 2 Minuten "
                                         "beim neuen Server online ist");
  EXPECT_FALSE(load_settings(tm.machine).put_back_unless_online) << "a language change keeps it";
}

}  // namespace
}  // namespace zw::test
