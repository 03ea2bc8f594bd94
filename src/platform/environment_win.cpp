// The rest of the machine under Windows: environment variables, clocks,
// administrator rights and the lock that keeps two switches apart.
#include <windows.h>
#include <sddl.h>

#include <iterator>
#include <memory>

#include "common/errors.h"
#include "platform/deadline_win.h"
#include "platform/machine_parts.h"
#include "platform/system_dll_win.h"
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
  WinLockHolder(Handle mutex, HANDLE space, bool per_user)
      : mutex_(std::move(mutex)), space_(space), per_user_(per_user) {}
  ~WinLockHolder() override {
    ::ReleaseMutex(mutex_.get());
    mutex_.reset();
    close_private_namespace(space_);
  }
  bool per_user() const override { return per_user_; }

  // The namespace lives as long as a handle to it is open.
  static void close_private_namespace(HANDLE space) {
    using Close = BOOLEAN(WINAPI*)(HANDLE, ULONG);
    static const auto close = system_function<Close>(L"kernel32.dll", "ClosePrivateNamespace");
    if (space && close) close(space, 0);
  }

 private:
  Handle mutex_;
  HANDLE space_;
  bool per_user_;
};

// Only SYSTEM and the administrators may open what is created with this.
class AdminsOnly {
 public:
  AdminsOnly() {
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &sa_.lpSecurityDescriptor, nullptr))
      throw Error(worded_with_system(Msg::lock_access_list, ::GetLastError()));
  }
  ~AdminsOnly() { ::LocalFree(sa_.lpSecurityDescriptor); }
  AdminsOnly(const AdminsOnly&) = delete;
  AdminsOnly& operator=(const AdminsOnly&) = delete;
  SECURITY_ATTRIBUTES* get() { return &sa_; }

 private:
  SECURITY_ATTRIBUTES sa_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// A private namespace whose boundary holds the Administrators group: only a
// process of an administrator can create or open anything in it, so a
// standard user can't hold the lock to keep every switch out, as anyone
// could with a name in Global\. Null where Windows has no private
// namespaces (Wine); its functions are looked up for that reason.
HANDLE admins_namespace(AdminsOnly& access) {
  using CreateBoundary = HANDLE(WINAPI*)(LPCWSTR, ULONG);
  using AddSid = BOOL(WINAPI*)(HANDLE*, PSID);
  using DeleteBoundary = VOID(WINAPI*)(HANDLE);
  using CreateSpace = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
  using OpenSpace = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
  static const auto create_boundary =
      system_function<CreateBoundary>(L"kernel32.dll", "CreateBoundaryDescriptorW");
  static const auto add_sid = system_function<AddSid>(L"kernel32.dll", "AddSIDToBoundaryDescriptor");
  static const auto delete_boundary =
      system_function<DeleteBoundary>(L"kernel32.dll", "DeleteBoundaryDescriptor");
  static const auto create_space =
      system_function<CreateSpace>(L"kernel32.dll", "CreatePrivateNamespaceW");
  static const auto open_space = system_function<OpenSpace>(L"kernel32.dll", "OpenPrivateNamespaceW");
  if (!create_boundary || !add_sid || !delete_boundary || !create_space || !open_space)
    return nullptr;
  BYTE admins[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof admins;
  HANDLE boundary = create_boundary(L"Zielweiche", 0);
  if (!boundary || !::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size) ||
      !add_sid(&boundary, admins)) {
    const DWORD err = ::GetLastError();
    if (boundary) delete_boundary(boundary);
    throw Error(worded_with_system(Msg::lock_setup, err));
  }
  HANDLE space = nullptr;
  DWORD err = ERROR_SUCCESS;
  // Another run may create it, or close the last handle to it, meanwhile.
  for (int attempt = 0; attempt < 3 && !space; ++attempt) {
    space = create_space(access.get(), boundary, L"Zielweiche");
    if (!space && ::GetLastError() == ERROR_ALREADY_EXISTS) space = open_space(boundary, L"Zielweiche");
    if (!space) err = ::GetLastError();
  }
  delete_boundary(boundary);
  if (!space) throw Error(worded_with_system(Msg::lock_namespace, err));
  return space;
}

class WinLock : public MachineLock {
 public:
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    Handle mutex;
    HANDLE space = nullptr;
    const bool per_user = !platform_rights().is_admin();
    if (per_user) {
      // Without administrator rights a run changes only this user's own
      // file, so a lock of this session keeps out what matters.
      mutex.reset(::CreateMutexW(nullptr, FALSE, L"Local\\Zielweiche-Switch"));
    } else {
      AdminsOnly access;
      space = admins_namespace(access);
      // Without private namespaces, a global name that only administrators
      // may open once it exists.
      mutex.reset(::CreateMutexW(access.get(), FALSE,
                                 space ? L"Zielweiche\\Switch" : L"Global\\Zielweiche-Switch-Admins"));
    }
    if (!mutex.valid()) {
      const DWORD err = ::GetLastError();
      WinLockHolder::close_private_namespace(space);
      throw Error(worded_with_system(Msg::lock_create, err));
    }
    const DWORD w = wait_until(mutex.get(), deadline_after(timeout_seconds));
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED)
      return std::make_unique<WinLockHolder>(std::move(mutex), space, per_user);
    const DWORD err = ::GetLastError();
    mutex.reset();
    WinLockHolder::close_private_namespace(space);
    if (w == WAIT_TIMEOUT) return nullptr;
    throw Error(worded_with_system(Msg::lock_wait, err));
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
