// A run that stopped RustDesk and could not get it up again is no success:
// it fails with the words of the step that failed, the files it wrote stay,
// and so does the note of the stop, so that --check fails until the next run
// (a switch with nothing to do included) starts RustDesk first.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "env/locations.h"
#include "runtime/interrupted.h"
#include "fakes.h"

namespace zw {
namespace {

using json = nlohmann::json;
using test::ServiceControl;

const std::string OWN = "[options]\ncustom-rendezvous-server = 'rd.example.com'\n";
const std::string NEXT_RUN = "; the next switch, undo or restart of RustDesk starts it again.";
const std::string NO_REPLY = "The service did not respond to the start or control request in a timely fashion.";

TEST(FailedStart, TheRunFailsAndTheNextRunStartsRustDeskFirst) {
  struct Case {
    const char* name;
    std::function<void(TestMachine&)> arrange;
    std::string error;
    bool switched;  // the files were written (and the note of the stop stays)
  } cases[] = {
      {"the start is refused", [](TestMachine& t) { t.services.starts.push_back(ServiceControl::refuses(NO_REPLY)); },
       "RustDesk service could not be started again (" + NO_REPLY + ")" + NEXT_RUN, true},
      {"the start stays pending", [](TestMachine& t) { t.services.starts.push_back(ServiceControl::stays_pending()); },
       "RustDesk service was started again but was still not reported as running after 20 seconds" + NEXT_RUN, true},
      {"the start can't be asked",
       [](TestMachine& t) {
         t.services.starts.push_back(ServiceControl::throws("OpenService: access denied", "STOPPED"));
         t.services.starts.push_back(ServiceControl::throws("OpenService: access denied", "STOPPED"));
       },
       "OpenService: access denied", true},
      {"without a service, the program can't be started for its user",
       [](TestMachine& t) {
         t.services.set("RustDesk", ServiceState::Kind::Missing);
         t.write(t.file("Local/RustDesk/rustdesk.exe"), "MZ");
         t.proc.desktop_error = "no desktop shell";
       },
       "RustDesk GUI could not be started again (no desktop shell)" + NEXT_RUN, true},
      // Nothing is written under a service still on its way down; it is
      // started again and is up, so no note is left.
      {"the stop stays pending", [](TestMachine& t) { t.services.stops.push_back(ServiceControl::stays_pending()); },
       "RustDesk service was not reported as stopped within 20 seconds, so no file was written.", false},
  };
  for (const auto& c : cases) {
    CliRun run;
    TestMachine& t = run.t;
    const std::string user = rustdesk_config_file(t.env);
    const std::string record = stopped_record_file(t.env);
    t.write(user, OWN);
    t.service_in("RUNNING");
    c.arrange(t);
    EXPECT_EQ(run({"--public", "--json"}), 1) << c.name;
    const json doc = json::parse(run.output.out_text);
    EXPECT_EQ(doc["ok"], false) << c.name;
    EXPECT_FALSE(doc.contains("result")) << c.name;
    EXPECT_EQ(doc["error"], c.error) << c.name;
    EXPECT_EQ(t.read(user) != OWN, c.switched) << c.name;
    EXPECT_EQ(doc["files"].size(), c.switched ? 2u : 0u) << c.name;
    EXPECT_EQ(t.exists(record), c.switched) << c.name;
    if (!c.switched) {
      EXPECT_EQ(t.services.calls.back(), "wait RustDesk RUNNING 20") << c.name;
      EXPECT_TRUE(t.services.states["RustDesk"].running()) << c.name;
      continue;
    }

    run.output = {};
    EXPECT_EQ(run({"--check", "public", "--language", "en"}), 1) << c.name;

    t.proc.desktop_error.clear();
    run.output = {};
    EXPECT_EQ(run({"--public", "--language", "en"}), 0) << c.name;
    EXPECT_EQ(run.output.out_text.rfind("RustDesk was left stopped by an interrupted run (2026-07-07 09:05:03); "
                                        "it was started again.\n", 0),
              0u)
        << c.name << ": " << run.output.out_text;
    EXPECT_FALSE(t.exists(record)) << c.name;
    run.output = {};
    EXPECT_EQ(run({"--check", "public", "--language", "en"}), 0) << c.name << ": " << run.output.err_text;
  }
}

// While RustDesk still won't come up, a switch with nothing to change is no
// success either: the files are right, but RustDesk isn't running them.
TEST(FailedStart, ANoOpRunWhileRustDeskStaysDownFails) {
  CliRun run;
  TestMachine& t = run.t;
  const std::string user = rustdesk_config_file(t.env);
  t.write(user, "[options]\r\n");  // as a switch to public leaves it
  t.write(rustdesk_service_config_file(t.env), "[options]\r\n");
  t.service_in("STOPPED");
  write_stopped_record(t.machine);
  t.services.starts.push_back(ServiceControl::refuses(NO_REPLY));
  EXPECT_EQ(run({"--public", "--json"}), 1);
  const json doc = json::parse(run.output.out_text);
  EXPECT_EQ(doc["error"], "RustDesk had been left stopped by an interrupted run and could not be started again" + NEXT_RUN);
  EXPECT_TRUE(t.exists(stopped_record_file(t.env)));
  EXPECT_EQ(t.read(user), "[options]\r\n");
}

// RustDesk's running service starts its own processes in the user's
// session: a window that the desktop shell can't open (no one signed in, the
// hourly run) fails nothing there.
TEST(FailedStart, WithItsServiceUpAProgramNotStartedFailsNothing) {
  CliRun run;
  TestMachine& t = run.t;
  t.write(rustdesk_config_file(t.env), OWN);
  t.service_in("RUNNING");
  t.write(t.file("Local/RustDesk/rustdesk.exe"), "MZ");
  t.proc.desktop_error = "no desktop shell";
  EXPECT_EQ(run({"--public", "--language", "en"}), 0) << run.output.err_text;
  EXPECT_FALSE(t.exists(stopped_record_file(t.env)));
}

}  // namespace
}  // namespace zw
