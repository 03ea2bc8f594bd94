// The machine as the native (Linux) build sees it: the same environment
// variables, holding POSIX folders, and real files. Services don't exist here;
// processes run through posix_spawn.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/errors.h"
#include "common/path.h"
#include "platform/machine.h"

// The environment of this process, which spawn() passes on to the programs it starts.
extern char** environ;

namespace zw {
namespace {

// Takes the error number as an argument, so that callers can save errno before a clean-up call
// changes it. For ENOENT the text is "No such file or directory (errno 2)".
IoError io_error(int err) {
  return IoError(std::string(std::strerror(err)) + " (errno " + std::to_string(err) + ")");
}

using TimePoint = std::chrono::steady_clock::time_point;

// The steady clock is used so that a change of the system time can't move a deadline. Fractions of
// a millisecond are cut off: 1.5 seconds give 1500 ms, 0.0005 seconds give 0.
TimePoint deadline_after(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

class PosixEnv : public Env {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }
};

class PosixFileSystem : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    if (::lstat(path.c_str(), &st) == 0) return true;
    // ENOTDIR means that a part of the path above the last name is a file, so nothing can exist
    // below it.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw io_error(errno);
  }

  std::string read(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw io_error(errno);
    std::string data;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        // A signal interrupted the read before any byte came; it is simply tried again.
        if (errno == EINTR) continue;
        // Saved first, because close may set errno itself.
        const int e = errno;
        ::close(fd);
        throw io_error(e);
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
  }

  void create_dirs(const std::string& path) override {
    if (path.empty()) return;
    struct stat st;
    // stat follows links, so a link to a folder is accepted as that folder.
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return;
      throw io_error(ENOTDIR);
    }
    const std::string parent = parent_path(path);
    // Parents are made first, from the top down. For "/a/b/c" with only "/a" there, the calls go
    // down to "/a", which returns at once, then "/a/b" and "/a/b/c" are made. The test against
    // path stops the recursion at a root that is its own parent.
    if (!parent.empty() && parent != path) create_dirs(parent);
    // EEXIST is accepted because another process may have made the folder since the stat above.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw io_error(errno);
  }

  bool create_new(const std::string& path, const std::string& bytes) override {
    // O_EXCL makes the test for an existing file and the creation one step, so two processes can't
    // both create it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      throw io_error(errno);
    }
    size_t done = 0;
    // write may take fewer bytes than asked: if 4 of 10 are written, the next round starts at byte
    // 4 with 6 left.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        // From here the half-written file is removed too, so a later create_new doesn't find it in
        // the way.
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw io_error(e);
      }
      done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      const int e = errno;
      ::unlink(path.c_str());
      throw io_error(e);
    }
    return true;
  }

  void replace(const std::string& from, const std::string& to) override {
    // rename swaps the name in one step within a file system; across two file systems it fails and
    // the error is thrown.
    if (::rename(from.c_str(), to.c_str()) != 0) throw io_error(errno);
  }

  void remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw io_error(errno);
  }

  std::vector<DirEntry> list(const std::string& dir) override {
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw io_error(errno);
    std::vector<DirEntry> entries;
    // Taken once, before the entries are read, so all ages count from the same moment.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name = name;
      struct stat st;
      // An entry that vanished between the two calls is left out.
      if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 &&
          ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      entry.is_dir = S_ISDIR(st.st_mode);
      // The nanosecond part may be negative and then corrects the seconds: now 100.2 and written
      // 98.7 gives 2 - 0.5 = 1.5.
      const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                         static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
      // A file written after the clock was read, or dated in the future, gets age 0.
      entry.age_seconds = age > 0 ? age : 0;
      entries.push_back(std::move(entry));
      errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) throw io_error(err);
    return entries;
  }

  bool move_new(const std::string& from, const std::string& to) override {
    // RENAME_NOREPLACE has the kernel refuse an existing target in the same step as the move.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno == EEXIST) return false;
    // EINVAL and ENOSYS lead to the fallback below; other errors are final.
    if (errno != EINVAL && errno != ENOSYS) throw io_error(errno);
    // A file system without that kind of rename: a second name that must be
    // new, then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) {
      if (errno == EEXIST) return false;
      throw io_error(errno);
    }
    // If this fails, the file is left under both names and the caller gets the error.
    if (::unlink(from.c_str()) != 0) throw io_error(errno);
    return true;
  }

  // The folder and every folder above it belong to root, and nobody else
  // may write to them; above the folder, a sticky folder like /tmp is fine,
  // as nobody there can take away or rename what is not theirs.
  bool only_admins_can_write(const std::string& folder) override {
    std::string current = folder;
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    // Only an absolute path can be followed up to the root, so others count as not protected.
    if (current.empty() || current[0] != '/') return false;
    bool itself = true;
    for (;;) {
      struct stat st;
      if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      if (st.st_uid != 0) return false;
      // Mode 1777, as on /tmp, fails for the folder itself but passes for one above it. A group's
      // write right counts as well, whichever group it is.
      if ((st.st_mode & (S_IWGRP | S_IWOTH)) && (itself || !(st.st_mode & S_ISVTX))) return false;
      if (current == "/") return true;
      current = parent_path(current);
      if (current.empty()) current = "/";
      // From here on the folders are parents, for which the sticky bit is enough.
      itself = false;
    }
  }
};

