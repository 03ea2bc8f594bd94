// The two switch actions: saving first, the log entry under one time stamp,
// the status refresh, and errors in a box and the log.
#include "common/errors.h"
#include "config/reading.h"
#include "fake_relay_api.h"
#include "harness.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw::test {
namespace {

using SwitchActions = ActionTest;

TEST_F(SwitchActions, OwnServersSwitchSavesWritesAndLogsUnderOneTimeStamp) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\nkey = 'old'\n");
  open();
  type(ids::RENDEZVOUS, " id.example.net ");
  type(ids::RELAY, "relay.example.net");
  type(ids::KEY, "K=");
  tm.net.add("relay.example.net", 21117, fake_relay(RelayMode::any_key));
  no_service();
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();

  const std::string entry = log();
  const std::string checked = "ID server id.example.net:21116: answers as a RustDesk ID server (0 ms)\n"
                              "Key: accepted by the ID server\n"
                              "Relay server relay.example.net:21117: passes data on (0 ms)\n"
                              "Key: " + tr(Msg::check_key_form, Language::English) + "\n";
  EXPECT_EQ(entry.rfind("[09:05:03] " + checked + tr(Msg::processes_killed, Language::English) + "\n" + tr(Msg::custom_done, Language::English) + "\n", 0), 0u)
      << entry;
  EXPECT_EQ(count(entry, "[09:05:03]"), 1u);
  EXPECT_NE(entry.find(user_config_path()), std::string::npos);
  EXPECT_NE(entry.find(service_config_path()), std::string::npos);
  // Without a program to ask for its ID, the confirmation can only say so.
  const std::string end = tr(Msg::exe_not_found, Language::English) +
                          "\nRustDesk's registration could not be confirmed: RustDesk's program was not found\n\n";
  EXPECT_EQ(entry.substr(entry.size() - end.size()), end);
  EXPECT_TRUE(boxes.shown.empty());

  const std::string config = tm.read(user_config_path());
  EXPECT_NE(config.find("custom-rendezvous-server = \"id.example.net\""), std::string::npos) << config;
  EXPECT_NE(config.find("relay-server = \"relay.example.net\""), std::string::npos) << config;
  EXPECT_TRUE(tm.exists(service_config_path()));
  EXPECT_EQ(tm.read(settings_path()),
            "{\n  \"language\": \"en\",\n  \"put_back_unless_online\": true,\n  \"rendezvous\": \"id.example.net\",\n  \"relay\": \"relay.example.net\",\n"
            "  \"api\": \"\",\n  \"key\": \"K=\",\n  \"app\": \"RustDesk\"\n}\n");
  // Mode and status were read again; with neither RustDesk's service nor its
  // program here, both say that nothing uses the files yet.
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Custom, Language::English) + " (id.example.net) – " +
                                 tr(Msg::badge_not_installed, Language::English));
  EXPECT_EQ(text(ids::STATUS).rfind("mode: " + mode_label(Mode::Custom, Language::English) + "\n", 0), 0u);
  EXPECT_NE(text(ids::STATUS).find(tr(Msg::rustdesk_not_installed, Language::English)), std::string::npos);
}

TEST_F(SwitchActions, PublicSwitchLeavesEntriesAndSettingsAlone) {
  save_settings_file(Language::German, "saved.example.net");
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  const std::string before = tm.read(settings_path());
  open();
  // RustDesk's service can't be asked here, and the service has no copy: the
  // user's copy counts.
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Custom, Language::German) + " (id.example.net)");
  type(ids::RENDEZVOUS, "typed.example.net");
  no_service();
  confirm(ids::ACTIVATE_PUBLIC);
  wait_idle();
  EXPECT_EQ(text(ids::RENDEZVOUS), "typed.example.net");
  EXPECT_EQ(tm.read(settings_path()), before);
  EXPECT_EQ(tm.read(user_config_path()).find("custom-rendezvous-server"), std::string::npos);
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Public, Language::German) + " – " +
                                 tr(Msg::badge_not_installed, Language::German));
  EXPECT_NE(log().find(tr(Msg::public_done, Language::German)), std::string::npos);
  EXPECT_EQ(count(log(), "[09:05:03]"), 1u);
}

TEST_F(SwitchActions, FailingSwitchShowsTheErrorAndKeepsModeAndStatus) {
  open();
  const std::string mode_before = text(ids::MODE), status_before = text(ids::STATUS);
  // Changed behind the window: a refresh would show it.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'other.example.net'\n");
  // Another run holds the lock: the switch fails before it has done anything.
  tm.lock.busy = true;
  const std::string busy = tr(Msg::machine_busy, Language::German);
  type(ids::RENDEZVOUS, "id.example.net");
  click(ids::ACTIVATE_CUSTOM);
  wait_idle();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
  EXPECT_EQ(boxes.shown[0].title, APP_NAME);
  EXPECT_EQ(boxes.shown[0].text, busy);
  // The check's line stays in the log: it ran and passed before the switch failed.
  const std::string entry = log();
  EXPECT_EQ(entry.substr(entry.find('\n') + 1), "Error: " + busy + "\n\n") << entry;
  EXPECT_EQ(entry.rfind("[09:05:03] ID", 0), 0u) << entry;
  EXPECT_EQ(text(ids::MODE), mode_before);
  EXPECT_EQ(text(ids::STATUS), status_before);
  // The entries were stored before the switch began.
  EXPECT_NE(tm.read(settings_path()).find("\"rendezvous\": \"id.example.net\""), std::string::npos);
}

