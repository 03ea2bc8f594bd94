/*
 * Independent lookups over data the caller has already gathered; they keep no state and never
 * touch the machine.
 */
#include "ops/machine_state.h"

#include "common/text.h"
#include "config/built_in.h"
#include "config/rustdesk_keys.h"
#include "ops/status.h"

namespace zw {

bool entries_in_effect(const StatusReport& status, const Profile& profile) {
  // A status without built-in settings is compared against default-constructed ones.
  return entries_active(status.files, status.service, profile, status.built_in.value_or(BuiltInSettings{}));
}

std::optional<std::string> why_rustdesk_ignores(const ConfigFileState& copy) {
  if (!copy.exists || copy.failure) return std::nullopt;
  // Parsing is judged first, so an options problem is reported only for a readable copy.
  if (!copy.view.readable()) return copy.view.parse_error;
  if (!copy.view.options_problem.empty()) return copy.view.options_problem;
  return std::nullopt;
}

BuiltInServers built_in_servers(const std::map<std::string, std::string>& options) {
  const auto value = [&](const char* key) -> std::optional<std::string> {
    const auto it = options.find(key);
    // Absent stays apart from blank: no entry gives nothing, while "  " trims to an empty string.
    if (it == options.end()) return std::nullopt;
    return trim(it->second);
  };
  BuiltInServers s;
  s.rendezvous = value(keys::OPTION_RENDEZVOUS);
  s.relay = value(keys::OPTION_RELAY);
  s.api = value(keys::OPTION_API);
  // A blank key gives false; a missing one leaves key_set empty.
  if (const auto key = options.find(keys::OPTION_KEY); key != options.end())
    s.key_set = !is_blank(key->second);
  return s;
}

}  // namespace zw
