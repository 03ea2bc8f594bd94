// TCP connections with Winsock: non-blocking, every wait bounded by the
// connection's deadline. ws2_32.dll is loaded from the system folder the
// first time a server is checked, so the many runs that never check one
// don't pay for it at start.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <mutex>
#include <vector>

#include "platform/bounded_call.h"
#include "platform/first_connection.h"
#include "platform/http_win.h"
#include "platform/machine_parts.h"
#include "platform/system_dll_win.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

using Steady = std::chrono::steady_clock;

// The Winsock functions this file calls.
struct Winsock {
  decltype(&::WSAStartup) startup = nullptr;
  decltype(&::WSAGetLastError) last_error = nullptr;
  decltype(&::socket) socket = nullptr;
  decltype(&::closesocket) closesocket = nullptr;
  decltype(&::ioctlsocket) ioctlsocket = nullptr;
  decltype(&::connect) connect = nullptr;
  decltype(&::select) select = nullptr;
  decltype(&::getsockopt) getsockopt = nullptr;
  decltype(&::send) send = nullptr;
  decltype(&::recv) recv = nullptr;
  decltype(&::GetAddrInfoW) getaddrinfo = nullptr;
  decltype(&::FreeAddrInfoW) freeaddrinfo = nullptr;
};

template <typename F>
void load(F& f, const char* name, bool& ok) {
  f = system_function<F>(L"ws2_32.dll", name);
  ok = ok && f;
}

// Loaded and started once; throws when Winsock is missing.
const Winsock& winsock() {
  static Winsock ws;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    bool all = true;
    load(ws.startup, "WSAStartup", all);
    load(ws.last_error, "WSAGetLastError", all);
    load(ws.socket, "socket", all);
    load(ws.closesocket, "closesocket", all);
    load(ws.ioctlsocket, "ioctlsocket", all);
    load(ws.connect, "connect", all);
    load(ws.select, "select", all);
    load(ws.getsockopt, "getsockopt", all);
    load(ws.send, "send", all);
    load(ws.recv, "recv", all);
    load(ws.getaddrinfo, "GetAddrInfoW", all);
    load(ws.freeaddrinfo, "FreeAddrInfoW", all);
    WSADATA data;
    ok = all && ws.startup(MAKEWORD(2, 2), &data) == 0;
  });
  if (!ok) throw NetError(NetFailure::other, worded(Msg::net_unavailable, {{"what", "Winsock"}}));
  return ws;
}

NetError failure_of(int error) {
  const Wording text = system_wording(static_cast<unsigned long>(error));
  switch (error) {
    case WSAECONNREFUSED: return NetError(NetFailure::refused, text);
    case WSAETIMEDOUT: return NetError(NetFailure::timed_out, text);
    default: return NetError(NetFailure::other, text);
  }
}

// Waits until the socket is ready (to write when `writing`, else to read);
// throws when the deadline passes first or, while connecting, the
// connection fails. FD_ISSET would import a function from ws2_32: a set
// that still holds the one socket after select is the ready one.
void wait_for(SOCKET s, bool writing, Steady::time_point deadline) {
  const Winsock& ws = winsock();
  fd_set ready{}, failed{};
  ready.fd_count = 1;
  ready.fd_array[0] = s;
  failed.fd_count = 1;
  failed.fd_array[0] = s;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Steady::now()).count();
  timeval tv{};
  if (left > 0) {
    tv.tv_sec = static_cast<long>(left / 1000000);
    tv.tv_usec = static_cast<long>(left % 1000000);
  }
  const int n = ws.select(0, writing ? nullptr : &ready, writing ? &ready : nullptr, writing ? &failed : nullptr, &tv);
  if (n == SOCKET_ERROR) throw failure_of(ws.last_error());
  if (n == 0) throw NetError(NetFailure::timed_out, worded(Msg::net_no_answer));
  if (writing && failed.fd_count == 1) {
    int error = 0;
    int size = sizeof error;
    ws.getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    throw failure_of(error ? error : WSAECONNREFUSED);
  }
}

class WinConnection : public Connection {
 public:
  WinConnection(SOCKET s, Steady::time_point deadline) : s_(s), deadline_(deadline) {}
  ~WinConnection() override { winsock().closesocket(s_); }

