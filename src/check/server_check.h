#pragma once
// The check of the entered servers before a switch: does the ID server answer
// as a RustDesk ID server, does it accept the key, does the relay pass data
// between two connections, does the API server answer as one. The only
// network traffic the program makes, and only to these servers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/profile.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

// Each check ends within this time, name resolution included; all run at once.
inline constexpr double CHECK_SECONDS = 3.0;

enum class CheckRole { rendezvous, key, relay, api };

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
  certificate,    // the server's certificate is not accepted (detail says why)
  key_accepted,   // the ID server answered ID_NOT_EXIST or OFFLINE
  key_rejected,   // LICENSE_MISMATCH
  key_unclear,    // some other answer to the key's question
  key_skipped,    // the ID server failed, so the key's answer means nothing
  key_form,       // a warning only: not 44 characters of base64 for 32 bytes
  bad_entry,      // the entry can't be checked (see problem)
  not_found,
  refused,
  timed_out,
  not_rustdesk,   // answered with something else than RustDesk's messages
  closed,         // closed the connection without an answer
  failed,         // another network failure (detail says which)
};

struct ServerCheck {
  CheckRole role;
  std::string target;  // host:port as checked, or the entry as given when it is bad
  CheckOutcome outcome;
  std::optional<double> round_trip_ms;
  std::optional<int> http_status;  // what an API server answered, when it answered over HTTP
  std::string text;    // the line, in the language asked for
  bool passed() const;
};

struct CheckReport {
  std::vector<ServerCheck> servers;  // rendezvous, key, relay, API, as far as given
  bool passed() const;
  std::string text() const;  // the lines, joined with LF
};

// Checks the entries of `profile` that are not blank, all at once. Blank
// rendezvous is the caller's to refuse (refuse_entries).
CheckReport check_servers(Machine& m, const Profile& profile, Language language);

// Why an entry of `profile` can't be written, for the first that can't
// ("ID server: the entry contains a space"); nothing when every entry given
// is a host (and port) or URL RustDesk can use. The switch writes no other.
std::optional<Wording> entries_problem(const Profile& profile);

// Whether `key` is what RustDesk's servers print: 32 bytes in base64.
bool key_has_usual_form(std::string_view key);

}  // namespace zw