// An operation that fails after RustDesk was stopped reports what it did
// before the error; the window shows that, then the error, and reads the
// mode and status again, as files may have changed. The service's start
// after the stop is cut off at its time limit.
class HalfFailed : public ActionTest, public ::testing::WithParamInterface<int> {};

TEST_P(HalfFailed, LogShowsTheNotesThenTheErrorAndModeAndStatusAreReadAgain) {
  open();
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Public, Language::German));
  // Changed behind the window too, so that a restart has something to show.
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'other.example.net'\n");
  type(ids::RENDEZVOUS, "id.example.net");
  // The service is stopped already; its start hangs and is ended; the second
  // start gets it running.
  tm.service_in("STOPPED");
  tm.services.starts.push_back(ServiceControl::times_out("program"));
  if (GetParam() == ids::RESTART)
    confirm(ids::RESTART);
  else
    click(GetParam());
  wait_idle();
  // In the window's language, like the lines before it.
  const std::string error = "program wurde nicht innerhalb von 20 Sekunden fertig und wurde beendet.";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
  EXPECT_EQ(boxes.shown[0].text, error);
  const std::string entry = log();
  // A switch's check passed first: its line comes before what the switch did.
  const std::string killed =
      tr(Msg::service_already_stopped, Language::German) + "\n" + tr(Msg::processes_killed, Language::German) + "\n";
  EXPECT_EQ(entry.find(killed), GetParam() == ids::ACTIVATE_CUSTOM ? entry.find('\n') + 1
                                                                   : std::string("[09:05:03] ").size())
      << entry;
  EXPECT_EQ(entry.find(tr(Msg::custom_done, Language::German)) != std::string::npos, GetParam() == ids::ACTIVATE_CUSTOM);
  const std::string tail = tr(Msg::exe_not_found, Language::German) + "\nError: " + error + "\n\n";
  EXPECT_EQ(entry.substr(entry.size() - tail.size()), tail) << entry;
  EXPECT_EQ(text(ids::MODE).rfind(mode_label(Mode::Custom, Language::German), 0), 0u);  // and the server in effect, if any
  EXPECT_EQ(text(ids::STATUS).rfind(tr(Msg::path_mode, Language::German) + ": " + mode_label(Mode::Custom, Language::German) + "\n", 0), 0u);
}

// A switch that wrote its files but after which RustDesk's service won't
// start again has failed: the box and the last-result line name the step,
// the log keeps what was done, and the status shows the note that the next
// run starts RustDesk by.
TEST_F(SwitchActions, ASwitchAfterWhichRustDeskStaysDownIsAFailure) {
  save_settings_file(Language::English);
  tm.write(user_config_path(), "[options]\ncustom-rendezvous-server = 'id.example.net'\n");
  open();
  tm.service_in("RUNNING");
  tm.services.starts.push_back(ServiceControl::refuses("Access is denied."));
  confirm(ids::ACTIVATE_PUBLIC);
  wait_idle();
  const std::string error =
      "RustDesk service could not be started again (Access is denied.); "
      "the next switch, undo or restart of RustDesk starts it again.";
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::error);
  EXPECT_EQ(boxes.shown[0].text, error);
  const std::string entry = log();
  EXPECT_NE(entry.find(tr(Msg::public_done, Language::English) + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find(tr(Msg::service_start_failed, Language::English) + ": Access is denied.\n"), std::string::npos)
      << entry;
  const std::string tail = "Error: " + error + "\n\n";
  EXPECT_EQ(entry.substr(entry.size() - tail.size()), tail) << entry;
  EXPECT_EQ(app->last_result(), SwitcherApp::LastResult::failed);
  const std::string result = text(ids::RESULT_TEXT);
  EXPECT_EQ(result.substr(result.size() - error.size()), error) << result;
  EXPECT_EQ(text(ids::MODE), mode_label(Mode::Public, Language::English));
  EXPECT_NE(text(ids::STATUS).find(tr(Msg::interrupted_run, Language::English)), std::string::npos)
      << text(ids::STATUS);
}

INSTANTIATE_TEST_SUITE_P(Actions, HalfFailed, ::testing::Values(ids::ACTIVATE_CUSTOM, ids::RESTART),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == ids::RESTART ? std::string("Restart") : std::string("Switch");
                         });

}  // namespace
}  // namespace zw::test
