#pragma once
// Deadlines on the steady clock.
#include <chrono>

namespace zw {

using TimePoint = std::chrono::steady_clock::time_point;

inline TimePoint deadline_after(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace zw
