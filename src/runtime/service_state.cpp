/*
 * Answers what state the current client's service is in with a single question to the service
 * manager.
 */
#include "runtime/service_state.h"

#include "env/locations.h"

namespace zw {

// The service name is worked out from m.env again on each call, so no name or state is kept
// between calls.
ServiceState read_service_state(Machine& m) { return m.services.state(service_name(m.env)); }

}  // namespace zw
