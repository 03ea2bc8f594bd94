/*
 * Checks the server check from its bytes up to its printed lines. The protocol tests compare
 * requests with exact bytes and feed the reader whole, split and foreign messages. The entry tests
 * turn user input into a host and port or a reason not to check it. The remaining tests run
 * check_servers against a scripted network and look at the outcomes, the report text and the
 * connections made. One test also switches servers with the same unusable names, so that check and
 * switch refuse alike and nothing is written.
 */
#include <gtest/gtest.h>

#include "check/entries.h"
#include "check/protocol.h"
#include "check/server_check.h"
#include "env/locations.h"
#include "ops/switch.h"
#include "texts/check_lines.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "fakes.h"
#include "texts/run_lines.h"

namespace zw {
namespace {

using test::IdServerMode;
using test::TestMachine;

TEST(RendezvousProtocol, RequestsHaveRustDesksBytesAndHeaders) {
  // The low two bits of the first byte give the number of further header bytes, and the rest is
  // the length. 0C is 3 << 2, a one-byte header for 3 bytes. A2 01 is the tag of field 20 (20 << 3
  // | 2), and 00 says that the message in it is empty.
  EXPECT_EQ(test::hex_of(rendezvous::test_nat_request()), "0C A2 01 00");
  // 64 bytes need the two-byte header: (64 << 2) | 1, little-endian.
  EXPECT_EQ(test::hex_of(rendezvous::frame(std::string(64, 'x')).substr(0, 2)), "01 01");
  // 63 is the longest body for a one-byte header: 63 << 2 is 252, or FC. One byte more needs the
  // second header byte.
  EXPECT_EQ(test::hex_of(rendezvous::frame(std::string(63, 'x')).substr(0, 1)), "FC");
  const std::string big = rendezvous::frame(std::string(20000, 'x'));
  EXPECT_EQ(test::hex_of(big.substr(0, 3)), "82 38 01");  // (20000 << 2) | 2
  // Three header bytes and the body of 20000.
  EXPECT_EQ(big.size(), 20003u);

  // The key's question, read back: a PunchHoleRequest with the ID and key.
  const std::string request = rendezvous::punch_hole_request("no peer", std::string(44, 'K'));
  // E4 is 57 << 2. Then 42 is the tag of field 8 and 37 its length, 55: 9 bytes for the ID's field
  // and 46 for the key's.
  EXPECT_EQ(test::hex_of(request.substr(0, 4)), "E4 42 37 0A");  // 57 bytes behind a one-byte header
  // 0A 07 opens field 1 with the 7 bytes of "no peer", and 1A 2C opens field 3 with the 44 bytes
  // of the key.
  EXPECT_NE(request.find("\x0A\x07no peer\x1A\x2C" + std::string(44, 'K')), std::string::npos);

  // The relay's request: RendezvousMessage field 18, RequestRelay{uuid = 2,
  // licence_key = 6}; without a key the field is left out, as RustDesk does.
  EXPECT_EQ(test::hex_of(rendezvous::request_relay("u-1", "")), "20 92 01 05 12 03 75 2D 31");
  // The key adds the three bytes 32 01 6B, so the inner length grows from 5 to 8 and the body from
  // 8 to 11, which makes the header 2C.
  EXPECT_EQ(test::hex_of(rendezvous::request_relay("u-1", "k")), "2C 92 01 08 12 03 75 2D 31 32 01 6B");
}

TEST(RendezvousProtocol, ReaderTakesWholeMessagesFromAnyChunksAndRefusesOtherBytes) {
  rendezvous::Reader reader;
  const std::string both = std::string("\x5A\x02\x18\x03", 4);
  // The first message has a body of 7 bytes and the second one of 4. With a header byte each, the
  // stream is 8 and 5 bytes long.
  const std::string stream = rendezvous::frame("\xAA\x01\x04\x08\xB1\xA8\x03") + rendezvous::frame(both);
  // Five single bytes are the first header and four of its seven body bytes, so next() has nothing
  // to give yet and must keep what it got.
  for (char c : stream.substr(0, 5)) reader.add(std::string(1, c));
  EXPECT_FALSE(reader.next());
  // This one piece completes the first message and holds the whole second one. next() hands them
  // out one at a time in the order received, and then nothing.
  reader.add(stream.substr(5));
  auto first = reader.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->member, rendezvous::TEST_NAT_RESPONSE);
  auto second = reader.next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->member, rendezvous::PUNCH_HOLE_RESPONSE);
  EXPECT_EQ(second->failure, rendezvous::LICENSE_MISMATCH);
  EXPECT_FALSE(reader.next());

