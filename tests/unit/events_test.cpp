// The event each run leaves in the system's log, through the machine layer:
// its number by action and outcome, its level, and the history's facts as
// the strings its message takes in.
#include <gtest/gtest.h>

#include <functional>

#include "config/backup_sets.h"
#include "env/events.h"
#include "env/locations.h"
#include "env/trail.h"
#include "fakes.h"
#include "ops/runner.h"
#include "ops/switch.h"
#include "ops/undo.h"

// A namespace of its own: the unity build puts this file together with
// others whose constants have the same short names.
namespace zw::events_test {

using test::TestMachine;

constexpr SwitchOptions NO_RESTART{false, false};
constexpr SwitchOptions RESTART{true, false};
const std::string KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";
const Profile OWN{" id.example.com ", "relay.example.com", "", KEY};

// The strings of a run's event by name, as events.h numbers them.
struct RunStrings {
  std::string user, id_server, relay, api, key, files, undone, error;
};

RunStrings strings_of(const LogEvent& e) {
  EXPECT_EQ(e.strings.size(), 8u);
  if (e.strings.size() != 8) return {};
  return {e.strings[0], e.strings[1], e.strings[2], e.strings[3],
          e.strings[4], e.strings[5], e.strings[6], e.strings[7]};
}

TEST(Events, EachRunWritesOneEventNumberedByActionAndOutcome) {
  TestMachine t;
  Machine& m = t.machine;
  t.env.vars["USERNAME"] = "alice";
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);
  t.write(user, "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n\n[options]\n");
  std::string set_time;
  // One machine through a day's runs, each leaving its event after the last.
  const struct Step {
    const char* name;
    std::function<OperationResult()> run;
    unsigned id;
    EventLevel level;
  } steps[] = {
      {"own servers", [&] { return switch_to_custom(m, OWN, NO_RESTART); }, 1000, EventLevel::information},
      {"own servers again", [&] { return switch_to_custom(m, OWN, NO_RESTART); }, 1001, EventLevel::information},
      {"public", [&] { return switch_to_public(m, NO_RESTART); }, 1010, EventLevel::information},
      {"undo",
       [&] {
         set_time = last_backup_set(m)->time;
         return undo_backup_set(m, {1, ""}, NO_RESTART);
       },
       1020, EventLevel::information},
      {"public, the stop fails",
       [&] {
         t.service_in("RUNNING");
         t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
         return switch_to_public(m, RESTART);
       },
       1013, EventLevel::error},
      {"restart", [&] { return restart_rustdesk(m); }, 1030, EventLevel::information},
      {"restart, the stop fails",
       [&] {
         t.services.stops.push_back(test::ServiceControl::throws("sc.exe: not found"));
         return restart_rustdesk(m);
       },
       1033, EventLevel::error},
      {"public, one copy locked",
       [&] {
         t.fs.fail("replace", service, "access denied");
         return switch_to_public(m, NO_RESTART);
       },
       1012, EventLevel::warning},
  };
  for (const Step& s : steps) {
    const size_t before = t.events.events.size();
    s.run();
    ASSERT_EQ(t.events.events.size(), before + 1) << s.name;
    const LogEvent& e = t.events.events.back();
    EXPECT_EQ(e.id, s.id) << s.name;
    EXPECT_EQ(e.level, s.level) << s.name;
    // What any event of the Application log says, everybody can read.
    for (const std::string& text : e.strings) EXPECT_EQ(text.find(KEY), std::string::npos) << s.name;
  }
  const std::vector<LogEvent>& events = t.events.events;
  const RunStrings own = strings_of(events[0]);
  EXPECT_EQ(own.user, "alice");
  EXPECT_EQ(own.id_server, "id.example.com");
  EXPECT_EQ(own.relay, "relay.example.com");
  EXPECT_EQ(own.api, "(none)");
  EXPECT_EQ(own.key, "set");
  EXPECT_EQ(own.files, user + " (changed)\n" + service + " (created)");
  EXPECT_EQ(own.undone, "(none)");
  EXPECT_EQ(own.error, "(none)");
  const RunStrings undo = strings_of(events[3]);
  EXPECT_EQ(undo.undone, set_time);
  EXPECT_FALSE(set_time.empty());
  EXPECT_EQ(undo.id_server, "(none)");
  EXPECT_EQ(strings_of(events[4]).error, "sc.exe: not found");
  const RunStrings restart = strings_of(events[5]);
  EXPECT_EQ(restart.user, "alice");
  EXPECT_EQ(restart.files, "(none)");
  EXPECT_EQ(strings_of(events[7]).files, user + " (changed)\n" + service + " (failed)");
}

// The history line has the same facts; a log that refuses the event or
// fails outright changes nothing in the run or its result.
TEST(Events, ALogThatCannotBeWrittenFailsNothing) {
  for (const bool throws : {false, true}) {
    TestMachine t;
    t.events.broken = true;
    t.events.throws = throws;
    t.write(rustdesk_config_file(t.env), "[options]\n");
    const OperationResult r = switch_to_custom(t.machine, OWN, NO_RESTART);
    EXPECT_EQ(r.outcome, RunOutcome::Done) << throws;
    EXPECT_TRUE(r.warnings.empty()) << throws;
    EXPECT_TRUE(t.events.events.empty()) << throws;
    EXPECT_TRUE(t.exists(trail_file(t.env))) << throws;
  }
}

}  // namespace zw::events_test
