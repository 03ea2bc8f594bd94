#pragma once
// RustDesk's service as the status and the warnings see it. Read straight
// from the service manager, never through a child process: the status is
// asked for on every start of the console companion and on the window's
// thread.
#include "platform/machine.h"

namespace zw {

// The state of the current client's service (service_name); never throws (a
// question that can't be answered is Unknown).
ServiceState read_service_state(Machine& m);

}  // namespace zw