  // Each text fails in another way. "H" is 48 hex and announces 18 bytes, which are there but
  // aren't a valid message. The second has a body that starts with field number 0, which protobuf
  // doesn't allow. The third ends after a tag, without its value. The last announces 1073741760
  // bytes and must be refused at once instead of being waited for.
  for (std::string garbage : {std::string("HTTP/1.1 400 Bad Request\r\n\r\n"), std::string("\x08\x01\x02", 3),
                              std::string("\x0C\x08\x01\x10", 4), std::string("\x03\xFF\xFF\xFF", 4)}) {
    rendezvous::Reader r;
    r.add(garbage);
    EXPECT_THROW(r.next(), rendezvous::NotRendezvous) << test::hex_of(garbage);
  }
}

TEST(ServerEntries, HostAndPortOrTheReasonNotToCheck) {
  struct Case { const char* entry; ParsedEntry want; };
  // Without a port the default passed in applies. An IPv6 address may stand without brackets, and
  // then it is all address; with a port it needs them. Brackets around a host name are refused. A
  // no-break space counts as a space, not as a non-ASCII letter, so the user gets the more useful
  // reason. The port with eleven digits must not wrap round to a valid number.
  const Case cases[] = {
      {"rd.example.com", Endpoint{"rd.example.com", 21116}},
      {"  rd.example.com:8000 ", Endpoint{"rd.example.com", 8000}},
      {"10.0.0.1:1", Endpoint{"10.0.0.1", 1}},
      {"[2001:db8::1]:21200", Endpoint{"2001:db8::1", 21200}},
      {"[::1]", Endpoint{"::1", 21116}},
      {"2001:db8::1", Endpoint{"2001:db8::1", 21116}},
      {"xn--bcher-kva.example", Endpoint{"xn--bcher-kva.example", 21116}},
      {"bücher.example", EntryProblem::not_ascii},
      {"bücher.example:21116", EntryProblem::not_ascii},
      {"rd_1.example", EntryProblem::bad_character},
      {"rd..example", EntryProblem::bad_character},
      {".example", EntryProblem::bad_character},
      {"rd.example.", EntryProblem::bad_character},
      {"rd%2e.example", EntryProblem::bad_character},
      {"rd example.com", EntryProblem::space},
      {"rd.example.com: 80", EntryProblem::space},
      {"rd\u00A0example.com", EntryProblem::space},
      {":21116", EntryProblem::no_host},
      {"[]:1", EntryProblem::no_host},
      {"host:0", EntryProblem::bad_port},
      {"host:65536", EntryProblem::bad_port},
      {"host:99999999999", EntryProblem::bad_port},
      {"host:", EntryProblem::bad_port},
      {"host:-1", EntryProblem::bad_port},
      {"[::1]:0", EntryProblem::bad_port},
      {"[::1", EntryProblem::bad_brackets},
      {"[::1]21116", EntryProblem::bad_brackets},
      {"[host.example]:1", EntryProblem::bad_brackets},
      {"http://host", EntryProblem::bad_character},
      {"host/path", EntryProblem::bad_character},
      {"a::b::zz", EntryProblem::bad_character},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_host_port(c.entry, 21116), c.want) << c.entry;
}

TEST(ServerEntries, ApiUrlsNeedTheirSchemeAndDefaultToItsPort) {
  struct Case { const char* url; ParsedEntry want; };
  // The scheme, in upper or lower case, sets the default port: 443 for https and 80 for http.
  // User, path, query and fragment don't become part of the host. "api.example.com:21114" has a
  // colon but no "://", so it is no_scheme and its host isn't taken for a scheme.
  const Case cases[] = {
      {"https://api.example.com", Endpoint{"api.example.com", 443}},
      {"http://api.example.com/", Endpoint{"api.example.com", 80}},
      {"HTTP://api.example.com:21114/x?y#z", Endpoint{"api.example.com", 21114}},
      {"https://user:pw@api.example.com:8443/", Endpoint{"api.example.com", 8443}},
      {"https://[2001:db8::2]/", Endpoint{"2001:db8::2", 443}},
      {"api.example.com", EntryProblem::no_scheme},
      {"api.example.com:21114", EntryProblem::no_scheme},
      {"ftp://api.example.com", EntryProblem::bad_scheme},
      {"https://", EntryProblem::no_host},
      {"https://api.example.com:0/", EntryProblem::bad_port},
      {"https://api example.com", EntryProblem::space},
      {"https://äpi.example.com/", EntryProblem::not_ascii},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_api_url(c.url), c.want) << c.url;
}

