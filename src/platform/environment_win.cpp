// The rest of the machine under Windows: environment variables, clocks,
// administrator rights and the lock that keeps two switches apart.
#include <windows.h>

#include <iterator>
#include <memory>

#include "common/errors.h"
#include "platform/deadline_win.h"
#include "platform/machine_parts.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

class WinEnv : public Env {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const std::wstring wname = widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), value.data(),
                                                static_cast<DWORD>(value.size()));
      if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < value.size()) {
        value.resize(n);
        return narrow(value);
      }
      value.resize(n);  // n counts the terminating null here
    }
  }
  std::string user_name() const override {
    // The account's own name: USERNAME can be set to anything by whoever
    // starts the program.
    wchar_t name[257];
    DWORD size = static_cast<DWORD>(std::size(name));
    if (::GetUserNameW(name, &size) && size > 1) return narrow(std::wstring(name, size - 1));
    return get("USERNAME").value_or("");
  }
};

class WinClock : public Clock {
 public:
  // The performance counter rather than the tick count, whose 16 ms steps
  // would hide a server's round-trip time.
  double monotonic_seconds() override {
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
  }

  std::tm local_time() override {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_wday = st.wDayOfWeek;
    static const int before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    tm.tm_yday = before_month[tm.tm_mon] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
    tm.tm_isdst = -1;
    return tm;
  }

  void sleep(double seconds) override {
    if (seconds <= 0) return;
    ::Sleep(static_cast<DWORD>(seconds * 1000.0 + 0.5));
  }
};

class WinRights : public Rights {
 public:
  // What IsUserAnAdmin does, without importing shell32 (which slows every
  // start of the console companion): membership of the Administrators group,
  // which a token that UAC filtered holds only for denying.
  bool is_admin() override {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    BOOL member = FALSE;
    return ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
           ::CheckTokenMembership(nullptr, sid, &member) && member;
  }
};

// A named mutex: Windows releases it when its holder ends in any way, and
// the next waiter is told it was abandoned, which is as good as released
// here. A mutex belongs to a thread: the holder must be let go on the thread
// that took it.
class WinLockHolder : public LockHolder {
 public:
  explicit WinLockHolder(Handle mutex) : mutex_(std::move(mutex)) {}
  ~WinLockHolder() override { ::ReleaseMutex(mutex_.get()); }

 private:
  Handle mutex_;
};

class WinLock : public MachineLock {
 public:
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    // Global: one switch at a time on the machine, whichever session runs it.
    // A session that may not create global objects still shuts out a second
    // run in its own session.
    Handle mutex(::CreateMutexW(nullptr, FALSE, L"Global\\Zielweiche-Switch"));
    if (!mutex.valid() && ::GetLastError() == ERROR_ACCESS_DENIED)
      mutex.reset(::CreateMutexW(nullptr, FALSE, L"Local\\Zielweiche-Switch"));
    if (!mutex.valid())
      throw Error("cannot create the switch lock: " + system_message(::GetLastError()));
    const DWORD w = wait_until(mutex.get(), deadline_after(timeout_seconds));
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED)
      return std::make_unique<WinLockHolder>(std::move(mutex));
    if (w == WAIT_TIMEOUT) return nullptr;
    throw Error("waiting for the switch lock: " + system_message(::GetLastError()));
  }
};

}  // namespace

Env& platform_env() {
  static WinEnv env;
  return env;
}
Clock& platform_clock() {
  static WinClock clock;
  return clock;
}
Rights& platform_rights() {
  static WinRights rights;
  return rights;
}
MachineLock& platform_lock() {
  static WinLock lock;
  return lock;
}

}  // namespace zw