  void send(const std::string& bytes) override {
    const Winsock& ws = winsock();
    size_t sent = 0;
    while (sent < bytes.size()) {
      wait_for(s_, true, deadline_);
      const int n = ws.send(s_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (n == SOCKET_ERROR) {
        const int error = ws.last_error();
        if (error == WSAEWOULDBLOCK) continue;
        throw failure_of(error);
      }
      sent += static_cast<size_t>(n);
    }
  }

  std::string receive() override {
    const Winsock& ws = winsock();
    char buffer[4096];
    for (;;) {
      wait_for(s_, false, deadline_);
      const int n = ws.recv(s_, buffer, sizeof buffer, 0);
      if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
      const int error = ws.last_error();
      if (error == WSAEWOULDBLOCK) continue;
      // A reset after the server's last bytes reads like a close.
      if (error == WSAECONNRESET || error == WSAECONNABORTED) return std::string();
      throw failure_of(error);
    }
  }

 private:
  SOCKET s_;
  Steady::time_point deadline_;
};

struct Resolved {
  int error = 0;
  std::vector<sockaddr_storage> addresses;
  std::vector<int> lengths;
};

Resolved resolve(const std::wstring& host, const std::wstring& port, bool numeric_only) {
  const Winsock& ws = winsock();
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
  ADDRINFOW* list = nullptr;
  Resolved r;
  r.error = ws.getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (r.error != 0) return r;
  for (ADDRINFOW* a = list; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    r.addresses.push_back(s);
    r.lengths.push_back(static_cast<int>(a->ai_addrlen));
  }
  ws.freeaddrinfo(list);
  return r;
}

SOCKET connect_one(const sockaddr_storage& address, int length, Steady::time_point deadline) {
  const Winsock& ws = winsock();
  const SOCKET s = ws.socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw failure_of(ws.last_error());
  try {
    u_long non_blocking = 1;
    if (ws.ioctlsocket(s, static_cast<long>(FIONBIO), &non_blocking) != 0) throw failure_of(ws.last_error());
    if (ws.connect(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
      const int error = ws.last_error();
      if (error != WSAEWOULDBLOCK) throw failure_of(error);
      wait_for(s, true, deadline);
    }
    return s;
  } catch (...) {
    ws.closesocket(s);
    throw;
  }
}

class WinNetwork : public Network {
 public:
  // HTTPS goes through the system's HTTP stack, which checks certificates
  // the way the rest of Windows does. Plain HTTP needs none of that, and
  // loading WinHTTP (with the half of the system it pulls in) would cost the
  // check more than asking the server.
  HttpAnswer get(const HttpRequest& request, double timeout_seconds) override {
    if (!request.https) return Network::get(request, timeout_seconds);
    return winhttp_get(request, timeout_seconds);
  }

  std::unique_ptr<Connection> connect(const std::string& host, int port, double timeout_seconds) override {
    const auto deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(timeout_seconds));
    winsock();  // loaded here, not on the resolver's thread
    // An address needs no name service and can't block: no thread for it.
    std::optional<Resolved> resolved = resolve(widen(host), std::to_wstring(port), true);
    if (resolved->error != 0) {
      try {
        resolved = call_with_deadline<Resolved>(
            [h = widen(host), p = std::to_wstring(port)] {
              try {
                return resolve(h, p, false);
              } catch (...) {
                return Resolved{WSASYSNOTREADY, {}, {}};
              }
            },
            timeout_seconds);
      } catch (const std::system_error& e) {
        throw NetError(NetFailure::other, wording_of(e));
      }
    }
    if (!resolved) throw NetError(NetFailure::timed_out, worded(Msg::net_resolve_slow));
    if (resolved->error != 0) {
      const bool missing = resolved->error == WSAHOST_NOT_FOUND || resolved->error == WSANO_DATA ||
                           resolved->error == WSATRY_AGAIN || resolved->error == WSANO_RECOVERY;
      throw NetError(missing ? NetFailure::not_found : NetFailure::other,
                     system_wording(static_cast<unsigned long>(resolved->error)));
    }
    return first_connection(resolved->addresses.size(), [&](size_t i) -> std::unique_ptr<Connection> {
      return std::make_unique<WinConnection>(connect_one(resolved->addresses[i], resolved->lengths[i], deadline),
                                     deadline);
    });
  }
};

}  // namespace

Network& platform_network() {
  static WinNetwork network;
  return network;
}

}  // namespace zw
