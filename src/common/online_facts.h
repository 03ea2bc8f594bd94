#pragma once
// What an ID server said about this computer's ID, as facts: online (it
// registered there within the last 30 s), not online, or not to be told, and
// why not. The front ends word them; the JSON names them by their codes.
#include <optional>
#include <string>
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

namespace zw {

// Why a confirmation after a switch could not tell whether RustDesk came
// online, beyond what the query itself says (OnlineUnknown).
enum class ConfirmGap {
  none,            // the query said (or OnlineUnknown says why not)
  no_id,           // --get-id gave no ID (IdReadFailure says how)
  no_program,      // no RustDesk program was started to ask
  unsafe_program,  // the program is in a folder its user can write, and this run is elevated
  no_server,       // the files written name no ID server the query can be sent to
  kept,            // the user kept the switch before the answer came
};

// How a confirmation ended: whether the ID server reported this computer's
// RustDesk online within the time, and with which ID.
struct Confirmation {
  OnlineState state = OnlineState::unknown;
  std::string server;     // the ID server's host as written ("id.example.com")
  int port = 0;           // the query's port (one below the ID port)
  std::string id;         // the ID asked for last ("" when none was read)
  std::string id_before;  // the ID --get-id gave first, when it changed since
  int seconds = 0;        // from RustDesk's start to the answer (online), or the time waited
  int limit = 0;          // the time it was given
  bool asked_put_back = false;  // the front end asked to put the switch back before the time was up
  // For unknown: why.
  ConfirmGap gap = ConfirmGap::none;
  std::optional<OnlineUnknown> query;     // the query's reason
  std::optional<IdReadFailure> id_read;   // gap no_id
  Wording reason;                          // the system's words, where there are some
};

// "refused", "no_id", ...: the reason as the JSON and the history name it;
// nothing for a confirmation that is not unknown.
constexpr std::optional<std::string_view> confirmation_reason_code(const Confirmation& c) {
  if (c.state != OnlineState::unknown) return std::nullopt;
  switch (c.gap) {
    case ConfirmGap::no_id:
      if (c.id_read == IdReadFailure::not_started) return "get_id_not_started";
      if (c.id_read == IdReadFailure::timed_out) return "get_id_timed_out";
      return "no_id";
    case ConfirmGap::no_program: return "no_program";
    case ConfirmGap::unsafe_program: return "unsafe_program";
    case ConfirmGap::no_server: return "no_server";
    case ConfirmGap::kept: return "kept";
    case ConfirmGap::none: break;
  }
  return c.query ? online_unknown_code(*c.query) : std::string_view("failed");
}

}  // namespace zw
