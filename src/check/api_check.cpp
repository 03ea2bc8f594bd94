// The API check: the question RustDesk's client asks an API server before a
// sign-in, without signing in. A RustDesk API server answers
// GET <api>/api/login-options with 2xx and a JSON array (of the ways to sign
// in); a web server that is something else answers otherwise.
#include <exception>

#include <nlohmann/json.hpp>

#include "check/check_parts.h"
#include "common/errors.h"
#include "common/text.h"

namespace zw::check_parts {
namespace {

// The request for <api>/api/login-options. RustDesk puts the path behind the
// entry as it is; a slash at the entry's end would only double it.
HttpRequest login_options_request(const std::string& api, const Endpoint& server) {
  HttpRequest r;
  const size_t sep = api.find("://");
  r.https = ascii_lower(api.substr(0, sep)) == "https";
  r.host = server.host;
  r.port = server.port;
  const size_t path_start = api.find_first_of("/?#", sep + 3);
  std::string path = path_start == std::string::npos ? std::string() : api.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  while (!path.empty() && path.back() == '/') path.pop_back();
  r.path = path + "/api/login-options";
  return r;
}

// The server's words go into a line of this program: printable ASCII only,
// and not too much of it.
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

bool is_json_array(const std::string& body) {
  const auto parsed = nlohmann::json::parse(body, nullptr, false);
  return !parsed.is_discarded() && parsed.is_array();
}

}  // namespace

Result check_api(Machine& m, const std::string& api, const Endpoint& server) {
  try {
    const double start = m.clock.monotonic_seconds();
    const HttpAnswer answer = m.net.get(login_options_request(api, server), CHECK_SECONDS);
    const double ms = (m.clock.monotonic_seconds() - start) * 1000.0;
    switch (answer.kind) {
      case HttpAnswer::Kind::closed: return {CheckOutcome::closed};
      case HttpAnswer::Kind::not_http: return {CheckOutcome::not_api};
      case HttpAnswer::Kind::answer: break;
    }
    if (answer.status < 200 || answer.status > 299) {
      // Where a redirect points tells the admin which entry to give instead.
      return {CheckOutcome::api_status, std::nullopt, answer.status, printable(answer.location)};
    }
    if (!is_json_array(answer.body)) return {CheckOutcome::not_api, std::nullopt, answer.status};
    return {CheckOutcome::api_answers, ms, answer.status};
  } catch (const NetError& err) {
    return network_failure(err);
  } catch (const std::exception& err) {
    return described(CheckOutcome::failed, wording_of(err));
  }
}

}  // namespace zw::check_parts
