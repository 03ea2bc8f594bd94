#pragma once
// The saved settings: language and the four server entries.
#include <map>
#include <string>

#include "platform/machine.h"

namespace zw {

using Settings = std::map<std::string, std::string>;
// A profile: rendezvous, relay, api, key and sometimes language.
using Profile = std::map<std::string, std::string>;

// The five keys in file order.
inline constexpr const char* SETTINGS_KEYS[] = {"language", "rendezvous", "relay", "api", "key"};

Settings default_settings();
// Always complete and valid; a file that can't be read or parsed is ignored.
Settings load_settings(Machine& m);
// Writes the five keys atomically; errors travel up.
void save_settings(Machine& m, const Settings& data);

bool is_admin(Machine& m);

}  // namespace zw
