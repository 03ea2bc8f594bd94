// The relay and API checks on the command line: --check-servers and the check
// before --custom fail with status 3 on any of their outcomes that fails, and
// --json names each outcome.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::ApiMode;
using test::RelayMode;

// A run whose ID server answers and whose relay and API server are these.
struct CheckedRun : CliRun {
  // The ID server and the relay are passed without a port in check(), so 21116 and 21117 are the
  // defaults that the run has to fill in itself. The API server's port stands in its URL.
  CheckedRun(RelayMode relay, ApiMode api) {
    t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::answers));
    t.net.add("relay.example.com", 21117, test::fake_relay(relay));
    t.net.add("api.example.com", 21114, test::fake_api(api));
  }
  // Returns the exit status. The key is passed even when it is empty, and more goes last, behind
  // the options that every call shares.
  int check(const std::string& action, const std::string& key, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {action, "--rendezvous", "rd.example.com", "--relay", "relay.example.com",
                                     "--api", "http://api.example.com:21114", "--key", key, "--language", "en"};
    args.insert(args.end(), more.begin(), more.end());
    return (*this)(args);
  }
};

TEST(CliServerCheck, ARelayOrApiServerThatFailsEndsTheCheckAndTheSwitchWithStatusThree) {
  struct Case { RelayMode relay; ApiMode api; std::string key; int status; std::string relay_line, api_line; };
  // The first case passes throughout; in each of the others just one of the two servers fails.
  // Both lines are expected all the same, so a failing relay must not keep the API server from
  // being checked.
  const Case cases[] = {
      {RelayMode::requires_key, ApiMode::login_options, test::RELAY_KEY, 0, "passes data on (0 ms)",
       "answers as a RustDesk API server (0 ms)"},
      {RelayMode::requires_key, ApiMode::login_options, "", 3,
       "closed the connection at once: it needs the server's key", "answers as a RustDesk API server (0 ms)"},
      {RelayMode::never_forwards, ApiMode::login_options, test::RELAY_KEY, 3,
       "takes connections, but passes no data on within 3 seconds", "answers as a RustDesk API server (0 ms)"},
      {RelayMode::any_key, ApiMode::not_found, test::RELAY_KEY, 3, "passes data on (0 ms)",
       "answers with HTTP status 404"},
      {RelayMode::any_key, ApiMode::web_page, test::RELAY_KEY, 3, "passes data on (0 ms)",
       "answers, but not as a RustDesk API server"},
  };
  for (const auto& c : cases) {
    const std::string lines = "Relay server relay.example.com:21117: " + c.relay_line +
                              "\nAPI server api.example.com:21114: " + c.api_line + "\n";
    // Each action gets a run of its own, because captured output adds up and the first run's lines
    // would satisfy the search in the second.
    CheckedRun checked(c.relay, c.api);
    EXPECT_EQ(checked.check("--check-servers", c.key), c.status) << checked.output.out_text;
    EXPECT_NE(checked.output.out_text.find(lines), std::string::npos) << checked.output.out_text;

    CheckedRun custom(c.relay, c.api);
    // Without --no-restart the passing case would fail, as no service calls are scripted here.
    EXPECT_EQ(custom.check("--custom", c.key, {"--no-restart"}), c.status) << custom.output.out_text;
    EXPECT_NE(custom.output.out_text.find(lines), std::string::npos) << custom.output.out_text;
    // Written only once every server has passed.
    EXPECT_EQ(custom.t.exists(rustdesk_config_dir(custom.t.env)), c.status == 0) << custom.output.out_text;
    if (c.status == 3) {
      EXPECT_EQ(custom.output.err_text, "Error: " + tr(Msg::check_failed, Language::English) + "\n");
    }
  }
}

TEST(CliServerCheck, JsonNamesTheRelayAndApiOutcomesAndTheApisStatus) {
  CheckedRun run(RelayMode::requires_key, ApiMode::not_found);
  EXPECT_EQ(run.check("--check-servers", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", {"--json"}), 3);
  const auto doc = nlohmann::json::parse(run.output.out_text);
  const auto& servers = doc["server_check"]["servers"];
  // An assertion that ends the test, since the entries 2 and 3 are read below and indexing a const
  // JSON array beyond its end is undefined.
  ASSERT_EQ(servers.size(), 4u) << run.output.out_text;
  EXPECT_EQ(servers[2]["outcome"], "relay_key_rejected");
  EXPECT_EQ(servers[2]["passed"], false);
  // The relay doesn't speak HTTP, so the field is there but null.
  EXPECT_EQ(servers[2]["http_status"], nullptr);
  EXPECT_EQ(servers[3]["outcome"], "api_status");
  EXPECT_EQ(servers[3]["http_status"], 404);
  // The server did answer, yet an answer with status 404 gets no round-trip time.
  EXPECT_EQ(servers[3]["round_trip_ms"], nullptr);
}

}  // namespace
}  // namespace zw
