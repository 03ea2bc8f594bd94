// The relay and API checks against the scripted network: each way a relay
// or a web server answers gives its own outcome and line.
#include <gtest/gtest.h>

#include "check/server_check.h"
#include "fake_id_server.h"
#include "fake_relay_api.h"
#include "fakes.h"
#include "texts/check_lines.h"

namespace zw {
namespace {

using test::ApiMode;
using test::FakeNetwork;
using test::RelayMode;
using test::TestMachine;

// A key that differs from test::RELAY_KEY. With it the cases below tell a wrong key
// (relay_key_rejected) from no key at all (relay_needs_key), although the relay closes the
// connection at once in both.
const std::string OTHER_KEY = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// The check of `relay` and `api` beside an ID server that answers.
CheckReport check_with(TestMachine& t, const std::string& relay, const std::string& api, const std::string& key) {
  // The ID server has to answer here because passed() covers the whole report: with a failing ID
  // server it would be false whatever the relay or the web server did.
  t.net.add("rd.example.com", 21116, test::fake_id_server(test::IdServerMode::answers));
  return check_servers(t.machine, {"rd.example.com", relay, api, key});
}

// The result refers into r.servers, so the report must outlive it; the callers keep the report in
// a named variable for that reason. The first line with the role is taken, which is enough for the
// relay and the API.
const ServerCheck& line_of(const CheckReport& r, CheckRole role) {
  for (const auto& s : r.servers)
    if (s.role == role) return s;
  // Throwing fails the test when the check left out its line; there would be nothing valid to
  // return a reference to.
  throw std::runtime_error("no line for the role");
}

TEST(RelayCheck, EachWayARelayAnswersGivesItsOwnOutcome) {
  FakeNetwork::Server refused;
  refused.connect_failure = NetFailure::refused;
  FakeNetwork::Server echo;  // hands every byte back on the same connection
  // The sender gets its own request back where it sent it. Bytes that merely come back this way
  // must not count as passed on, so the outcome is not_relay and not relay_forwards.
  echo.answer = [](const std::string& bytes) { return bytes; };
  struct Case { FakeNetwork::Server relay; std::string key; CheckOutcome outcome; std::string text; };
  // The key matters only to the relay that requires one: any_key forwards with a key and without,
  // while requires_key gives three outcomes for the right key, another key and none.
  // never_forwards and silent end in the same line, since in both cases no data arrives in time.
  const Case cases[] = {
      {test::fake_relay(RelayMode::any_key), test::RELAY_KEY, CheckOutcome::relay_forwards, "passes data on (0 ms)"},
      {test::fake_relay(RelayMode::any_key), "", CheckOutcome::relay_forwards, "passes data on (0 ms)"},
      {test::fake_relay(RelayMode::requires_key), test::RELAY_KEY, CheckOutcome::relay_forwards, "passes data on (0 ms)"},
      {test::fake_relay(RelayMode::requires_key), OTHER_KEY, CheckOutcome::relay_key_rejected,
       "closed the connection at once: it has a different key"},
      {test::fake_relay(RelayMode::requires_key), "", CheckOutcome::relay_needs_key,
       "closed the connection at once: it needs the server's key"},
      {test::fake_relay(RelayMode::never_forwards), test::RELAY_KEY, CheckOutcome::relay_no_forward,
       "takes connections, but passes no data on within 3 seconds"},
      {test::fake_relay(RelayMode::silent), test::RELAY_KEY, CheckOutcome::relay_no_forward,
       "takes connections, but passes no data on within 3 seconds"},
      {echo, test::RELAY_KEY, CheckOutcome::not_relay, "answers, but not as a RustDesk relay server"},
      {refused, test::RELAY_KEY, CheckOutcome::refused, "connection refused"},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.net.add("relay.example.com", 21117, c.relay);
    const CheckReport r = check_with(t, "relay.example.com", "", c.key);
    const ServerCheck& relay = line_of(r, CheckRole::relay);
    EXPECT_EQ(relay.outcome, c.outcome) << check_text(r, Language::English);
    EXPECT_EQ(check_line(relay, Language::English), "Relay server relay.example.com:21117: " + c.text);
    // The ID server answers in each of these cases, so the relay's outcome alone decides whether
    // the report passes.
    EXPECT_EQ(r.passed(), c.outcome == CheckOutcome::relay_forwards) << check_text(r, Language::English);
    EXPECT_EQ(relay.round_trip_ms.has_value(), c.outcome == CheckOutcome::relay_forwards);
  }
  TestMachine t;
  // No server of this name was added to the scripted network, so the name isn't found. The line
  // still shows port 21117, which shows that the target comes from the entry and the default port
  // and needs no connection.
  const CheckReport de = check_with(t, "nowhere.example.com", "", test::RELAY_KEY);
  EXPECT_EQ(check_line(line_of(de, CheckRole::relay), Language::German), "Relay-Server nowhere.example.com:21117: Name nicht gefunden");
}

// A web server's whole answer to the check's request.
FakeNetwork::Server web_server(std::string reply, std::vector<std::string>* requests = nullptr) {
  FakeNetwork::Server s;
  // The reply is copied into the function, but requests is kept as a pointer: the caller's vector
  // must live as long as the server is asked.
  s.answer = [reply, requests](const std::string& request) {
    if (requests) requests->push_back(request);
    return reply;
  };
  // Closing after the reply ends a body that has no Content-Length. It also turns the empty reply
  // below into "closed the connection without an answer" and not into a time-out.
  s.closes = true;
  return s;
}

TEST(ApiCheck, EachWayAWebServerAnswersGivesItsOwnOutcome) {
  struct Case { FakeNetwork::Server api; CheckOutcome outcome; std::optional<int> status; std::string text; };
  // Status 200 isn't enough: the body must be a JSON list, so "[]" passes while a web page and the
  // object {"error": "x"} are not_api. Another status is reported with its number, and a redirect
  // also with its Location. The SSH greeting has no HTTP status line, so http_status stays empty
  // there, as it does when nothing is answered.
  const Case cases[] = {
      {test::fake_api(ApiMode::login_options), CheckOutcome::api_answers, 200,
       "answers as a RustDesk API server (0 ms)"},
      {web_server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]"), CheckOutcome::api_answers, 200,
       "answers as a RustDesk API server (0 ms)"},
      {test::fake_api(ApiMode::not_found), CheckOutcome::api_status, 404, "answers with HTTP status 404"},
      {web_server("HTTP/1.1 301 Moved Permanently\r\nLocation: https://api.example.com/api/login-options\r\n"
                  "Content-Length: 0\r\n\r\n"),
       CheckOutcome::api_status, 301,
       "answers with HTTP status 301: Location: https://api.example.com/api/login-options"},
      {test::fake_api(ApiMode::web_page), CheckOutcome::not_api, 200, "answers, but not as a RustDesk API server"},
      {web_server("HTTP/1.1 200 OK\r\n\r\n{\"error\": \"x\"}"), CheckOutcome::not_api, 200,
       "answers, but not as a RustDesk API server"},
      {web_server("SSH-2.0-OpenSSH_9.2\r\n"), CheckOutcome::not_api, std::nullopt,
       "answers, but not as a RustDesk API server"},
      {web_server(""), CheckOutcome::closed, std::nullopt, "closed the connection without an answer"},
  };
  for (const auto& c : cases) {
    TestMachine t;
    t.net.add("api.example.com", 21114, c.api);
    // Relay and key are left empty and get no line, so passed() depends on the ID server, which
    // answers, and on the API.
    const CheckReport r = check_with(t, "", "http://api.example.com:21114", "");
    const ServerCheck& api = line_of(r, CheckRole::api);
    EXPECT_EQ(api.outcome, c.outcome) << check_text(r, Language::English);
    EXPECT_EQ(api.http_status, c.status) << check_text(r, Language::English);
    EXPECT_EQ(check_line(api, Language::English), "API server api.example.com:21114: " + c.text);
    EXPECT_EQ(r.passed(), c.outcome == CheckOutcome::api_answers) << check_text(r, Language::English);
  }
}

TEST(ApiCheck, AsksForLoginOptionsBelowTheEntrysPathOnItsServerOnly) {
  struct Case { std::string entry; std::string host_port; std::string request; };
  // The request path is the entry's path plus api/login-options: "/rustdesk/?x=1" gives
  // "/rustdesk/api/login-options", with the query dropped. The Host line leaves out port 80, the
  // default for http, and keeps 21114. An IPv6 address has brackets in the Host line but none in
  // the name connected to.
  const Case cases[] = {
      {"http://api.example.com", "api.example.com:80",
       "GET /api/login-options HTTP/1.1\r\nHost: api.example.com\r\n"},
      {"http://user:pw@api.example.com:21114/rustdesk/?x=1", "api.example.com:21114",
       "GET /rustdesk/api/login-options HTTP/1.1\r\nHost: api.example.com:21114\r\n"},
      {"http://[::1]:8080/", "::1:8080", "GET /api/login-options HTTP/1.1\r\nHost: [::1]:8080\r\n"},
  };
  for (const auto& c : cases) {
    TestMachine t;
    std::vector<std::string> requests;
    // The last colon separates the port because an IPv6 address has colons of its own: "::1:8080"
    // splits at index 3 into "::1" and 8080.
    const size_t colon = c.host_port.rfind(':');
    t.net.add(c.host_port.substr(0, colon), std::stoi(c.host_port.substr(colon + 1)),
              web_server(test::api_reply(ApiMode::login_options), &requests));
    const CheckReport r = check_with(t, "", c.entry, "");
    EXPECT_TRUE(r.passed()) << check_text(r, Language::English);
    // Asserted, as requests[0] is read next. It also shows that one check sends a single request.
    ASSERT_EQ(requests.size(), 1u) << c.entry;
    // rfind with position 0 finds the text only at the very start, so this compares the request
    // line and the Host line and leaves the later headers open.
    EXPECT_EQ(requests[0].rfind(c.request, 0), 0u) << requests[0];
    // The whole request is searched, so the password from the entry may show up neither in the
    // path nor in the Host line nor in a later header.
    EXPECT_EQ(requests[0].find("pw"), std::string::npos);
  }
}

TEST(ApiCheck, HttpsWithoutTheSystemsHttpStackIsNotTriedInPlainText) {
  TestMachine t;
  // A server that would answer plain HTTP waits on port 443. If the check fell back to plain text,
  // it would succeed here and the test would notice.
  t.net.add("api.example.com", 443, test::fake_api(ApiMode::login_options));
  const CheckReport r = check_with(t, "", "https://api.example.com", "");
  EXPECT_EQ(check_line(line_of(r, CheckRole::api), Language::English),
            "API server api.example.com:443: connection failed: HTTPS is not supported in this build");
  // The report keeps the reason, not its words: the same check reads in either language.
  EXPECT_EQ(check_line(line_of(r, CheckRole::api), Language::German),
            "API-Server api.example.com:443: Verbindung fehlgeschlagen: HTTPS wird in diesem Build nicht unterstützt");
  // The ID server's connection is expected in this list, so the test looks for the API's address
  // instead of asking for an empty list.
  for (const auto& where : t.net.connects()) EXPECT_NE(where, "api.example.com:443");
}

TEST(PlainHttp, BodiesEndByLengthByLastChunkOrByTheClose) {
  struct Case { std::string reply; bool closes; std::string body; };
  // Where closes is false, the client must find the end by itself. Content-Length counts bytes,
  // here 4 for "[1]!", and its name is matched in any case. The chunks of 2 and 3 bytes join to
  // ["a"] and the chunk of size 0 ends them. Status 204 has no body to wait for. A body with no
  // stated end is cut at HTTP_BODY_LIMIT and still counts as an answer.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n[1]!", false, "[1]!"},
      {"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n[]", false, "[]"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n[\"\r\n3\r\na\"]\r\n0\r\n\r\n", false, "[\"a\"]"},
      {"HTTP/1.0 200 OK\r\n\r\n[\"until the end\"]", true, "[\"until the end\"]"},
      {"HTTP/1.1 204 No Content\r\n\r\n", false, ""},
      {"HTTP/1.1 200 OK\r\n\r\n" + std::string(HTTP_BODY_LIMIT + 10, 'x'), false, std::string(HTTP_BODY_LIMIT, 'x')},
  };
  for (const auto& c : cases) {
    TestMachine t;
    FakeNetwork::Server s = web_server(c.reply);
    // Overrides the true that web_server sets, so that a close can't hide a client that misses the
    // end of a body.
    s.closes = c.closes;
    t.net.add("web.example.com", 80, s);
    const HttpAnswer a = t.net.get({false, "web.example.com", 80, "/"}, 3.0);
    // One reply is longer than HTTP_BODY_LIMIT, so a failure prints just its first 40 characters.
    EXPECT_EQ(a.kind, HttpAnswer::Kind::answer) << c.reply.substr(0, 40);
    EXPECT_EQ(a.body, c.body) << c.reply.substr(0, 40);
  }
}

}  // namespace
}  // namespace zw
