#include "config/already.h"

#include "common/text.h"
#include "config/reading.h"
#include "config/rustdesk_keys.h"

namespace zw {
namespace {

struct ServerEndpoint {
  std::string host, port;
};
// "host", "host:port", "[v6]" or "[v6]:port", lower-cased; a bare IPv6
// address is all host.
ServerEndpoint endpoint_of(std::string_view entry) {
  const std::string s = ascii_lower(trim(entry));
  if (!s.empty() && s.front() == '[') {
    const size_t close = s.find(']');
    if (close != std::string::npos) {
      ServerEndpoint e{s.substr(1, close - 1), ""};
      if (close + 1 < s.size() && s[close + 1] == ':') e.port = s.substr(close + 2);
      return e;
    }
  }
  const size_t colon = s.find(':');
  if (colon == std::string::npos || s.find(':', colon + 1) != std::string::npos) return {s, ""};
  return {s.substr(0, colon), s.substr(colon + 1)};
}

bool same_endpoint(std::string_view a, std::string_view b, std::string_view default_port) {
  const ServerEndpoint x = endpoint_of(a), y = endpoint_of(b);
  const auto port = [&](const std::string& p) { return p.empty() ? std::string(default_port) : p; };
  return !x.host.empty() && x.host == y.host && port(x.port) == port(y.port);
}

// An API URL as RustDesk asks it: the scheme and the host in any case, the
// scheme's own port spelt out or not, a "/" at the end or not.
std::string comparable_api(std::string_view url) {
  std::string s = trim(url);
  while (!s.empty() && s.back() == '/') s.pop_back();
  const size_t sep = s.find("://");
  if (sep == std::string::npos) return s;
  const size_t path = s.find_first_of("/?#", sep + 3);
  std::string head = ascii_lower(s.substr(0, path));
  const std::string rest = path == std::string::npos ? "" : s.substr(path);
  const std::string scheme = head.substr(0, sep);
  const std::string own_port = scheme == "http" ? ":80" : scheme == "https" ? ":443" : "";
  if (!own_port.empty() && head.size() > own_port.size() &&
      head.compare(head.size() - own_port.size(), own_port.size(), own_port) == 0)
    head.resize(head.size() - own_port.size());
  return head + rest;
}

// An option the client keeps to itself takes the entries that stand in for
// it along: RustDesk writes its cache of the overridden ID server, and the
// compatibility forms name the same relay and API.
void forget_option(RustDeskView& view, const std::string& key) {
  view.options.erase(key);
  if (key == keys::OPTION_RENDEZVOUS) view.top.erase(keys::RENDEZVOUS_SERVER);
  if (key == keys::OPTION_RELAY) {
    view.options.erase(keys::OPTION_CUSTOM_RELAY);
    view.top.erase(keys::RELAY_SERVER);
  }
  if (key == keys::OPTION_API) {
    view.options.erase(keys::OPTION_CUSTOM_API);
    view.top.erase(keys::API_SERVER);
  }
}

}  // namespace

bool same_id_server(std::string_view a, std::string_view b) {
  return same_endpoint(a, b, "21116");
}

bool same_server_value(std::string_view key, std::string_view a, std::string_view b) {
  const std::string x = trim(a), y = trim(b);
  if (x.empty() || y.empty()) return x.empty() && y.empty();
  if (key == keys::OPTION_RENDEZVOUS) return same_endpoint(x, y, "21116");
  if (key == keys::OPTION_RELAY) return same_endpoint(x, y, "21117");
  if (key == keys::OPTION_API) return comparable_api(x) == comparable_api(y);
  return x == y;
}

ServerRequest custom_request(const Profile& profile, const BuiltInSettings& built_in) {
  const Profile p = profile.trimmed();
  ServerRequest request{true,
                        {{keys::OPTION_RENDEZVOUS, p.rendezvous},
                         {keys::OPTION_RELAY, p.relay},
                         {keys::OPTION_API, p.api},
                         {keys::OPTION_KEY, p.key}},
                        {}};
  for (const auto& key : BUILT_IN_SERVER_KEYS)
    if (built_in.overrides.count(key)) {
      request.options.erase(key);
      request.left_to_client.insert(key);
    }
  return request;
}

ServerRequest public_request(const BuiltInSettings& built_in) {
  ServerRequest request;
  for (const auto& key : BUILT_IN_SERVER_KEYS)
    if (built_in.overrides.count(key)) request.left_to_client.insert(key);
  return request;
}

ServerRequest id_server_request(const std::string& id_server) {
  ServerRequest request{true, {}, {}};
  if (!id_server.empty()) request.options[keys::OPTION_RENDEZVOUS] = id_server;
  return request;
}

bool already_uses(const RustDeskView& view, const BuiltInSettings& built_in,
                  const ServerRequest& request) {
  RustDeskView merged = merged_view(view, built_in);
  if (!request.own) {
    for (const auto& key : request.left_to_client) forget_option(merged, key);
    // A key alone selects no server, but RustDesk would offer it to the
    // public servers, which don't accept it: such a copy isn't public yet.
    if (!is_blank(option_value(merged, keys::OPTION_KEY).value_or(""))) return false;
    return detect_mode(merged) == Mode::Public;
  }
  if (detect_mode(merged) != Mode::Custom) return false;
  for (const auto& [key, wanted] : request.options)
    if (!same_server_value(key, option_value(merged, key).value_or(""), wanted)) return false;
  return true;
}

}  // namespace zw
