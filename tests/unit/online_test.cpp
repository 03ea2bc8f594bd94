// This computer's THIS_ID and whether its THIS_ID server has it online: the online
// query's bytes, its answers from a scripted server, and --get-id's output.
#include <gtest/gtest.h>

#include "check/online_query.h"
#include "check/protocol.h"
#include "check/server_check.h"
#include "fake_id_server.h"
#include "fakes.h"

namespace zw {
namespace {

using test::IdServerMode;
using test::TestMachine;

// Turns hex text such as "18 C2" back into bytes, the reverse of test::hex_of. Each step of 3
// skips two digits and a space; the last pair needs no space after it, as i + 1 is 4 and the size
// 5. Writing i + 1 < size, not i < size - 1, keeps empty text from wrapping round to a huge bound.
std::string bytes_of(std::string_view h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 3) out.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(OnlineQuery, RequestHasRustDesksBytes) {
  // RendezvousMessage field 23 (tag BA 01) around OnlineRequest{id = 1,
  // peers = 2}, behind a one-byte header of length * 4.
  struct Case { const char* id; std::vector<std::string> peers; const char* bytes; };
  // In the first case each ID takes 2 + 9 bytes, so the inner length is 22 (16 hex). With the tag
  // and that length it makes 25 bytes, and 25 * 4 = 100 is the header 64 hex. The second case
  // shows that an empty id is left out altogether, and the third that no peers means no field 2.
  const Case cases[] = {
      {"123456789", {"123456789"},
       "64 BA 01 16 0A 09 31 32 33 34 35 36 37 38 39 12 09 31 32 33 34 35 36 37 38 39"},
      {"", {"1", "22"}, "28 BA 01 07 12 01 31 12 02 32 32"},
      {"7", {}, "18 BA 01 03 0A 01 37"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::hex_of(rendezvous::online_request(c.id, c.peers)), c.bytes) << c.id;
}

TEST(OnlineQuery, ResponseGivesABitPerPeerFromTheHighBitDown) {
  // RendezvousMessage field 24 (tag C2 01) around OnlineResponse{states = 1}.
  struct Case { const char* bytes; const char* states; std::vector<size_t> online; };
  // A0 is 1010 0000 in binary, so peers 0 and 2 are online. In "00 01" the set bit is the lowest
  // of the second byte: 8 + 7 = 15.
  const Case cases[] = {
      {"18 C2 01 03 0A 01 A0", "A0", {0, 2}},
      {"1C C2 01 04 0A 02 00 01", "00 01", {15}},
      {"1C C2 01 04 0A 02 FF 80", "FF 80", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"0C C2 01 00", "", {}},  // no states at all: nobody online
  };
  for (const auto& c : cases) {
    rendezvous::Reader reader;
    reader.add(bytes_of(c.bytes));
    const auto m = reader.next();
    // Ends the test before m is dereferenced without a message in it.
    ASSERT_TRUE(m) << c.bytes;
    EXPECT_EQ(m->member, rendezvous::ONLINE_RESPONSE);
    EXPECT_EQ(test::hex_of(m->states), c.states);
    std::vector<size_t> online;
    // Asks for 24 peers although the answers hold two bytes at most, so an index past the end of
    // states has to mean offline.
    for (size_t i = 0; i < 24; ++i)
      if (rendezvous::peer_online(m->states, i)) online.push_back(i);
    EXPECT_EQ(online, c.online) << c.bytes;
  }
  // states as a number instead of bytes is no OnlineResponse.
  rendezvous::Reader reader;
  // 08 marks field 1 as a number, where 0A above marks it as bytes. The header still fits (5 * 4 =
  // 20, 14 hex), so it is the content that gets refused, and by next(), not add().
  reader.add(bytes_of("14 C2 01 02 08 01"));
  EXPECT_THROW(reader.next(), rendezvous::NotRendezvous);
}

const std::string THIS_ID = "123456789";

TEST(OnlineQuery, EachWayTheServerAnswersIsItsOwnAnswerWithinThreeSeconds) {
  struct Case {
    IdServerMode mode;
    test::SeenIds seen;
    OnlineState state;
    std::optional<OnlineUnknown> why;
  };
  // Not online takes a real answer without this ID in it, whether the server knows another ID or
  // none. A server that gives no usable answer leads to unknown, and that is the one state with a
  // reason.
  const Case cases[] = {
      {IdServerMode::answers, {THIS_ID}, OnlineState::online, std::nullopt},
      {IdServerMode::answers, {"987654321"}, OnlineState::not_online, std::nullopt},
      {IdServerMode::answers, {}, OnlineState::not_online, std::nullopt},
      {IdServerMode::key_exchange_first, {THIS_ID}, OnlineState::online, std::nullopt},
      {IdServerMode::config_update_first, {THIS_ID}, OnlineState::online, std::nullopt},
      {IdServerMode::silent, {THIS_ID}, OnlineState::unknown, OnlineUnknown::silent},
      {IdServerMode::closes, {THIS_ID}, OnlineState::unknown, OnlineUnknown::closed},
      {IdServerMode::garbage, {THIS_ID}, OnlineState::unknown, OnlineUnknown::garbage},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.net.add("id.example.com", 21115, test::fake_id_server(c.mode, c.seen));
    const OnlineAnswer a = ask_online(t.machine, {"id.example.com", 21116}, THIS_ID);
    EXPECT_EQ(a.state, c.state) << static_cast<int>(c.mode);
    EXPECT_EQ(a.why, c.why) << static_cast<int>(c.mode);
    // The exact lists also rule out a second try, which would add a connection and another wait to
    // the limit.
    EXPECT_EQ(t.net.connects(), std::vector<std::string>{"id.example.com:21115"});
    EXPECT_EQ(t.net.timeouts(), std::vector<double>{CHECK_SECONDS});
  }
}

TEST(OnlineQuery, AsksOneBelowTheIdPortAndNamesWhyItCouldNotAsk) {
  TestMachine t;
  // Servers on both ports would say online, so the state alone can't show which was asked; the
  // list of connections at the end does.
  t.net.add("id.example.com", 8000, test::fake_id_server(IdServerMode::answers, {THIS_ID}));
  t.net.add("id.example.com", 7999, test::fake_id_server(IdServerMode::answers, {THIS_ID}));
  // This host is known but has nothing on 21115, so the connection is refused; a host that was
  // never added is not found.
  t.net.add("shut.example.com", 21116, test::fake_id_server(IdServerMode::answers, {THIS_ID}));
  test::FakeNetwork::Server failing;
  failing.connect_failure = NetFailure::other;
  t.net.add("odd.example.com", 21115, failing);

  EXPECT_EQ(ask_online(t.machine, {"id.example.com", 8000}, THIS_ID).state, OnlineState::online);
  EXPECT_EQ(ask_online(t.machine, {"shut.example.com", 21116}, THIS_ID).why, OnlineUnknown::refused);
  EXPECT_EQ(ask_online(t.machine, {"nowhere.example.com", 21116}, THIS_ID).why, OnlineUnknown::not_found);
  const OnlineAnswer odd = ask_online(t.machine, {"odd.example.com", 21116}, THIS_ID);
  EXPECT_EQ(odd.why, OnlineUnknown::failed);
  // reason is called with a language to give its text, so it has to be set before the next line.
  ASSERT_TRUE(odd.reason);
  EXPECT_EQ(odd.reason(Language::English), "fake failure");
  // One below port 1 is 0, which can't be asked. No connection is made, so the list below has four
  // entries for five questions.
  EXPECT_EQ(ask_online(t.machine, {"id.example.com", 1}, THIS_ID).why, OnlineUnknown::no_port);
  EXPECT_EQ(t.net.connects(), (std::vector<std::string>{"id.example.com:7999", "shut.example.com:21115",
                                                        "nowhere.example.com:21115", "odd.example.com:21115"}));
}

// The first list holds spellings of the loopback address and name: letter case, a trailing dot, a
// subdomain, the 127 range, long and short IPv6, IPv4 inside IPv6, a zone.
TEST(OnlineQuery, ThisComputerItselfIsNotAsked) {
  // Its query port would take the bytes as a text command.
  for (const char* host : {"localhost", "LocalHost.", "hbbs.localhost", "127.0.0.1", "127.1.2.3", "::1",
                           "0:0:0:0:0:0:0:1", "::0:1", "::ffff:127.0.0.1", "::1%1"}) {
    TestMachine t;
    // Answers online for any host, so an attempt to connect would show in the state as well as in
    // the connections.
    t.net.any_other = test::fake_id_server(IdServerMode::answers, {THIS_ID});
    const OnlineAnswer a = ask_online(t.machine, {host, 21116}, THIS_ID);
    EXPECT_EQ(a.why, OnlineUnknown::own_machine) << host;
    EXPECT_TRUE(t.net.connects().empty()) << host;
  }
  // Near misses that a plain search for "127", "localhost" or "::1" in the text would wrongly take
  // for this computer. They have to be asked as usual.
  for (const char* host : {"128.0.0.1", "10.127.0.1", "::2", "1::1", "::10", "localhost.example.com",
                           "127.example.com", "::ffff:10.0.0.1"}) {
    TestMachine t;
    t.net.any_other = test::fake_id_server(IdServerMode::answers, {THIS_ID});
    EXPECT_EQ(ask_online(t.machine, {host, 21116}, THIS_ID).state, OnlineState::online) << host;
  }
}

}  // namespace
}  // namespace zw
