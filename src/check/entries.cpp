/*
 * Turns the text of a server entry into a host and a port, or into the one problem that stops it,
 * without touching the network. Both parsers trim first, then refuse broken UTF-8, then inner
 * white space, before they look at the structure. parse_api_url only derives the default port from
 * the scheme and cuts out the part that names the server. It hands that part to parse_host_port,
 * which judges the host and the port text. No state is kept between calls.
 */
#include "check/entries.h"

#include <optional>

#include "common/text.h"

namespace zw {
namespace {

// Steps by code point rather than by byte, so white space beyond ASCII counts too; callers have to
// make sure the text is valid UTF-8 first.
bool has_space(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size())
    if (is_unicode_space(next_code_point(s, pos))) return true;
  return false;
}

std::variant<int, EntryProblem> parse_port(std::string_view s) {
  // The length limit comes before the arithmetic: five digits reach 99999 at most, so the int
  // can't overflow. Leading zeros count towards it: "00080" gives 80, "000080" is refused.
  if (s.empty() || s.size() > 5) return EntryProblem::bad_port;
  int port = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return EntryProblem::bad_port;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return EntryProblem::bad_port;
  return port;
}

bool is_ipv6_text(std::string_view s) {
  if (s.find(':') == std::string_view::npos) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
      return false;
  return true;
}

// Labels of letters, digits and '-', none empty, between dots (an IPv4
// address is one of these too); a name beyond ASCII is a problem of its own,
// as it has an ASCII form to give instead.
std::optional<EntryProblem> host_name_problem(std::string_view s) {
  // A pass of its own, so that not_ascii wins over bad_character wherever the two stand: "a_ü" is
  // reported as not_ascii.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return EntryProblem::not_ascii;
  // Characters since the last dot. Zero at a dot catches "a..b" and ".a"; zero after the loop
  // catches "a." and an empty name.
  size_t label = 0;
  for (char c : s) {
    if (c == '.') {
      if (label == 0) return EntryProblem::bad_character;
      label = 0;
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-') {
      ++label;
    } else {
      return EntryProblem::bad_character;
    }
  }
  if (label == 0) return EntryProblem::bad_character;
  return std::nullopt;
}

ParsedEntry with_port(std::string host, std::string_view port_text, bool has_port, int default_port) {
  int port = default_port;
  // A colon with nothing after it is not a missing port: "host:" arrives here with empty text and
  // gives bad_port, not the default.
  if (has_port) {
    const auto parsed = parse_port(port_text);
    if (const auto* p = std::get_if<EntryProblem>(&parsed)) return *p;
    port = std::get<int>(parsed);
  }
  return Endpoint{std::move(host), port};
}

}  // namespace

ParsedEntry parse_host_port(std::string_view entry, int default_port) {
  const std::string text = trim(entry);
  if (!is_valid_utf8(text)) return EntryProblem::bad_character;
  if (has_space(text)) return EntryProblem::space;
  if (text.empty()) return EntryProblem::no_host;
  // A URL or a path where a server belongs.
  if (text.find_first_of("/?#@") != std::string::npos) return EntryProblem::bad_character;
  if (text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return EntryProblem::bad_brackets;
    // close is at least 1, as text[0] is '[', so close - 1 can't wrap; "[]" gives an empty host.
    const std::string host = text.substr(1, close - 1);
    if (host.empty()) return EntryProblem::no_host;
    if (!is_ipv6_text(host)) return EntryProblem::bad_brackets;
    const std::string_view rest = std::string_view(text).substr(close + 1);
    if (rest.empty()) return Endpoint{host, default_port};
    if (rest[0] != ':') return EntryProblem::bad_brackets;
    return with_port(host, rest.substr(1), true, default_port);
  }
  // The number of colons decides the form: none is a bare host, one splits host from port, more
  // can only be an IPv6 address.
  const size_t first = text.find(':');
  if (first != std::string::npos && text.find(':', first + 1) != std::string::npos) {
    // Two colons or more: an IPv6 address without brackets, which can't
    // carry a port (RustDesk adds its default to it, as does this check).
    if (!is_ipv6_text(text)) return EntryProblem::bad_character;
    return Endpoint{text, default_port};
  }
  // Without a colon, first is npos and substr takes the whole text.
  const std::string host = text.substr(0, first);
  if (host.empty()) return EntryProblem::no_host;
  // The host is judged before the port, so "a_b:99999" reports bad_character, not bad_port.
  if (const auto problem = host_name_problem(host)) return *problem;
  if (first == std::string::npos) return Endpoint{host, default_port};
  return with_port(host, std::string_view(text).substr(first + 1), true, default_port);
}

ParsedEntry parse_api_url(std::string_view url) {
  const std::string text = trim(url);
  if (!is_valid_utf8(text)) return EntryProblem::bad_character;
  if (has_space(text)) return EntryProblem::space;
  const size_t sep = text.find("://");
  if (sep == std::string::npos) return EntryProblem::no_scheme;
  const std::string scheme = ascii_lower(text.substr(0, sep));
  int port = 0;
  if (scheme == "http")
    port = 80;
  else if (scheme == "https")
    port = 443;
  else
    return EntryProblem::bad_scheme;
  std::string_view authority = std::string_view(text).substr(sep + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Sign-in data before the host is not the host.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return EntryProblem::no_host;
  return parse_host_port(authority, port);
}

}  // namespace zw
