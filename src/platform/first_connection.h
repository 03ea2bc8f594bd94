#pragma once
// The walk over a name's addresses that both socket layers share: the first
// address that takes the connection wins; when every one fails, the first
// address's failure is the one to report, and a time-out ends the walk (the
// deadline is shared, so later addresses would have no time left).
#include <cstddef>
#include <optional>

#include "platform/machine.h"

namespace zw {

// `connect_to(i)` connects to address i or throws NetError.
template <typename Connect>
auto first_connection(size_t count, Connect&& connect_to) -> decltype(connect_to(size_t{0})) {
  if (count == 0) throw NetError(NetFailure::not_found, worded(Msg::net_no_address));
  std::optional<NetError> first;
  for (size_t i = 0; i < count; ++i) {
    try {
      return connect_to(i);
    } catch (const NetError& e) {
      if (!first) first = e;
      if (e.failure() == NetFailure::timed_out) break;
    }
  }
  throw *first;
}

}  // namespace zw
