/*
 * Asks the service manager once and passes the state word on only when the state is known; the
 * other two results carry an empty word.
 */
#include "runtime/service_state.h"

#include "env/locations.h"

namespace zw {

ServiceState read_service_state(Machine& m) {
  const ServiceStatus s = m.services.status(service_name(m.env));
  switch (s.kind) {
    case ServiceStatus::Kind::NotInstalled: return {ServiceState::Kind::Missing, ""};
    case ServiceStatus::Kind::Known: return {ServiceState::Kind::Known, s.state};
    // Leaves the switch so that a kind with no case ends as Unknown too.
    case ServiceStatus::Kind::Unknown: break;
  }
  return {ServiceState::Kind::Unknown, ""};
}

}  // namespace zw
