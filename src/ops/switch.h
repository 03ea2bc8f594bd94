#pragma once
// The two switches: to own servers and to RustDesk's public servers.
#include <string_view>

#include "common/profile.h"
#include "ops/result.h"
#include "platform/machine.h"

namespace zw {

// Every candidate file is rewritten (the user's and the service's copies
// whether they exist or not, further copies where they exist), each backed
// up first; RustDesk is stopped and started around it when some file
// changes. A blank rendezvous entry fails the switch before anything is done.
OperationResult switch_to_custom(Machine& m, const Profile& profile, const SwitchOptions& options);
OperationResult switch_to_public(Machine& m, const SwitchOptions& options);

}  // namespace zw
