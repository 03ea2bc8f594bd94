#pragma once
// The check of the entered servers before a switch: does the ID server answer
// as a RustDesk ID server, does it accept the key, does the relay pass data
// between two connections, does the API server answer as one. The only
// network traffic the program makes, and only to these servers.
#include <optional>
#include <string_view>

#include "common/errors.h"
#include "common/profile.h"
#include "common/server_check_facts.h"
#include "platform/machine.h"

namespace zw {

// Each check ends within this time, name resolution included; all run at once.
inline constexpr double CHECK_SECONDS = 3.0;

// Checks the entries of `profile` that are not blank, all at once. Blank
// rendezvous is the caller's to refuse (refuse_entries).
CheckReport check_servers(Machine& m, const Profile& profile);

// Why an entry of `profile` can't be written, for the first that can't
// ("ID server: the entry contains a space"); nothing when every entry given
// is a host (and port) or URL RustDesk can use. The switch writes no other.
std::optional<Wording> entries_problem(const Profile& profile);

// Whether `key` is what RustDesk's servers print: 32 bytes in base64.
bool key_has_usual_form(std::string_view key);

}  // namespace zw
