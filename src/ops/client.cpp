/*
 * Decides which client name the program works with: a name takes effect only when it is valid and
 * the client is proven installed.
 */
#include "ops/client.h"

#include "env/locations.h"
#include "runtime/client.h"

namespace zw {

bool is_client_name(std::string_view name) { return is_valid_app_name(name); }

std::optional<ClientRefusal> use_client(Machine& m, const std::string& name) {
  if (!is_valid_app_name(name)) return ClientRefusal{true, {}};
  const ClientProof proof = prove_client(m, name);
  if (!proof.proven) return ClientRefusal{false, proof.looked_for()};
  m.env.set_app_name(name);
  return std::nullopt;
}

std::string use_saved_client(Machine& m, Settings& settings) {
  // No refusal means the name was taken. Otherwise the name is copied before the default replaces
  // it.
  if (!use_client(m, settings.app)) return "";
  std::string refused = settings.app;
  settings.app = DEFAULT_APP_NAME;
  m.env.set_app_name(DEFAULT_APP_NAME);
  return refused;
}

std::vector<std::string> clients_to_choose(Machine& m) { return installed_clients(m); }

}  // namespace zw
