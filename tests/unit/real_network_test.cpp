// The real network layer of this platform (BSD sockets natively, Winsock
// under Wine) against a fake ID server on loopback.
#include <gtest/gtest.h>

#include "check/protocol.h"
#include "check/server_check.h"
#include "fake_id_server.h"
#include "fakes.h"

namespace zw {
namespace {

using test::IdServerMode;
using test::LoopbackIdServer;

const std::string SERVER_KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

CheckReport check_loopback(const std::string& rendezvous, const std::string& relay = "") {
  return check_servers(real_machine(), {rendezvous, relay, "", SERVER_KEY}, Language::English);
}

TEST(RealNetwork, TheCheckTellsHowAnIdServerOnLoopbackAnswers) {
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
    ASSERT_EQ(r.servers.size(), 2u);
    EXPECT_EQ(r.servers[0].outcome, c.server) << r.text();
    EXPECT_EQ(r.servers[1].outcome, c.key) << r.text();
    EXPECT_EQ(r.servers[0].round_trip_ms.has_value(), c.server == CheckOutcome::id_server) << r.text();
  }
}

TEST(RealNetwork, RefusedAndSilentServersFailWithinTheirTime) {
  LoopbackIdServer silent(IdServerMode::silent);
  const int closed = LoopbackIdServer::closed_port();
  // Both at once: the silent one takes its three seconds, the closed port
  // answers at once.
  const CheckReport r = check_loopback("127.0.0.1:" + std::to_string(silent.port()),
                                       "localhost:" + std::to_string(closed));
  ASSERT_EQ(r.servers.size(), 3u) << r.text();
  EXPECT_EQ(r.servers[0].outcome, CheckOutcome::timed_out) << r.text();
  EXPECT_EQ(r.servers[1].outcome, CheckOutcome::key_skipped) << r.text();
  EXPECT_EQ(r.servers[2].outcome, CheckOutcome::refused) << r.text();
  EXPECT_FALSE(r.passed());
}

TEST(RealNetwork, ConnectionsReachIpv4AndNamesOnLoopback) {
  LoopbackIdServer server(IdServerMode::answers);
  const std::string port = std::to_string(server.port());
  for (const std::string& target : {"127.0.0.1:" + port, "localhost:" + port}) {
    auto c = real_machine().net.connect(target.substr(0, target.find(':')), server.port(), 3.0);
    c->send(rendezvous::test_nat_request());
    std::string answer;
    while (answer.size() < 8) {
      const std::string bytes = c->receive();
      ASSERT_FALSE(bytes.empty()) << target;
      answer += bytes;
    }
    EXPECT_EQ(answer, std::string("\x1C\xAA\x01\x04\x08\xB1\xA8\x03", 8)) << target;
  }
}

}  // namespace
}  // namespace zw
