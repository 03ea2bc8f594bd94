#pragma once
// This computer's RustDesk ID, as the installed program tells it when run as
// `rustdesk.exe --get-id` with its output captured. Only the ID is taken from
// that output: whatever else a program at that path prints is not trusted.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/online_facts.h"
#include "platform/machine.h"

namespace zw {

// As SYSTEM it asks the running RustDesk over its pipe, which may take a
// moment while the service starts; it never legitimately takes this long.
inline constexpr double GET_ID_SECONDS = 10.0;

// The ID in the captured standard output: 1 to 16 digits, white space
// around them allowed; nothing for anything else.
std::optional<std::string> id_from_get_id_output(std::string_view out);

struct IdReadError {
  IdReadFailure failure = IdReadFailure::no_id;
  Wording reason;  // not_started: the system's words
};

// Runs `program` (the path of the RustDesk program the caller starts, which
// has checked who can replace it) with --get-id, bounded by GET_ID_SECONDS.
std::variant<std::string, IdReadError> read_rustdesk_id(Machine& m, const std::string& program);

}  // namespace zw
