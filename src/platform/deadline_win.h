#pragma once
// Deadlines on the tick clock (milliseconds since start, never going back).
#include <windows.h>

#include <algorithm>

namespace zw {

inline ULONGLONG deadline_after(double seconds) {
  const double ms = seconds > 0 ? seconds * 1000.0 : 0.0;
  return ::GetTickCount64() + static_cast<ULONGLONG>(ms);
}

// What is left until the deadline, as a wait call takes it: never INFINITE.
inline DWORD ms_until(ULONGLONG deadline) {
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
}

// WaitForSingleObject up to a deadline however far off: WAIT_OBJECT_0,
// WAIT_ABANDONED, WAIT_TIMEOUT once the deadline has passed, or WAIT_FAILED.
inline DWORD wait_until(HANDLE object, ULONGLONG deadline) {
  for (;;) {
    const DWORD w = ::WaitForSingleObject(object, ms_until(deadline));
    if (w != WAIT_TIMEOUT || ::GetTickCount64() >= deadline) return w;
  }
}

}  // namespace zw
