#pragma once
// Which RustDesk client the machine means: its name decides what is stopped,
// ended and started with administrator rights, so a name other than
// RustDesk's own counts only for a client installed here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "env/settings.h"
#include "platform/machine.h"

namespace zw {

// Whether a name can be a client's at all (letters, digits, '-', '_', '.').
bool is_client_name(std::string_view name);

// Why a name was not taken as the client.
struct ClientRefusal {
  bool invalid_name = false;  // not a name a client can have; else no such client is installed
  Wording looked_for;         // where such a client would have shown
};

// Makes `name` the client `m` means from now on, when it is one installed
// here; otherwise nothing changes and the refusal says why.
std::optional<ClientRefusal> use_client(Machine& m, const std::string& name);

// The saved client when it is one installed here, else RustDesk's own (a
// saved name is anybody's who is signed in): `m` and `settings.app` then mean
// it. Returns the saved name refused, or "" when it was taken.
std::string use_saved_client(Machine& m, Settings& settings);

// The clients installed here, for the user to choose from, RustDesk first.
std::vector<std::string> clients_to_choose(Machine& m);

}  // namespace zw
