// The rest of the machine in the native build: environment variables,
// clocks, rights, and the lock that keeps two switches apart.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/errors.h"
#include "common/path.h"
#include "platform/deadline_posix.h"
#include "platform/machine_parts.h"

namespace zw {
namespace {

class PosixEnv : public Env {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }
  std::string user_name() const override {
    for (const char* name : {"USERNAME", "USER", "LOGNAME"})
      if (const char* v = std::getenv(name); v && *v) return v;
    // The reentrant form: getpwuid's answer lives in one buffer for every
    // thread, and this may be asked from two at once (machine.h).
    passwd entry{};
    passwd* pw = nullptr;
    char buf[4096];
    if (::getpwuid_r(::geteuid(), &entry, buf, sizeof buf, &pw) != 0 || !pw || !pw->pw_name) return "";
    return pw->pw_name;
  }
};

class PosixClock : public Clock {
 public:
  double monotonic_seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::tm local_time() override {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
  }
  void sleep(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

class PosixRights : public Rights {
 public:
  bool is_admin() override { return true; }
};

// flock on a file: the kernel lets go of it when its holder ends in any way.
class PosixLockHolder : public LockHolder {
 public:
  explicit PosixLockHolder(int fd) : fd_(fd) {}
  ~PosixLockHolder() override { ::close(fd_); }

 private:
  int fd_;
};

// The lock file, only ours: a file someone else left there (before the
// folder was made the program's own) could be held open by them, so it is
// taken away and made anew.
int open_lock_file(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) throw Error("cannot open the switch lock " + path + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        !(st.st_mode & 077))
      return fd;
    ::close(fd);
    if (::unlink(path.c_str()) != 0) break;
  }
  throw Error("cannot open the switch lock " + path + ": not a file of this program's own");
}

class PosixLock : public MachineLock {
 public:
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    const char* data = std::getenv("ProgramData");
    const std::string folder = path_join(data && *data ? data : "/tmp", "Zielweiche");
    const std::string path = path_join(folder, "switch.lock");
    // In the program's own folder, which nobody else may write to, and never
    // through a link: whoever could open the file could hold the lock and
    // keep every switch out.
    try {
      platform_file_system().make_own_folder(folder);
    } catch (const std::exception& e) {
      throw Error("cannot open the switch lock " + path + ": " + e.what());
    }
    const int fd = open_lock_file(path);
    const TimePoint deadline = deadline_after(timeout_seconds);
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<PosixLockHolder>(fd);
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int e = errno;
        ::close(fd);
        throw Error("cannot take the switch lock " + path + ": " + std::strerror(e));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd);
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

}  // namespace

Env& platform_env() {
  static PosixEnv env;
  return env;
}
Clock& platform_clock() {
  static PosixClock clock;
  return clock;
}
Rights& platform_rights() {
  static PosixRights rights;
  return rights;
}
MachineLock& platform_lock() {
  static PosixLock lock;
  return lock;
}

}  // namespace zw