// A key of the usual form, so that no key_form line is added to the reports that use it.
const std::string KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

using test::FakeNetwork;

FakeNetwork::Server id_server(IdServerMode mode) { return test::fake_id_server(mode); }

TEST(ServerCheck, EachWayAnIdServerAnswersGivesItsOwnOutcomeForServerAndKey) {
  struct Case { IdServerMode mode; CheckOutcome server, key; };
  // The key is put only to a server that has answered as an ID server. If it is silent, closes or
  // sends something else, the key's line is key_skipped, and the report fails for the server's
  // sake.
  const Case cases[] = {
      {IdServerMode::answers, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::rejects_key, CheckOutcome::id_server, CheckOutcome::key_rejected},
      {IdServerMode::key_exchange_first, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::config_update_first, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::offline_peer, CheckOutcome::id_server, CheckOutcome::key_accepted},
      {IdServerMode::silent, CheckOutcome::timed_out, CheckOutcome::key_skipped},
      {IdServerMode::closes, CheckOutcome::closed, CheckOutcome::key_skipped},
      {IdServerMode::garbage, CheckOutcome::not_rustdesk, CheckOutcome::key_skipped},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.net.add("rd.example.com", 21116, id_server(c.mode));
    const CheckReport r = check_servers(t.machine, {"rd.example.com", "", "", KEY});
    // Empty relay and API entries get no line, which leaves the server and the key, in this order.
    // Asserted because both are read by index.
    ASSERT_EQ(r.servers.size(), 2u);
    EXPECT_EQ(r.servers[0].outcome, c.server) << check_text(r, Language::English);
    EXPECT_EQ(r.servers[1].outcome, c.key) << check_text(r, Language::English);
    EXPECT_EQ(r.passed(), c.server == CheckOutcome::id_server && c.key == CheckOutcome::key_accepted);
    // The key itself is never printed.
    EXPECT_EQ(check_text(r, Language::English).find(KEY), std::string::npos);
  }
}

TEST(ServerCheck, LinesNameEachServerWithDefaultPortsAndEachCheckIsBounded) {
  TestMachine t;
  t.net.add("rd.example.com", 21116, id_server(IdServerMode::answers));
  t.net.add("relay.example.com", 21117, test::fake_relay(test::RelayMode::any_key));
  FakeNetwork::Server refused;
  refused.connect_failure = NetFailure::refused;
  t.net.add("api.example.com", 80, refused);
  // The lines come in the order ID server, key, relay, API. The spaces around the first entry and
  // the slash after the last don't show up in the targets.
  const CheckReport r =
      check_servers(t.machine, {" rd.example.com ", "relay.example.com", "http://api.example.com/", KEY});
  EXPECT_EQ(check_text(r, Language::English),
            "ID server rd.example.com:21116: answers as a RustDesk ID server (0 ms)\n"
            "Key: accepted by the ID server\n"
            "Relay server relay.example.com:21117: passes data on (0 ms)\n"
            "API server api.example.com:80: connection refused");
  // One refused server fails the report although the other lines are good.
  EXPECT_FALSE(r.passed());
  EXPECT_EQ(r.servers[3].role, CheckRole::api);
  EXPECT_EQ(r.servers[3].target, "api.example.com:80");
  // The relay's two connections share its three seconds.
  for (double timeout : t.net.timeouts()) EXPECT_EQ(timeout, CHECK_SECONDS);
  // Two of the five are the relay's and one is the API's, which leaves two for the ID server and
  // its key.
  EXPECT_EQ(t.net.timeouts().size(), 5u);

  // A port in the entry replaces the default, and with the other entries empty the report is one
  // line without a line break.
  const CheckReport de = check_servers(t.machine, {"nowhere.example.com:5", "", "", ""});
  EXPECT_EQ(check_text(de, Language::German), "ID-Server nowhere.example.com:5: Name nicht gefunden");
}

