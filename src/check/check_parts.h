#pragma once
// What the server check's parts share: one check's result before it becomes
// a line, and the checks of the relay and the API server.
#include <optional>
#include <string>

#include "check/entries.h"
#include "check/server_check.h"
#include "platform/machine.h"

namespace zw::check_parts {

struct Result {
  CheckOutcome outcome = CheckOutcome::failed;
  std::optional<double> round_trip_ms;
  std::string detail;  // in the language asked for: the system's words for a failure, the entry's problem, a redirect's target
  std::optional<int> http_status;
};

// The result of a connection that failed.
Result network_failure(const NetError& error, Language language);

// Two connections with one fresh uuid and `key` (none when empty), and a few
// bytes through the pair.
Result check_relay(Machine& m, const Endpoint& relay, const std::string& key, Language language);

// GET <api>/api/login-options; `api` is the entry as given (trimmed), which
// parse_api_url took.
Result check_api(Machine& m, const std::string& api, const Endpoint& server, Language language);

}  // namespace zw::check_parts
