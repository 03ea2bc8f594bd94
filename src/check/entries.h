#pragma once
// Where each server entry points: host and port from host[:port] and from an
// API URL, or why the entry can't be checked.
#include <string>
#include <string_view>
#include <variant>

namespace zw {

inline constexpr int RENDEZVOUS_PORT = 21116;
inline constexpr int RELAY_PORT = 21117;

struct Endpoint {
  std::string host;  // a name, an IPv4 address or an IPv6 address without brackets
  int port = 0;
  bool operator==(const Endpoint&) const = default;
};

// Why an entry can't be checked.
enum class EntryProblem {
  space,          // white space inside the entry
  no_host,        // nothing before the port, or an empty URL host
  bad_port,       // not a number from 1 to 65535
  bad_brackets,   // [ without ], or something between ] and the port
  bad_character,  // a character no host name or address has
  not_ascii,      // a name in another script, which RustDesk's resolver can't use
  no_scheme,      // an API URL without http:// or https://
  bad_scheme,     // another scheme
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