TEST(ServerCheck, BadEntriesAreNotCheckedAndSayWhy) {
  TestMachine t;
  // All entries have something wrong. The key gets two lines: it can't be put to the ID server,
  // and its form is judged without a connection, at the end of the report.
  const CheckReport r =
      check_servers(t.machine, {"rd example.com", "[::1]:0", "api.example.com", "short"});
  EXPECT_EQ(check_text(r, Language::English),
            "ID server rd example.com: not checked: the entry contains a space\n"
            "Key: not checked, as the ID server does not answer as one\n"
            "Relay server [::1]:0: not checked: the port must be a number from 1 to 65535\n"
            "API server api.example.com: not checked: the URL must begin with http:// or https://\n"
            "Key: warning: not the usual form of a RustDesk key (44 characters, the base64 form of 32 bytes)");
  EXPECT_FALSE(r.passed());
  // An entry that can't be used must not cause a connection, not even to a name cut out of it.
  EXPECT_TRUE(t.net.connects().empty());
}

// RustDesk resolves names with the plain system resolver: a name it can't
// use reaches neither the resolver nor a file, and the refusal says what to
// give instead.
TEST(ServerCheck, ANameRustDeskCantUseIsNeitherResolvedNorWritten) {
  const std::string hint =
      "a name in another script: please give its ASCII form (xn--…), as the DNS provider shows it";
  // One bad name in each of the three places, with a usable ID server beside it in the last two.
  struct Case { Profile entries; std::string refusal; } cases[] = {
      {{"\xC3\xBCmlaut.example", "", "", ""}, "ID server: " + hint},
      {{"rd.example", "relay_1.example", "", ""}, "Relay server: a character no server name contains"},
      {{"rd.example", "", "https://\xC3\xA4pi.example", ""}, "API server: " + hint},
  };
  for (const auto& c : cases) {
    TestMachine t;
    const CheckReport r = check_servers(t.machine, c.entries);
    EXPECT_FALSE(r.passed());
    // The usable ID server may be contacted, so the list need not be empty, but no other name may
    // be in it.
    for (const auto& where : t.net.connects()) EXPECT_EQ(where.rfind("rd.example:", 0), 0u) << where;
    const std::string user = rustdesk_config_file(t.env);
    // The file exists beforehand with known contents, so a changed file shows below.
    t.write(user, "[options]\n");
    // The switch must check all names before its first step. If it found the bad one later, the
    // file could already be changed or a program started.
    const OperationResult s = switch_to_custom(t.machine, c.entries, {true, false});
    EXPECT_EQ(s.outcome, RunOutcome::Failed);
    EXPECT_EQ(run_error(s, Language::English), c.refusal);
    EXPECT_EQ(t.read(user), "[options]\n");
    EXPECT_FALSE(t.exists(rustdesk_service_config_file(t.env)));
    // No program was run, so RustDesk was neither stopped nor started for a switch that didn't
    // happen.
    EXPECT_TRUE(t.proc.calls.empty());
  }
}

TEST(ServerCheck, AKeyOfAnotherFormIsAWarningNotAFailure) {
  TestMachine t;
  t.net.add("::1", 21116, id_server(IdServerMode::answers));
  // The scripted server accepts this key, so its form is the only thing to report, and that
  // doesn't make passed() false.
  const CheckReport r = check_servers(t.machine, {"[::1]", "", "", "not-a-key"});
  EXPECT_TRUE(r.passed()) << check_text(r, Language::English);
  EXPECT_EQ(r.servers.back().outcome, CheckOutcome::key_form);
  // The brackets come back in the target to keep the port apart from the address, though the
  // connection goes to "::1".
  EXPECT_EQ(r.servers[0].target, "[::1]:21116");

  for (const char* good : {"OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})
    EXPECT_TRUE(key_has_usual_form(good)) << good;
  // In order: empty, 43 characters without the padding, "-" from the URL form of base64, two
  // padding characters in 44, which makes 31 bytes, and 45 characters.
  for (const char* bad : {"", "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw", "OeVuKk5nlHiXp-APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=",
                          "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmB==", "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=="})
    EXPECT_FALSE(key_has_usual_form(bad)) << bad;
}

}  // namespace
}  // namespace zw
