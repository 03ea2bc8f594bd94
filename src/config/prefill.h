#pragma once
// The entries a window starts with: the saved ones, and where those are
// empty, what the user's RustDesk configuration already names.
#include "common/profile.h"
#include "env/settings.h"
#include "platform/machine.h"

namespace zw {

// Values that name RustDesk's public servers are no own-server entry: RustDesk
// caches the public rendezvous host in rendezvous_server itself. Only the
// user configuration is consulted; a failure to read it leaves the saved
// entries as they are.
Profile profile_from_current_or_settings(Machine& m, const Settings& settings);

}  // namespace zw
