// The entries a window starts with: saved values first, then what the user's
// RustDesk configuration names.
#include <gtest/gtest.h>

#include "config/prefill.h"
#include "env/locations.h"
#include "fakes.h"

namespace zw {
namespace {

using test::TestMachine;

// Each entry is settled on its own, so one profile can mix saved values with values from the file.
TEST(Prefill, SavedEntriesWinAndTheUserConfigurationFillsTheRest) {
  const std::string own_user_config =
      "rendezvous_server = 'id.example.net:21116'\n"
      "[options]\n"
      "custom-relay-server = 'config-relay.example.net'\n"
      "api-server = 'http://api.example.net:21114'\n"
      "key = 'KEY='\n";
  // The four values of a Profile stand in the order ID server, relay server, API server, key. An
  // entry takes the first key that has a usable value: with '  ' in rendezvous_server the search
  // goes on to custom-rendezvous-server and finds id.example.net.
  struct Case {
    const char* name;
    Profile saved;
    std::string user_config;     // "" = no file
    std::string service_config;  // "" = no file
    Profile expected;
  } cases[] = {
      {"nothing anywhere", {}, "", "", {}},
      {"saved only", {"saved.example.net", "r", "a", "k"}, "", "", {"saved.example.net", "r", "a", "k"}},
      {"config fills every empty entry", {}, own_user_config, "",
       {"id.example.net:21116", "config-relay.example.net", "http://api.example.net:21114", "KEY="}},
      {"a saved value wins over the config", {"", "saved-relay.example.net", "", ""}, own_user_config, "",
       {"id.example.net:21116", "saved-relay.example.net", "http://api.example.net:21114", "KEY="}},
      {"top-level key before the options", {},
       "relay_server = 'top.example.net'\n[options]\nrelay-server = 'option.example.net'\n", "",
       {"", "top.example.net", "", ""}},
      {"RustDesk's own key before the custom one", {},
       "[options]\ncustom-api-server = 'custom.example.net'\napi-server = 'own.example.net'\n", "",
       {"", "", "own.example.net", ""}},
      // RustDesk writes the public host it last used to rendezvous_server
      // itself; that is no own server.
      {"cached public host skipped", {}, "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n[options]\nkey = 'K'\n", "",
       {"", "", "", "K"}},
      {"blank value falls through to the next key", {},
       "rendezvous_server = '  '\n[options]\ncustom-rendezvous-server = 'id.example.net'\n", "",
       {"id.example.net", "", "", ""}},
      {"only the user configuration is consulted", {}, "[options]\n",
       "[options]\ncustom-api-server = 'service-api.example.net'\nkey = 'SERVICE='\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine tm;
    if (!c.user_config.empty()) tm.write(rustdesk_config_file(tm.env), c.user_config);
    if (!c.service_config.empty()) tm.write(rustdesk_service_config_file(tm.env), c.service_config);
    EXPECT_EQ(profile_from_current_or_settings(tm.machine, Settings{Language::German, c.saved}), c.expected);
  }
}

TEST(Prefill, AnUnreadableConfigurationLeavesTheSavedEntriesAsTheyAre) {
  const Profile saved{"saved.example.net", "", "", ""};
  // The failure may come when looking for the file or when reading it; neither may reach the
  // caller.
  for (const char* op : {"exists", "read"}) {
    SCOPED_TRACE(op);
    TestMachine tm;
    // The file names a key and a relay, both empty in the saved profile, so the comparison would
    // fail if either were taken over.
    tm.write(rustdesk_config_file(tm.env), "[options]\nkey = 'K'\ncustom-relay-server = 'r.example.net'\n");
    tm.fs.fail(op, "RustDesk2.toml");
    EXPECT_EQ(profile_from_current_or_settings(tm.machine, Settings{Language::German, saved}), saved);
  }
}

TEST(Prefill, WithoutAppDataTheConfigurationCannotBeFoundAndThatIsAnError) {
  // The window's start reports it rather than opening with guessed entries.
  TestMachine tm;
  // Unlike a file that can't be read, a missing APPDATA isn't passed over: there is no path to
  // look at, and the Error goes through to the caller.
  tm.env.vars.erase("APPDATA");
  EXPECT_THROW(profile_from_current_or_settings(tm.machine, Settings{}), Error);
}

}  // namespace
}  // namespace zw
