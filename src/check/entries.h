#pragma once
// Where each server entry points: host and port from host[:port] and from an
// API URL, or why the entry can't be checked.
#include <string>
#include <string_view>
#include <variant>

#include "common/server_check_facts.h"

namespace zw {

inline constexpr int RENDEZVOUS_PORT = 21116;
inline constexpr int RELAY_PORT = 21117;

struct Endpoint {
  std::string host;  // a name, an IPv4 address or an IPv6 address without brackets
  int port = 0;
  bool operator==(const Endpoint&) const = default;
};

using ParsedEntry = std::variant<Endpoint, EntryProblem>;

// host, host:port, IPv6 address (with brackets, and a port after them, or
// without both); `default_port` when none is given. The entry is trimmed. A
// host name is ASCII labels of letters, digits and '-' between dots: RustDesk
// hands it to the plain system resolver, which knows no other scripts.
ParsedEntry parse_host_port(std::string_view entry, int default_port);

// http[s]://host[:port][/path...]; port 80 or 443 when none is given.
ParsedEntry parse_api_url(std::string_view url);

}  // namespace zw
