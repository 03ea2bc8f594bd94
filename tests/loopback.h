#pragma once
// Sockets for the tests' fake servers, which listen on 127.0.0.1 only.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zw::test::loopback {

#ifdef _WIN32
using Socket = SOCKET;
inline void close_socket(Socket s) { closesocket(s); }
using AddressLength = int;
#else
using Socket = int;
inline void close_socket(Socket s) { ::close(s); }
using AddressLength = socklen_t;
#endif
inline constexpr Socket NO_SOCKET = static_cast<Socket>(-1);

// A listening socket on 127.0.0.1 and a port of its own; throws when it can't.
inline Socket listen_on_loopback(int& port) {
#ifdef _WIN32
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#endif
  const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  AddressLength size = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    close_socket(s);
    throw std::runtime_error("the loopback server could not listen");
  }
  port = ntohs(a.sin_port);
  return s;
}

// Whether the socket has bytes (or a connection) to take within `ms`.
inline bool readable(Socket s, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv{0, ms * 1000};
  return ::select(static_cast<int>(s + 1), &set, nullptr, nullptr, &tv) > 0;
}

inline void send_all(Socket s, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = static_cast<int>(::send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0));
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace zw::test::loopback
