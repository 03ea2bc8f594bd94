#pragma once
// What the front ends show of the machine beside the status report: whether
// the entries are the servers RustDesk uses, why RustDesk reads nothing from a
// copy, and which servers a client's built-in settings name.
#include <map>
#include <optional>
#include <string>

#include "common/profile.h"
#include "config/reading.h"
#include "ops/status.h"
#include "platform/machine.h"

namespace zw {

// Whether RustDesk uses these entries, as `status` found the machine: what it
// reads from the copy that counts, with the client's built-in settings, is
// what a switch to them would write. Reads nothing: the window asks it on
// every keystroke.
bool entries_in_effect(const StatusReport& status, const Profile& profile);

// Why RustDesk reads no servers from a copy it can open (it is no TOML, its
// options are no table, ...); nothing when it reads them, and for a copy that
// is missing or can't be read, which says so itself.
std::optional<std::string> why_rustdesk_ignores(const ConfigFileState& copy);

// The server options among a client's built-in ones (overrides or defaults),
// each trimmed; nothing where they set none. Only whether a key is set, never
// the key.
struct BuiltInServers {
  std::optional<std::string> rendezvous, relay, api;
  std::optional<bool> key_set;
};
BuiltInServers built_in_servers(const std::map<std::string, std::string>& options);

}  // namespace zw
