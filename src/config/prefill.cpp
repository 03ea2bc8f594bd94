/*
 * Builds the profile a window starts with by taking the saved one and filling its empty fields
 * from the server values in the user's configuration file.
 */
#include "config/prefill.h"

#include <initializer_list>
#include <map>

#include "common/errors.h"
#include "common/text.h"
#include "config/reading.h"
#include "env/locations.h"
#include "config/rustdesk_keys.h"

namespace zw {
namespace {

// The first non-empty value of these keys, unless it names a public server.
std::string first_own_value(const std::map<std::string, std::string>& values,
                            std::initializer_list<const char*> keys) {
  // The first value that isn't blank settles it: a public one gives "" and the later keys are not
  // tried.
  for (const char* k : keys) {
    auto it = values.find(k);
    if (it == values.end() || is_blank(it->second)) continue;
    return is_public_server_value(it->second) ? std::string() : it->second;
  }
  return "";
}

}  // namespace

Profile profile_from_current_or_settings(Machine& m, const Settings& settings) {
  Profile p = settings.profile;
  ServerValues found;
  try {
    const std::string path = rustdesk_config_file(m.env);
    if (const auto bytes = read_config_bytes(m, path)) found = extract_server_values(*bytes);
  } catch (const IoError&) {
    // No field has been filled yet, so this is the saved profile unchanged.
    return p;
  }
  // Top-level entries and options share one map so that each key list below can name both kinds.
  std::map<std::string, std::string> all = found.top;
  all.insert(found.options.begin(), found.options.end());
  auto fill = [&](std::string& field, std::initializer_list<const char*> keys) {
    if (field.empty()) field = first_own_value(all, keys);
  };
  fill(p.rendezvous, {keys::RENDEZVOUS_SERVER, keys::OPTION_RENDEZVOUS});
  fill(p.relay, {keys::RELAY_SERVER, keys::OPTION_RELAY, keys::OPTION_CUSTOM_RELAY});
  fill(p.api, {keys::API_SERVER, keys::OPTION_API, keys::OPTION_CUSTOM_API});
  // The key names no host, so it is taken without the public server test.
  if (p.key.empty()) {
    auto it = found.options.find(keys::OPTION_KEY);
    if (it != found.options.end()) p.key = it->second;
  }
  return p;
}

}  // namespace zw
