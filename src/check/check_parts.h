#pragma once
// What the server check's parts share: one check's result before it is
// named by its role and target, and the checks of the relay and the API server.
#include <optional>
#include <string>
#include <utility>

#include "check/entries.h"
#include "check/protocol.h"
#include "check/server_check.h"
#include "common/errors.h"
#include "platform/machine.h"

namespace zw::check_parts {

struct Result {
  Result(CheckOutcome outcome = CheckOutcome::failed, std::optional<double> round_trip_ms = std::nullopt,
         std::optional<int> http_status = std::nullopt, std::string location = "")
      : outcome(outcome), round_trip_ms(round_trip_ms), http_status(http_status), location(std::move(location)) {}
  CheckOutcome outcome;
  std::optional<double> round_trip_ms;
  std::optional<int> http_status;
  std::string location;  // where a redirect points
  Wording reason;        // the system's words for a failure
};

// The server closed the connection before its answer.
struct Closed {};

// The first message that is not one a server sends unasked (KeyExchange,
// ConfigUpdate), as RustDesk skips them. Throws Closed, NetError, or
// rendezvous::NotRendezvous for other bytes or too many unasked messages.
rendezvous::Message await_answer(Connection& c, int wanted);

// A failure the system or the network described.
Result described(CheckOutcome outcome, Wording reason);

// The result of a connection that failed.
Result network_failure(const NetError& error);

// Two connections with one fresh uuid and `key` (none when empty), and a few
// bytes through the pair.
Result check_relay(Machine& m, const Endpoint& relay, const std::string& key);

// GET <api>/api/login-options; `api` is the entry as given (trimmed), which
// parse_api_url took.
Result check_api(Machine& m, const std::string& api, const Endpoint& server);

}  // namespace zw::check_parts
