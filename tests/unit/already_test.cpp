// "Already set" is what RustDesk reads: a switch leaves every copy alone that
// RustDesk already reads the request from, and the check passes wherever the
// switch would change nothing, however RustDesk or a person laid the file out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "config/already.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "env/locations.h"
#include "fakes.h"
#include "ops/compliance.h"
#include "ops/switch.h"

namespace zw {
namespace {

using test::TestMachine;

constexpr SwitchOptions RESTART{true, false};

const Profile ID_ALONE{"id.example.com", "", "", ""};
const Profile FULL{"id.example.com", "relay.example.com", "https://api.example.com", "K="};
const Profile OTHER{"other.example.com", "", "", ""};

// The file as RustDesk's serializer saves it: its five top-level scalars,
// `cache` as the server that answered, the options (plain values only) in
// `order` (a permutation of their sorted indices) and single-quoted.
std::string saved_by_rustdesk(const std::string& bytes, const std::string& cache,
                              std::vector<size_t> order = {}) {
  const RustDeskView view = rustdesk_view(bytes);
  std::vector<std::pair<std::string, std::string>> options(view.options.begin(), view.options.end());
  if (order.empty())
    for (size_t i = options.size(); i-- > 0;) order.push_back(i);
  std::string out = "rendezvous_server = '" + cache +
                    "'\nnat_type = 1\nserial = 0\nunlock_pin = ''\ntrusted_devices = ''\n\n[options]\n";
  for (const size_t i : order) out += options[i].first + " = '" + options[i].second + "'\n";
  return out;
}

struct Machine2 {
  TestMachine t;
  std::string user = rustdesk_config_file(t.env), service = rustdesk_service_config_file(t.env);
  Machine2() {
    t.service_in("RUNNING");
    t.write(t.file("Program Files/RustDesk/rustdesk.exe"), "MZ");
  }
  void both(const std::string& bytes) {
    t.write(user, bytes);
    t.write(service, bytes);
  }
  size_t backups() {
    const std::string dir = backup_dir(t.env);
    if (!t.exists(dir)) return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
};

bool passes(Machine& m, const std::string& check) { return check_machine(m, *parse_check(check)).passed; }

// Over files as RustDesk saves them and as people write them, each in both
// copies: where the switch changes nothing, the check for the same servers
// passes; for the public servers, and for the ID server alone where RustDesk
// reads no relay, API or key, the two agree exactly. `noop` names the
// switches that change nothing: P public, I the ID server alone, F all four
// entries, O another ID server.
TEST(AlreadySet, TheSwitchChangesNothingWhereTheCheckPasses) {
  const std::string saved_full =
      "rendezvous_server = 'id.example.com:21116'\nnat_type = 1\nserial = 0\nunlock_pin = ''\n"
      "trusted_devices = ''\n\n[options]\nkey = 'K='\napi-server = 'https://api.example.com'\n"
      "custom-rendezvous-server = 'id.example.com'\nrelay-server = 'relay.example.com'\n"
      "custom-relay-server = 'relay.example.com'\n";
  struct Case {
    const char* name;
    std::string text;
    const char* noop;
  } cases[] = {
      {"RustDesk's own, all four", saved_full, "F"},
      {"RustDesk's own, other order, custom- forms left behind",
       saved_by_rustdesk(saved_full, "id.example.com:21116", {4, 0, 2, 1, 3}), "F"},
      {"RustDesk's own, the ID server alone",
       "rendezvous_server = 'id.example.com:21116'\nnat_type = 1\nserial = 0\nunlock_pin = ''\n"
       "trusted_devices = ''\n\n[options]\ncustom-rendezvous-server = 'id.example.com'\n",
       "I"},
      {"RustDesk's own on the public servers",
       "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nnat_type = 1\nserial = 0\nunlock_pin = ''\n"
       "trusted_devices = ''\n\n[options]\nlocal-ip-addr = '192.168.1.20'\n",
       "P"},
      {"posted: double quotes, ports, other case, the top-level lines",
       "rendezvous_server = \"id.example.com:21116\"\nrelay_server = \"relay.example.com\"\n\n"
       "[options]\ncustom-rendezvous-server = \"ID.Example.com:21116\"\n"
       "relay-server = \"relay.example.com:21117\"\napi-server = \"HTTPS://api.example.com:443/\"\n"
       "key = \"K=\"\n",
       "F"},
      {"posted: the old top-level line alone", "rendezvous_server = 'id.example.com'\n", ""},
      {"an empty options table", "[options]\n", "P"},
      {"RustDesk can't read it", "[options\ncustom-rendezvous-server = 'id.example.com'\n", "P"},
      {"another relay", "[options]\ncustom-rendezvous-server = 'id.example.com'\nrelay-server = 'r2'\n", ""},
      {"this program's own output", insert_custom_server_settings("[options]\nav1-test = 'Y'\n", FULL), "F"},
  };
  const struct Request {
    char code;
    std::optional<Profile> profile;  // nothing: public
    const char* check;
  } requests[] = {{'P', std::nullopt, "public"},
                  {'I', ID_ALONE, "custom=id.example.com"},
                  {'F', FULL, "custom=id.example.com:21116"},
                  {'O', OTHER, "custom=other.example.com"}};
  for (const auto& c : cases) {
    const RustDeskView view = rustdesk_view(c.text);
    const bool id_alone = !option_value(view, keys::OPTION_RELAY) && !option_value(view, keys::OPTION_API) &&
                          !option_value(view, keys::OPTION_KEY);
    for (const auto& r : requests) {
      Machine2 m;
      m.both(c.text);
      const bool passed = passes(m.t.machine, r.check);
      const OperationResult result =
          r.profile ? switch_to_custom(m.t.machine, *r.profile, RESTART) : switch_to_public(m.t.machine, RESTART);
      const bool noop = result.outcome == RunOutcome::NothingToDo;
      const std::string shown = std::string(c.name) + " / " + r.code;
      EXPECT_EQ(noop, std::string(c.noop).find(r.code) != std::string::npos) << shown;
      if (noop) {
        EXPECT_TRUE(passed) << shown;
        EXPECT_TRUE(m.t.services.calls.empty()) << shown;
        EXPECT_EQ(m.backups(), 0u) << shown;
        EXPECT_EQ(m.t.read(m.user), c.text) << shown;
      }
      if (r.code == 'P' || (r.code == 'I' && id_alone)) {
        EXPECT_EQ(noop, passed) << shown;
      }
    }
  }
}

// Switched, saved back by RustDesk with its cache of the server that
// answered, switched again: nothing to change, nothing stopped or backed up,
// every byte as RustDesk left it; and the check passes.
TEST(AlreadySet, ASwitchRepeatedAfterRustDeskSavedTheFileChangesNothing) {
  const std::string own_saved =
      "rendezvous_server = 'old.example.com:21116'\nnat_type = 1\nserial = 0\nunlock_pin = ''\n"
      "trusted_devices = ''\n\n[options]\ncustom-rendezvous-server = 'old.example.com'\n"
      "local-ip-addr = '192.168.1.20'\nenable-lan-discovery = 'N'\n";
  const struct {
    const char* name;
    std::string before;
  } files[] = {
      {"RustDesk's own on other servers", own_saved},
      {"posted", "[options]\r\n\"custom-rendezvous-server\" = \"old\"\r\nkey = \"X\"\r\n"},
      {"public, RustDesk's own", saved_by_rustdesk("[options]\nav1-test = 'Y'\nallow-auto-update = 'N'\n",
                                                   "rs-ny.rustdesk.com:21116")},
  };
  const struct {
    std::optional<Profile> profile;
    const char* cache;
    const char* check;
  } switches[] = {{FULL, "id.example.com:21116", "custom=id.example.com"},
                  {ID_ALONE, "id.example.com:21116", "custom=id.example.com"},
                  {std::nullopt, "rs-ny.rustdesk.com:21116", "public"}};
  for (const auto& f : files) {
    for (const auto& s : switches) {
      Machine2 m;
      m.both(f.before);
      const auto run = [&] {
        return s.profile ? switch_to_custom(m.t.machine, *s.profile, RESTART) : switch_to_public(m.t.machine, RESTART);
      };
      const std::string shown = std::string(f.name) + " / " + s.check;
      const OperationResult first = run();
      ASSERT_NE(first.outcome, RunOutcome::Failed) << shown;
      for (const std::string& path : {m.user, m.service}) m.t.write(path, saved_by_rustdesk(m.t.read(path), s.cache));
      const std::string user = m.t.read(m.user), service = m.t.read(m.service);
      const size_t backups = m.backups();
      m.t.services.calls.clear();
      const OperationResult again = run();
      EXPECT_EQ(again.outcome, RunOutcome::NothingToDo) << shown;
      EXPECT_TRUE(m.t.services.calls.empty()) << shown;
      EXPECT_EQ(m.backups(), backups) << shown;
      EXPECT_EQ(m.t.read(m.user), user) << shown;
      EXPECT_EQ(m.t.read(m.service), service) << shown;
      EXPECT_TRUE(passes(m.t.machine, s.check)) << shown;
    }
  }
}

TEST(AlreadySet, ServerValuesAsRustDeskTakesThem) {
  struct Case {
    const char* key;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"custom-rendezvous-server", "ID.example.com", "id.example.com:21116", true},
      {"custom-rendezvous-server", "[::1]", "[::1]:21116", true},
      {"custom-rendezvous-server", "id.example.com:21117", "id.example.com", false},
      {"relay-server", "relay.example.com:21117", " relay.example.com ", true},
      {"relay-server", "relay.example.com:21116", "relay.example.com", false},
      {"api-server", "HTTPS://API.example.com:443/", "https://api.example.com", true},
      {"api-server", "http://api.example.com:80", "http://api.example.com", true},
      {"api-server", "http://api.example.com:443", "http://api.example.com", false},
      {"api-server", "https://api.example.com/Path", "https://api.example.com/path", false},
      {"key", "K=", " K= ", true},
      {"key", "k=", "K=", false},
      {"key", "", "  ", true},
      {"relay-server", "", "relay.example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_server_value(c.key, c.a, c.b), c.same) << c.key << ": " << c.a << " | " << c.b;
}

// A switch where no copy can be changed, every one refused or unreadable or
// without a place for its backup, has nothing to stop RustDesk for.
TEST(AlreadySet, ASwitchWhereNoFileCanChangeStopsNothing) {
  for (const char* why : {"refused form", "unreadable", "backup folder taken by a file"}) {
    // An inline options table is a form the rewriting refuses.
    const std::string own = why == std::string("refused form") ? "options = { custom-rendezvous-server = 'own' }\n"
                                                               : "[options]\ncustom-rendezvous-server = 'own'\n";
    Machine2 m;
    m.both(own);
    if (why == std::string("unreadable")) {
      m.t.fs.fail("read", m.user, "access denied");
      m.t.fs.fail("read", m.service, "access denied");
    }
    if (why == std::string("backup folder taken by a file")) m.t.write(backup_dir(m.t.env), "not a folder");
    const OperationResult result = switch_to_public(m.t.machine, RESTART);
    EXPECT_EQ(result.outcome, RunOutcome::Partial) << why;
    EXPECT_TRUE(m.t.services.calls.empty()) << why;
    EXPECT_FALSE(result.rustdesk_stopped) << why;
    EXPECT_EQ(m.t.read(m.user), own) << why;
    EXPECT_EQ(m.t.read(m.service), own) << why;
  }
}

}  // namespace
}  // namespace zw
