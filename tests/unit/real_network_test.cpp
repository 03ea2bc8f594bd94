// The real network layer of this platform (BSD sockets natively, Winsock
// and WinHTTP under Wine) against fake servers on loopback.
#include <gtest/gtest.h>

#include <thread>

#include "check/protocol.h"
#include "check/server_check.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "fakes.h"
#include "texts/check_lines.h"

namespace zw {
namespace {

using test::ApiMode;
using test::IdServerMode;
using test::LoopbackApi;
using test::LoopbackIdServer;
using test::LoopbackRelay;
using test::RelayMode;

// Sent unless a case passes another key.
const std::string SERVER_KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

// The report starts with the ID server, followed by a row for the key if there is one, then the
// relay or API server. An empty argument adds no row, so the positions the tests look at depend on
// what they pass here.
CheckReport check_loopback(const std::string& rendezvous, const std::string& relay = "", const std::string& api = "",
                           const std::string& key = SERVER_KEY) {
  return check_servers(real_machine(), {rendezvous, relay, api, key});
}

// What a failing case prints beside its outcome.
std::string lines(const CheckReport& r) { return check_text(r, Language::English); }

std::string loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

TEST(RealNetwork, TheCheckTellsHowAnIdServerOnLoopbackAnswers) {
  // The key can be judged only once the server has proved to be an ID server; otherwise its row
  // says skipped. Messages sent ahead of the answer, a key exchange or a configuration update,
  // must not be taken for the answer.
  struct Case { IdServerMode mode; CheckOutcome server, key; };
  const Case cases[] = {
      {IdServerMode::answers, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::rejects_key, CheckOutcome::id_server, CheckOutcome::key_rejected},
      {IdServerMode::key_exchange_first, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::config_update_first, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::closes, CheckOutcome::closed, CheckOutcome::key_skipped},
      {IdServerMode::garbage, CheckOutcome::not_rustdesk, CheckOutcome::key_skipped},
  };
  for (const auto& c : cases) {
    LoopbackIdServer server(c.mode);
    const CheckReport r = check_loopback("127.0.0.1:" + std::to_string(server.port()));
    // Stops here if rows are missing, as the next lines index into them.
    ASSERT_EQ(r.servers.size(), 2u);
    EXPECT_EQ(r.servers[0].outcome, c.server) << lines(r);
    EXPECT_EQ(r.servers[1].outcome, c.key) << lines(r);
    // A time is reported only for a server that answered as an ID server, not for one that merely
    // accepted the connection.
    EXPECT_EQ(r.servers[0].round_trip_ms.has_value(), c.server == CheckOutcome::id_server) << lines(r);
  }
}

TEST(RealNetwork, RefusedAndSilentServersFailWithinTheirTime) {
  LoopbackIdServer silent(IdServerMode::silent);
  const int closed = LoopbackIdServer::closed_port();
  // Both at once: the silent one takes its three seconds, the closed port
  // answers at once.
  const CheckReport r = check_loopback("127.0.0.1:" + std::to_string(silent.port()),
                                       "localhost:" + std::to_string(closed));
  // Rows keep their order whichever check ends first: the relay is refused at once but still comes
  // last. It is also checked although the ID server stayed silent.
  ASSERT_EQ(r.servers.size(), 3u) << lines(r);
  EXPECT_EQ(r.servers[0].outcome, CheckOutcome::timed_out) << lines(r);
  EXPECT_EQ(r.servers[1].outcome, CheckOutcome::key_skipped) << lines(r);
  EXPECT_EQ(r.servers[2].outcome, CheckOutcome::refused) << lines(r);
  EXPECT_FALSE(r.passed());
}

TEST(RealNetwork, ConnectionsReachIpv4AndNamesOnLoopback) {
  LoopbackIdServer server(IdServerMode::answers);
  const std::string port = std::to_string(server.port());
  // The numeric address needs no name lookup, while localhost does; both must reach the same
  // server.
  for (const std::string& target : {"127.0.0.1:" + port, "localhost:" + port}) {
    auto c = real_machine().net.connect(target.substr(0, target.find(':')), server.port(), 3.0);
    c->send(rendezvous::test_nat_request());
    std::string answer;
    // TCP may deliver the answer in pieces, so bytes are gathered until there are eight. An empty
    // receive ends the test, or the loop would never finish.
    while (answer.size() < 8) {
      const std::string bytes = c->receive();
      ASSERT_FALSE(bytes.empty()) << target;
      answer += bytes;
    }
    EXPECT_EQ(answer, std::string("\x1C\xAA\x01\x04\x08\xB1\xA8\x03", 8)) << target;
  }
}

// A relay is proved by bytes through two of its connections; the two that
// never pass any take their three seconds, so they run at once.
TEST(RealNetwork, TheCheckTellsHowARelayOnLoopbackPassesData) {
  LoopbackIdServer id_server(IdServerMode::answers);
  // Each case has room for its own report, so the threads write to separate places and need no
  // lock.
  struct Case { RelayMode mode; std::string key; CheckOutcome outcome; CheckReport report; };
  // The same relay tells a wrong key from a missing one: the first is rejected, the second needs a
  // key. A relay that accepts any key works without one.
  Case cases[] = {
      {RelayMode::any_key, "", CheckOutcome::relay_forwards, {}},
      {RelayMode::requires_key, test::RELAY_KEY, CheckOutcome::relay_forwards, {}},
      {RelayMode::requires_key, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", CheckOutcome::relay_key_rejected, {}},
      {RelayMode::requires_key, "", CheckOutcome::relay_needs_key, {}},
      {RelayMode::never_forwards, test::RELAY_KEY, CheckOutcome::relay_no_forward, {}},
      {RelayMode::silent, test::RELAY_KEY, CheckOutcome::relay_no_forward, {}},
  };
  std::vector<std::thread> threads;
  for (Case& c : cases)
    threads.emplace_back([&c, &id_server] {
      // Lives inside the thread, so each relay stays up exactly as long as the check that uses it.
      LoopbackRelay relay(c.mode);
      c.report = check_loopback(loopback(id_server.port()), loopback(relay.port()), "", c.key);
    });
  // All threads must end before the reports are read, and before cases and id_server, which they
  // hold by reference, go away.
  for (auto& t : threads) t.join();
  for (const Case& c : cases) {
    ASSERT_GE(c.report.servers.size(), 2u) << lines(c.report);
    // A key puts its own row at 1 and moves the relay to 2; without a key the relay is at 1.
    const ServerCheck& relay = c.report.servers[c.key.empty() ? 1 : 2];
    EXPECT_EQ(relay.role, CheckRole::relay);
    EXPECT_EQ(relay.outcome, c.outcome) << lines(c.report);
    // The time belongs to bytes that came through, so a relay that accepts connections but
    // forwards nothing has none.
    EXPECT_EQ(relay.round_trip_ms.has_value(), c.outcome == CheckOutcome::relay_forwards) << lines(c.report);
  }
}

TEST(RealNetwork, TheCheckAsksAnApiServerOnLoopbackForItsLoginOptions) {
  LoopbackIdServer id_server(IdServerMode::answers);
  // Status 200 alone proves nothing: a web page with 200 is still not an API server. A 404 keeps
  // its number in the report.
  struct Case { ApiMode mode; CheckOutcome outcome; std::optional<int> status; };
  const Case cases[] = {
      {ApiMode::login_options, CheckOutcome::api_answers, 200},
      {ApiMode::not_found, CheckOutcome::api_status, 404},
      {ApiMode::web_page, CheckOutcome::not_api, 200},
  };
  for (const auto& c : cases) {
    LoopbackApi api(c.mode);
    const CheckReport r =
        check_loopback(loopback(id_server.port()), "", "http://" + loopback(api.port()) + "/", "");
    ASSERT_EQ(r.servers.size(), 2u) << lines(r);
    EXPECT_EQ(r.servers[1].outcome, c.outcome) << lines(r);
    EXPECT_EQ(r.servers[1].http_status, c.status) << lines(r);
    // One check makes one request, with no second try even after a 404.
    ASSERT_EQ(api.requests().size(), 1u);
    // The address given ends in a slash, yet the path must begin with a single one.
    EXPECT_EQ(api.requests()[0].rfind("GET /api/login-options HTTP/1.1\r\n", 0), 0u) << api.requests()[0];
  }
  // Here nothing listens on the port, so the row reports the refused connection rather than an
  // HTTP status.
  const CheckReport refused =
      check_loopback(loopback(id_server.port()), "", "http://" + loopback(LoopbackIdServer::closed_port()), "");
  EXPECT_EQ(refused.servers[1].outcome, CheckOutcome::refused) << lines(refused);
}

}  // namespace
}  // namespace zw
