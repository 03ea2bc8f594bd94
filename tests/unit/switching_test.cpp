#include <gtest/gtest.h>

#include "common/errors.h"
#include "config/reading.h"
#include "config/switching.h"
#include "config/writing.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::TestMachine;

std::string state_output(const std::string& number_and_state) {
  return "SERVICE_NAME: RustDesk\r\n        STATE              : " + number_and_state + "\r\n";
}

class Switching : public ::testing::Test {
 protected:
  TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);

  std::vector<std::string> sc(const std::string& verb) {
    return {t.proc.system_program("sc.exe"), verb, "RustDesk"};
  }
  void script_stop() {
    t.proc.expect(sc("query"), 0, state_output("4  RUNNING"));
    t.proc.expect(sc("stop"), 0);
    t.proc.expect(sc("query"), 0, state_output("1  STOPPED"));
  }
  void script_start() {
    t.proc.expect(sc("query"), 0, state_output("1  STOPPED"));
    t.proc.expect(sc("start"), 0);
    t.proc.expect(sc("query"), 0, state_output("4  RUNNING"));
  }
};

TEST_F(Switching, CustomStopsWritesThenStarts) {
  const std::string exe = t.file("Program Files/RustDesk/rustdesk.exe");
  t.write(exe, "MZ");
  t.write(user, "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n\n[options]\n");
  script_stop();
  script_start();
  // Where each service command found the user configuration.
  std::vector<bool> written_at_command;
  t.proc.on_run = [&] { written_at_command.push_back(detect_mode(t.read(user)) == Mode::Custom); };

  const std::string text =
      switch_to_custom(m, Profile{"192.0.2.10:21116", "", "", "abc="}, true, "en");

  const std::string backup = path_join(
      backup_dir(t.env), backup_safe_name(user) + ".20260707-090503.bak");
  EXPECT_EQ(text,
            "RustDesk service was stopped.\n"
            "RustDesk processes were terminated.\n"
            "Own RustDesk servers were activated.\n"
            "Configuration changed: " + user + " (backup: " + backup + ")\n"
            "Configuration newly written: " + service + "\n"
            "RustDesk service was started.\n"
            "RustDesk GUI was started: " + exe);
  EXPECT_EQ(written_at_command, (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_EQ(detect_mode(t.read(service)), Mode::Custom);
  EXPECT_TRUE(t.proc.script.empty());
}

TEST_F(Switching, PublicWithoutRestartTouchesNoProcess) {
  t.write(user, "[options]\ncustom-rendezvous-server = '192.0.2.10'\n");
  EXPECT_EQ(switch_to_public(m, false, "en"),
            "Public RustDesk servers were activated.\n"
            "Configuration changed: " + user + " (backup: " +
                path_join(backup_dir(t.env),
                          backup_safe_name(user) + ".20260707-090503.bak") + ")\n"
            "Configuration newly written: " + service);
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_TRUE(t.clock.sleeps.empty());
  EXPECT_EQ(detect_mode(t.read(user)), Mode::Public);
}

TEST_F(Switching, NotesFollowTheLanguageAndTheCompletionNoteComesFirst) {
  t.fs.fail("create_dirs", parent_path(service), "verweigert");
  const std::string text = switch_to_public(m, false, "de");
  EXPECT_EQ(text,
            "Öffentliche RustDesk-Server wurden aktiviert.\n"
            "Konfiguration neu geschrieben: " + user + "\n"
            "Konfiguration konnte nicht geändert werden: " + service + " (verweigert)");
}

TEST_F(Switching, AMissingRendezvousEndsTheSwitchBeforeRustDeskIsStopped) {
  t.write(user, "[options]\n");
  const Profile profile = {"  ", "relay.example", "", ""};
  try {
    switch_to_custom(m, profile, true, "en");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), tr(Msg::missing_server, "en"));
  }
  EXPECT_EQ(t.read(user), "[options]\n");
  EXPECT_FALSE(t.exists(service));
  EXPECT_TRUE(t.proc.calls.empty());
}

TEST_F(Switching, AnErrorAfterTheStopStartsRustDeskAgainAndIsReported) {
  t.write(user, "[options]\n");
  // The existence test of an optional copy fails: that ends the whole switch.
  t.fs.fail("exists", path_join("ProgramData", "RustDesk"), "device not ready");
  script_stop();
  script_start();
  try {
    switch_to_public(m, true, "en");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "device not ready");
  }
  EXPECT_TRUE(t.proc.script.empty());  // stopped, then started again
}

TEST_F(Switching, AFailedStopWritesNothing) {
  t.proc.expect_error(sc("query"), "sc.exe: not found");
  EXPECT_THROW(switch_to_custom(m, Profile{"host", "", "", ""}, true, "en"), Error);
  EXPECT_FALSE(t.exists(user));
  EXPECT_FALSE(t.exists(service));
}

}  // namespace
}  // namespace zw
