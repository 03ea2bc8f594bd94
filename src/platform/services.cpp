/*
 * Polls a service's state until it matches or the time runs out.
 */
#include "platform/machine.h"

namespace zw {

namespace {
constexpr double POLL_PAUSE = 0.5;
}

bool poll_service_state(ServiceManager& services, Clock& clock, const std::string& service,
                        const std::string& state, double timeout_seconds) {
  const double deadline = clock.monotonic_seconds() + timeout_seconds;
  while (clock.monotonic_seconds() < deadline) {
    if (services.state(service).is(state)) return true;
    clock.sleep(POLL_PAUSE);
  }
  // Asks once more: the last sleep may cross the deadline, and a zero timeout skips the loop.
  return services.state(service).is(state);
}

}  // namespace zw