class PosixProcessRunner : public ProcessRunner {
 public:
  // Both pipes are read side by side through poll, because a program that fills one pipe while
  // nobody reads it would stop and never end. The time limit covers the reading and the wait for
  // the exit together.
  CommandResult run(const std::vector<std::string>& command, double timeout_seconds) override {
    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps the pipe ends out of the started program; adddup2 gives it plain copies as
    // its streams 1 and 2.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw Error(std::strerror(errno));
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
      ::close(out_pipe[0]);
      ::close(out_pipe[1]);
      throw Error(std::strerror(errno));
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Own process group, so a run past its limit ends the program's children too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 stands for a new group with the program's own pid as its number, which
    // ended_past_limit relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = spawn(command, &pid, &fa, &attr);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // Our copies of the write ends are closed by now in either case. Were they left open, the
    // reads below would never see the end of the streams.
    if (rc != 0) {
      ::close(out_pipe[0]);
      ::close(err_pipe[0]);
      throw Error(not_started(command, rc));
    }
    CommandResult result;
    const TimePoint deadline = deadline_after(timeout_seconds);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_streams = 2;
    bool timed_out = false;
    while (open_streams > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      // Also reached when a child of the program keeps a stream open after the program itself has
      // ended.
      if (left <= 0) {
        timed_out = true;
        break;
      }
      const int n = ::poll(fds, 2, static_cast<int>(left));
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < 2; ++i) {
        // POLLHUP and POLLERR are read as well: the rest of the data, or the end of the stream,
        // shows only in read.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
        if (got > 0) {
          sinks[i]->append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          ::close(fds[i].fd);
          // poll skips entries with a negative descriptor, so the other stream can go on alone.
          fds[i].fd = -1;
          --open_streams;
        }
      }
    }
    int status = 0;
    // Streams closed; the program may still be running (it closed them itself).
    if (!timed_out) timed_out = !wait_until(pid, deadline, &status);
    if (timed_out) {
      for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
      throw ended_past_limit(pid, command, timeout_seconds);
    }
    // A program ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

  void run_discarding_output(const std::vector<std::string>& command,
                             double timeout_seconds) override {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // With all three streams on /dev/null the program can't wait for input or block on a full
    // pipe, so only its end has to be awaited.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = spawn(command, &pid, &fa, &attr);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw Error(not_started(command, rc));
    int status = 0;
    if (!wait_until(pid, deadline_after(timeout_seconds), &status))
      throw ended_past_limit(pid, command, timeout_seconds);
  }

  void start_detached(const std::string& program) override {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own separates the program from this one's terminal and process group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = spawn({program}, &pid, &fa, &attr);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw Error(not_started({program}, rc));
    // Reap it in the background so it doesn't linger as a zombie.
    std::thread([pid] {
      int status;
      ::waitpid(pid, &status, 0);
    }).detach();
  }

