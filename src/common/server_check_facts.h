#pragma once
// What the server check found, as facts: which server, what it answered, how
// fast, and why it failed. The front ends word them (texts/check_lines.h), each
// in its own language, and the JSON names them.
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/online_facts.h"

namespace zw {

enum class CheckRole { rendezvous, key, relay, api };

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

enum class CheckOutcome {
  id_server,      // answered TestNatRequest as a RustDesk ID server
  relay_forwards,      // paired two connections and passed bytes from one to the other
  relay_key_rejected,  // closed the connections at once: not the relay's key
  relay_needs_key,     // closed them at once when asked without a key
  relay_no_forward,    // kept the connections, but no bytes came through in time
  not_relay,           // sent something else than the bytes passed through it
  api_answers,    // answered GET /api/login-options with 2xx and a JSON array
  api_status,     // answered it with another status (http_status says which)
  not_api,        // answered with something else than a RustDesk API server's answer
  certificate,    // the server's certificate is not accepted (reason says why)
  key_accepted,   // the ID server answered ID_NOT_EXIST or OFFLINE
  key_rejected,   // LICENSE_MISMATCH
  key_unclear,    // some other answer to the key's question
  key_skipped,    // the ID server failed, so the key's answer means nothing
  key_form,       // a warning only: not 44 characters of base64 for 32 bytes
  bad_entry,      // the entry can't be checked (problem says why)
  not_found,
  refused,
  timed_out,
  not_rustdesk,   // answered with something else than RustDesk's messages
  closed,         // closed the connection without an answer
  failed,         // another network failure (reason says which)
};

struct ServerCheck {
  CheckRole role = CheckRole::rendezvous;
  std::string target;  // host:port as checked, or the entry as given when it is bad
  CheckOutcome outcome = CheckOutcome::failed;
  std::optional<double> round_trip_ms;
  std::optional<int> http_status;  // what an API server answered, when it answered over HTTP
  std::optional<EntryProblem> problem;  // bad_entry: why it wasn't checked
  std::string location;  // api_status: where a redirect points, printable ASCII
  Wording reason;        // certificate, failed: the system's or network's description
  bool passed() const;
};

struct CheckReport {
  std::vector<ServerCheck> servers;  // rendezvous, key, relay, API, as far as given
  // Whether the ID server has this computer's RustDesk online, where RustDesk
  // is installed. Before a switch it usually has not: it never fails the check.
  std::optional<Confirmation> this_computer;
  bool passed() const;
};

}  // namespace zw
