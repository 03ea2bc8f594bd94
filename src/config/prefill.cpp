#include "config/prefill.h"

#include <initializer_list>
#include <map>

#include "common/errors.h"
#include "common/text.h"
#include "config/reading.h"
#include "env/locations.h"

namespace zw {
namespace {

// The first non-empty value of these keys, unless it names a public server.
std::string first_own_value(const std::map<std::string, std::string>& values,
                            std::initializer_list<const char*> keys) {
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
    if (m.fs.exists(path)) found = extract_server_values(m.fs.read(path));
  } catch (const IoError&) {
    return p;
  }
  std::map<std::string, std::string> all = found.top;
  all.insert(found.options.begin(), found.options.end());
  auto fill = [&](std::string& field, std::initializer_list<const char*> keys) {
    if (field.empty()) field = first_own_value(all, keys);
  };
  fill(p.rendezvous, {"rendezvous_server", "custom-rendezvous-server"});
  fill(p.relay, {"relay_server", "relay-server", "custom-relay-server"});
  fill(p.api, {"api_server", "api-server", "custom-api-server"});
  if (p.key.empty()) {
    auto it = found.options.find("key");
    if (it != found.options.end()) p.key = it->second;
  }
  return p;
}

}  // namespace zw
