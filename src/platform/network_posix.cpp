// TCP connections with BSD sockets: non-blocking, every wait bounded by the
// connection's deadline.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/bounded_call.h"
#include "platform/first_connection.h"
#include "platform/machine_parts.h"

namespace zw {
namespace {

using Steady = std::chrono::steady_clock;

// Pairs the system's text with the raw number: on Linux, ECONNREFUSED gives "Connection refused
// (111)".
std::string describe(int error) { return std::string(std::strerror(error)) + " (" + std::to_string(error) + ")"; }

// ETIMEDOUT, where the kernel itself gives up, gets the same kind as wait_for's own deadline, so
// callers handle one timeout case.
NetError failure_of(int error) {
  switch (error) {
    case ECONNREFUSED: return NetError(NetFailure::refused, describe(error));
    case ETIMEDOUT: return NetError(NetFailure::timed_out, describe(error));
    default: return NetError(NetFailure::other, describe(error));
  }
}

// Milliseconds left until the deadline; 0 once it has passed.
int ms_left(Steady::time_point deadline) {
  // The cast drops fractions: with 0.9 ms left this is 0, and poll then checks once without
  // waiting.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  // A negative timeout would make poll wait forever, so a passed deadline must become 0.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket to become ready for `events`; throws when the
// deadline passes first.
void wait_for(int fd, short events, Steady::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // The time left is computed anew on each pass, so repeated signals can't stretch the wait.
    const int n = ::poll(&p, 1, ms_left(deadline));
    // poll also returns here for POLLERR or POLLHUP; the caller's next socket call brings out the
    // actual error.
    if (n > 0) return;
    if (n == 0) throw NetError(NetFailure::timed_out, worded(Msg::net_no_answer));
    if (errno != EINTR) throw failure_of(errno);
  }
}

class PosixConnection : public Connection {
 public:
  // Takes ownership of the descriptor. The deadline is a fixed point in time covering the whole
  // exchange: with 5 s allowed and 2 s spent connecting, 3 s remain for all sends and receives
  // together.
  PosixConnection(int fd, Steady::time_point deadline) : fd_(fd), deadline_(deadline) {}
  ~PosixConnection() override { ::close(fd_); }

  void send(const std::string& bytes) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      wait_for(fd_, POLLOUT, deadline_);
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which by default ends the process.
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        throw failure_of(errno);
      }
      // The kernel may take only part: if it accepts 4096 of 10000 bytes, the next pass sends 5904
      // from offset 4096.
      sent += static_cast<size_t>(n);
    }
  }

  std::string receive() override {
    char buffer[4096];
    for (;;) {
      wait_for(fd_, POLLIN, deadline_);
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero bytes means the peer has closed, so an empty string is the end of the stream.
      if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      // A reset after the server's last bytes reads like a close.
      if (errno == ECONNRESET) return std::string();
      throw failure_of(errno);
    }
  }

 private:
  int fd_;
  Steady::time_point deadline_;
};

// The two vectors run in parallel: entry i of each describes the same address.
struct Resolved {
  int error = 0;  // getaddrinfo's
  std::vector<sockaddr_storage> addresses;
  std::vector<socklen_t> lengths;
};

Resolved resolve(const std::string& host, int port, bool numeric_only) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With AI_NUMERICHOST a host name fails at once instead of being looked up.
  hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
  addrinfo* list = nullptr;
  Resolved r;
  r.error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (r.error != 0) return r;
  for (addrinfo* a = list; a; a = a->ai_next) {
    // An oversized entry is skipped before either vector grows, which keeps the indexes matched.
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    r.addresses.push_back(s);
    r.lengths.push_back(static_cast<socklen_t>(a->ai_addrlen));
  }
  ::freeaddrinfo(list);
  return r;
}

// One non-blocking connection attempt; the socket on success.
int connect_one(const sockaddr_storage& address, socklen_t length, Steady::time_point deadline) {
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw failure_of(errno);
  try {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      // EINPROGRESS is the normal non-blocking answer; after EINTR the attempt also carries on in
      // the background, so both wait below.
      if (errno != EINPROGRESS && errno != EINTR) throw failure_of(errno);
      wait_for(fd, POLLOUT, deadline);
      int error = 0;
      socklen_t size = sizeof error;
      // Being writable only says the attempt has ended; SO_ERROR tells whether it succeeded.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) throw failure_of(errno);
      if (error != 0) throw failure_of(error);
    }
    // From here the caller owns the socket; every failure path closes it in the handler below.
    return fd;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

class PosixNetwork : public Network {
 public:
  std::unique_ptr<Connection> connect(const std::string& host, int port, double timeout_seconds) override {
    const auto deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeout_seconds));
    // An address needs no name service and can't block: no thread for it.
    std::optional<Resolved> resolved = resolve(host, port, true);
    if (resolved->error != 0) {
      try {
        // Host and port are captured by value, so the lookup holds no reference to this call's
        // arguments.
        resolved = call_with_deadline<Resolved>([host, port] { return resolve(host, port, false); }, timeout_seconds);
      } catch (const std::system_error& e) {
        throw NetError(NetFailure::other, wording_of(e));
      }
    }
    if (!resolved) throw NetError(NetFailure::timed_out, worded(Msg::net_resolve_slow));
    if (resolved->error != 0) {
      // A temporary resolver failure (EAI_AGAIN) counts as not found too.
      const bool missing = resolved->error == EAI_NONAME || resolved->error == EAI_NODATA ||
                           resolved->error == EAI_FAIL || resolved->error == EAI_AGAIN;
      throw NetError(missing ? NetFailure::not_found : NetFailure::other, ::gai_strerror(resolved->error));
    }
    // The lambda refers to locals of this call. Each attempt uses the deadline set at entry, so
    // time spent on name lookup is already deducted.
    return first_connection(resolved->addresses.size(), [&](size_t i) -> std::unique_ptr<Connection> {
      return std::make_unique<PosixConnection>(connect_one(resolved->addresses[i], resolved->lengths[i], deadline),
                                     deadline);
    });
  }
};

}  // namespace

Network& platform_network() {
  // Built on the first call and kept until the program ends; callers share it and must not delete
  // it.
  static PosixNetwork network;
  return network;
}

}  // namespace zw
