// Child programs in the native build, through posix_spawn. Each runs in a
// process group of its own, so a run past its limit ends what it started too.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/deadline_posix.h"
#include "platform/machine_parts.h"
#include "platform/time_limit.h"

extern char** environ;

namespace zw {
namespace {

class PosixProcessRunner : public ProcessRunner {
 public:
  CommandResult run(const std::vector<std::string>& command, double timeout_seconds) override {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw Error(std::strerror(errno));
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
      ::close(out_pipe[0]);
      ::close(out_pipe[1]);
      throw Error(std::strerror(errno));
    }
    pid_t pid = 0;
    try {
      pid = start(command, out_pipe[1], err_pipe[1], POSIX_SPAWN_SETPGROUP);
    } catch (const Error&) {
      for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
      throw;
    }
    // Only the child holds the writing ends now; their closing is the end of
    // its output.
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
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
      if (left <= 0) {
        timed_out = true;
        break;
      }
      const int n = ::poll(fds, 2, static_cast<int>(left));
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
        if (got > 0) {
          sinks[i]->append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          ::close(fds[i].fd);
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
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = with_lf_line_ends(result.out);
    result.err = with_lf_line_ends(result.err);
    return result;
  }

  void run_discarding_output(const std::vector<std::string>& command,
                             double timeout_seconds) override {
    const pid_t pid = start(command, -1, -1, POSIX_SPAWN_SETPGROUP);
    int status = 0;
    if (!wait_until(pid, deadline_after(timeout_seconds), &status))
      throw ended_past_limit(pid, command, timeout_seconds);
  }

  void start_detached(const std::string& program) override {
    // A session of its own: it outlives this program and its terminal.
    const pid_t pid = start({program}, -1, -1, POSIX_SPAWN_SETSID);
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
    return path_join("/usr/bin", name);
  }

 private:
  // Waits for the program's end; false when the deadline came first.
  static bool wait_until(pid_t pid, TimePoint deadline, int* status) {
    for (;;) {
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
    int status = 0;
    ::waitpid(pid, &status, 0);
    return past_time_limit(command[0], timeout_seconds);
  }

  // Starts the program with /dev/null as its input and, where no descriptor
  // is given (-1), as its output. POSIX_SPAWN_SETPGROUP puts it in a group of
  // its own, which ending the group ends with all it started.
  static pid_t start(const std::vector<std::string>& command, int out_fd, int err_fd,
                     short flags) {
    if (command.empty()) throw Error("no program to run");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
    else posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, flags);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, command[0].c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) throw Error(not_started(command, rc));
    return pid;
  }

  static std::string not_started(const std::vector<std::string>& command, int err) {
    return (command.empty() ? std::string() : command[0]) + ": " + std::strerror(err) +
           " (errno " + std::to_string(err) + ")";
  }
};

}  // namespace

ProcessRunner& platform_process_runner() {
  static PosixProcessRunner runner;
  return runner;
}

}  // namespace zw
