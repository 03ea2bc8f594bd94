/*
 * Finds out over a single connection whether an ID server counts an ID as online, and turns the
 * outcome into an OnlineAnswer. Hosts that mean this computer, and ports with no usable port below
 * them, are turned away before any traffic. Otherwise one framed request goes out, await_answer
 * reads up to the response, and the first bit of its states decides. Exceptions thrown on the way
 * become an unknown answer with its reason.
 */
#include "check/online_query.h"

#include <exception>

#include "check/check_parts.h"
#include "check/protocol.h"
#include "check/server_check.h"

namespace zw {
namespace {

bool all_of(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_digit_or_dot(char c) { return is_digit(c) || c == '.'; }
bool is_hex_or_colon(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
}

// The digits-and-dots test keeps a name such as 127.example.com from passing as an address.
bool ipv4_loopback(std::string_view host) {
  return host.size() > 4 && host.substr(0, 4) == "127." && all_of(host, is_digit_or_dot);
}

// (In lower case.) ::1 however written (0:0:0:0:0:0:0:1, ::0:1, ...), or an IPv4 loopback
// address mapped into IPv6.
bool ipv6_loopback(std::string_view host) {
  // A zone, as in ::1%1, would fail the hex test below, so it is cut off first.
  if (const auto zone = host.find('%'); zone != std::string_view::npos) host = host.substr(0, zone);
  const std::string_view mapped = "::ffff:";
  if (host.substr(0, mapped.size()) == mapped) return ipv4_loopback(host.substr(mapped.size()));
  if (host.find(':') == std::string_view::npos || !all_of(host, is_hex_or_colon)) return false;
  const auto last = host.rfind(':');
  const std::string_view head = host.substr(0, last), tail = host.substr(last + 1);
  // The last group must be 1 with at most three zeros before it: 0001 passes, while in 10 the
  // first nonzero digit isn't the last one.
  if (tail.empty() || tail.size() > 4 || tail.find_first_not_of('0') != tail.size() - 1 || tail.back() != '1')
    return false;
  return head.find_first_not_of("0:") == std::string_view::npos;
}

// The names and addresses that reach this computer itself. (A name that only
// this computer's hosts file turns into a loopback address is not seen here:
// the network layer resolves it.)
bool is_loopback_host(std::string_view host) {
  std::string lower;
  for (char c : host) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  // A closing dot only marks a name as complete: "localhost." is still localhost.
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  const std::string_view suffix = ".localhost";
  if (lower == "localhost" ||
      (lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0))
    return true;
  return ipv4_loopback(lower) || ipv6_loopback(lower);
}

OnlineAnswer unknown(OnlineUnknown why, Wording reason = {}) {
  return {OnlineState::unknown, why, std::move(reason)};
}

}  // namespace

OnlineAnswer ask_online(Machine& m, const Endpoint& id_server, std::string_view id) {
  if (is_loopback_host(id_server.host)) return unknown(OnlineUnknown::own_machine);
  // The query goes to the port below, and port 1 would leave 0.
  if (id_server.port <= 1) return unknown(OnlineUnknown::no_port);
  try {
    auto c = m.net.connect(id_server.host, id_server.port - 1, CHECK_SECONDS);
    const std::string peer(id);
    // The ID is the only peer asked about, so its answer is at index 0.
    c->send(rendezvous::online_request(id, {peer}));
    const auto answer = check_parts::await_answer(*c, rendezvous::ONLINE_RESPONSE);
    return {rendezvous::peer_online(answer.states, 0) ? OnlineState::online : OnlineState::not_online,
            std::nullopt, {}};
  } catch (const NetError& err) {
    switch (err.failure()) {
      case NetFailure::not_found: return unknown(OnlineUnknown::not_found);
      case NetFailure::refused: return unknown(OnlineUnknown::refused);
      case NetFailure::timed_out: return unknown(OnlineUnknown::silent);
      // These two have no state of their own; the error's wording carries the detail.
      case NetFailure::certificate:
      case NetFailure::other: break;
    }
    return unknown(OnlineUnknown::failed, wording_of(err));
  } catch (const check_parts::Closed&) {
    return unknown(OnlineUnknown::closed);
  } catch (const rendezvous::NotRendezvous&) {
    return unknown(OnlineUnknown::garbage);
  } catch (const std::exception& err) {
    return unknown(OnlineUnknown::failed, wording_of(err));
  }
}

}  // namespace zw