  // The native build runs as the user at the desktop already.
  void start_as_desktop_user(const std::string& program) override { start_detached(program); }

  std::string system_program(const std::string& name) override {
    // There is no system folder of Windows programs here; the native build
    // looks in the fixed system binary folders, never in the search path.
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
      const std::string p = path_join(dir, name);
      if (::access(p.c_str(), X_OK) == 0) return p;
    }
    // Nothing was found, but a path is returned all the same; the failure then shows when the
    // program is started.
    return path_join("/usr/bin", name);
  }

 private:
  // Waits for the program's end; false when the deadline came first.
  static bool wait_until(pid_t pid, TimePoint deadline, int* status) {
    for (;;) {
      // WNOHANG returns at once while the program runs, so the loop can look at the deadline
      // between checks, 10 ms apart. Success also reaps the process, after which its pid must not
      // be used again.
      if (::waitpid(pid, status, WNOHANG) == pid) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // The program runs in its own process group: ending the group ends what it
  // started too.
  static Error ended_past_limit(pid_t pid, const std::vector<std::string>& command,
                                double timeout_seconds) {
    ::kill(-pid, SIGKILL);
    // SIGKILL can't be caught, so this wait is short; it reaps the program and leaves no zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Error(command[0] + " did not finish within " + seconds_text(timeout_seconds) +
                 " seconds and was ended.");
  }

  // Returns 0 or an error number, as posix_spawn does; errno is not used. An empty command is
  // reported as ENOENT before command[0] is touched.
  static int spawn(const std::vector<std::string>& command, pid_t* pid,
                   const posix_spawn_file_actions_t* fa, const posix_spawnattr_t* attr) {
    if (command.empty()) return ENOENT;
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which outlive the call; posix_spawn doesn't
    // change them.
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return ::posix_spawn(pid, command[0].c_str(), fa, attr, argv.data(), environ);
  }

  static std::string not_started(const std::vector<std::string>& command, int err) {
    // spawn() also fails for an empty command, so command[0] may not exist here.
    return (command.empty() ? std::string() : command[0]) + ": " + std::strerror(err) +
           " (errno " + std::to_string(err) + ")";
  }

  static std::string seconds_text(double s) {
    char buf[32];
    // %g leaves out needless zeros: 30 gives "30" and 2.5 gives "2.5".
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
  }
};

class PosixClock : public Clock {
 public:
  double monotonic_seconds() override {
    // The starting point of this clock has no meaning of its own; only differences between two
    // readings do.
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
  // Closing the descriptor releases the lock. The file stays, because if it were deleted, another
  // run could lock a new file of the same name beside a run that still holds the old one.
  ~PosixLockHolder() override { ::close(fd_); }

 private:
  int fd_;
};

// flock has no time limit of its own, so acquire() tries without blocking every 20 ms. Each call
// opens the file anew, so a second acquire in the same process waits as well while the first
// holder lives.
class PosixLock : public MachineLock {
 public:
  std::unique_ptr<LockHolder> acquire(double timeout_seconds) override {
    const char* data = std::getenv("ProgramData");
    const std::string path =
        path_join(data && *data ? data : "/tmp", "zielweiche-switch.lock");
    // O_CLOEXEC matters for the lock too: a started program that inherited the descriptor would
    // keep the lock after the holder is gone.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error("cannot open the switch lock " + path + ": " + std::strerror(errno));
    const TimePoint deadline = deadline_after(timeout_seconds);
    for (;;) {
      // Tried before the deadline is looked at, so a time limit of 0 still makes one attempt. On
      // success the holder takes over the descriptor.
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

Machine& real_machine() {
  // Machine only holds references, so its parts are static too and live as long as it does.
  static PosixEnv env;
  static PosixFileSystem fs;
  static PosixProcessRunner proc;
  static PosixClock clock;
  static PosixRights rights;
  static PosixLock lock;
  static Machine machine{env, fs, proc, clock, rights, lock};
  return machine;
}

}  // namespace zw
