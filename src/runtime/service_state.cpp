#include "runtime/service_state.h"

#include "common/errors.h"
#include "runtime/service.h"

namespace zw {

ServiceState read_service_state(Machine& m) {
  try {
    const auto state = query_service_state(m);
    if (!state) return {ServiceState::Kind::Missing, ""};
    return {ServiceState::Kind::Known, *state};
  } catch (const Error&) {
    // The report still has much to say without it.
    return {ServiceState::Kind::Unknown, ""};
  }
}

}  // namespace zw
