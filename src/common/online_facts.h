#pragma once
// What an ID server said about this computer's ID, as facts: online (it
// registered there within the last 30 s), not online, or not to be told, and
// why not. The front ends word them; the JSON names them by their codes.
#include <optional>
#include <string_view>

#include "common/errors.h"

namespace zw {

enum class OnlineState { online, not_online, unknown };

// Why the ID server could not be asked, or its answer not read.
enum class OnlineUnknown {
  not_found,    // the server's name does not resolve
  refused,      // nothing listens on the query's port (or a firewall says so)
  silent,       // no answer within the time
  closed,       // the server closed the connection without an answer
  garbage,      // answered with something else than RustDesk's messages
  own_machine,  // the server is this computer: it doesn't answer the query from here
  no_port,      // the ID server's port is 1, so the query has none below it
  failed,       // another network failure (reason says which)
};

struct OnlineAnswer {
  OnlineState state = OnlineState::unknown;
  std::optional<OnlineUnknown> why;  // for unknown
  Wording reason;                    // failed: the system's or network's description
};

// Why `rustdesk.exe --get-id` gave no ID.
enum class IdReadFailure {
  not_started,  // the program could not be started (reason says why)
  timed_out,    // it ran past its time and was ended
  no_id,        // it printed something else than an ID, or nothing
};

constexpr std::string_view online_state_code(OnlineState state) {
  switch (state) {
    case OnlineState::online: return "online";
    case OnlineState::not_online: return "not_online";
    case OnlineState::unknown: break;
  }
  return "unknown";
}

constexpr std::string_view online_unknown_code(OnlineUnknown why) {
  switch (why) {
    case OnlineUnknown::not_found: return "not_found";
    case OnlineUnknown::refused: return "refused";
    case OnlineUnknown::silent: return "silent";
    case OnlineUnknown::closed: return "closed";
    case OnlineUnknown::garbage: return "garbage";
    case OnlineUnknown::own_machine: return "own_machine";
    case OnlineUnknown::no_port: return "no_port";
    case OnlineUnknown::failed: break;
  }
  return "failed";
}

}  // namespace zw
