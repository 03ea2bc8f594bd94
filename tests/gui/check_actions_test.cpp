// The server check in the window: "Test servers" and its menu item, and the
// check before "Activate own servers" with its question when a check fails.
#include "fake_relay_api.h"
#include "harness.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using CheckActions = ActionTest;

// Typed only in the first test, where the fake ID server is set to reject the key.
const std::string KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

// One check meets three outcomes at once: a server that answers, a key it rejects and an API
// address that cannot be tried. Each gets its own line, and the result as a whole is failed.
TEST_F(CheckActions, TestServersLogsALineEachAndChangesNothing) {
  save_settings_file(Language::English);
  open();
  EXPECT_EQ(label(ids::CHECK_SERVERS), "Test servers");
  EXPECT_EQ(menu_label(ids::MENU_CHECK), "Test servers");
  // The field gets the name without a port, so the check has to add 21116 itself to reach this
  // fake.
  tm.net.add("id.example.net", 21116, fake_id_server(IdServerMode::rejects_key));
  type(ids::RENDEZVOUS, "id.example.net");
  type(ids::API, "api.example.net");
  type(ids::KEY, KEY);
  click(ids::CHECK_SERVERS);
  wait_idle();
  EXPECT_EQ(log(),
            "[09:05:03] ID server id.example.net:21116: answers as a RustDesk ID server (0 ms)\n"
            "Key: rejected by the ID server: it has a different key\n"
            "API server api.example.net: not checked: the URL must begin with http:// or https://\n\n");
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::failed);
  // A check only asks the servers: it runs no command and writes neither RustDesk's user nor its
  // service configuration.
  EXPECT_TRUE(tm.proc.calls.empty());
  EXPECT_FALSE(tm.exists(user_config_path()));
  EXPECT_FALSE(tm.exists(service_config_path()));

  // The menu item does the same; every server answers now.
  type(ids::API, "");
  // With both fields empty their lines disappear from the entry, and the same fake that rejected
  // the key now counts as a full success.
  type(ids::KEY, "");
  command(ids::MENU_CHECK);
  wait_idle();
  // Both entries carry the same stamp, so the search from the end picks out the second one.
  EXPECT_EQ(log().substr(log().rfind("[09:05:03]")),
            "[09:05:03] ID server id.example.net:21116: answers as a RustDesk ID server (0 ms)\n\n");
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::done);
  EXPECT_TRUE(IsWindowEnabled(item(ids::CHECK_SERVERS)));

  // Without an ID server there is nothing to check.
  type(ids::RENDEZVOUS, " ");
  click(ids::CHECK_SERVERS);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::warning);
  EXPECT_EQ(boxes.shown[0].text, tr(Msg::missing_server, Language::English));
}

TEST_F(CheckActions, AFailedCheckAsksBeforeSwitchingAndNoChangesNothing) {
  save_settings_file(Language::English);
  // Read before the window opens, to compare with the file after the refusal.
  const std::string saved = tm.read(settings_path());
  open();
  tm.net.add("id.example.net", 21116, fake_id_server(IdServerMode::silent));
  type(ids::RENDEZVOUS, "id.example.net");
  click(ids::ACTIVATE_CUSTOM);  // no answer given: No
  wait_idle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::question);
  // The question lists the failing lines; No is the default and is logged.
  EXPECT_EQ(boxes.shown[0].default_button, gui::DefaultButton::no);
  // The failing lines stand between two empty lines; matching the words on both sides shows that
  // nothing else was listed with them.
  EXPECT_NE(boxes.shown[0].text.find("failed:\n\nID server id.example.net:21116: no answer within 3 seconds\n\nWith"),
            std::string::npos)
      << boxes.shown[0].text;
  // The check and the answer are separate entries, each with its own stamp and closing empty line.
  EXPECT_EQ(log(), "[09:05:03] ID server id.example.net:21116: no answer within 3 seconds\n\n"
                   "[09:05:03] Not switched: you chose No\n\n");
  EXPECT_TRUE(tm.proc.calls.empty());
  EXPECT_FALSE(tm.exists(user_config_path()));
  // Declined is a result of its own, although the check before it failed: the user's answer
  // decides what is shown.
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::declined);
  EXPECT_EQ(text(ids::RESULT_TEXT), "Not switched: you chose No");
  // A server the user declined does not become the saved one.
  EXPECT_EQ(tm.read(settings_path()), saved);
}

TEST_F(CheckActions, YesSwitchesAnywayWithoutCheckingAgain) {
  save_settings_file(Language::German);
  open();
  tm.net.add("id.example.net", 21116, fake_id_server(IdServerMode::garbage));
  type(ids::RENDEZVOUS, "id.example.net");
  // The answer is set before the click, because the question comes up while the check's end is
  // being handled.
  boxes.answers = {IDYES};
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The placeholder in the question's text must have been replaced by the failing lines.
  EXPECT_EQ(boxes.shown[0].text.find("{lines}"), std::string::npos);
  EXPECT_NE(boxes.shown[0].text.find("ID-Server id.example.net:21116: " + tr(Msg::check_not_rustdesk, Language::German)),
            std::string::npos);
  // One connection in all: after Yes the switch goes ahead on the first check's result.
  EXPECT_EQ(tm.net.connects().size(), 1u);
  const std::string entry = log();
  EXPECT_EQ(entry.rfind("[09:05:03] ID-Server id.example.net:21116: " + tr(Msg::check_not_rustdesk, Language::German) + "\n", 0),
            0u)
      << entry;
  EXPECT_NE(entry.find(tr(Msg::custom_done, Language::German)), std::string::npos) << entry;
  EXPECT_NE(tm.read(user_config_path()).find("id.example.net"), std::string::npos);
  // Switched; without a RustDesk program here nothing confirms it.
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::partial);
}

TEST_F(CheckActions, APassedCheckSwitchesAndLogsItsLinesFirst) {
  save_settings_file(Language::English);
  open();
  type(ids::RENDEZVOUS, "id.example.net");
  type(ids::RELAY, "relay.example.net:9000");
  // Only the relay needs a fake of its own here. It listens on 9000, so the check must use the
  // port typed in the field.
  tm.net.add("relay.example.net", 9000, fake_relay(RelayMode::any_key));
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();
  EXPECT_TRUE(boxes.shown.empty());
  const std::string entry = log();
  // A match at position 0 fixes the order: both check lines, then the switch's first note, all
  // under one stamp. A passed check therefore shares its entry with the switch, unlike a declined
  // one.
  EXPECT_EQ(entry.rfind("[09:05:03] ID server id.example.net:21116: answers as a RustDesk ID server (0 ms)\n"
                        "Relay server relay.example.net:9000: passes data on (0 ms)\n" +
                            tr(Msg::processes_killed, Language::English) + "\n",
                        0),
            0u)
      << entry;
  EXPECT_NE(entry.find(tr(Msg::custom_done, Language::English)), std::string::npos);
}

}  // namespace
}  // namespace zw::test
