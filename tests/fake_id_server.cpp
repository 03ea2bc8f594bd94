/*
 * Builds the wire bytes of a pretend ID server and serves them in two ways. id_server_reply turns
 * a client's bytes into the reply for a mode; fake_id_server wraps it for the scripted network,
 * and LoopbackIdServer calls it from a thread that owns the accepted sockets. That thread gathers
 * bytes until a reply comes out, then starts afresh. The destructor raises stop_ and joins the
 * thread before it closes the listener.
 */
#include "fake_id_server.h"

#include <cstdint>
#include <vector>

#include "check/protocol.h"
#include "loopback.h"

namespace zw::test {
namespace {

// Takes ints because a braced list of char would reject constants such as 0xAA where char is
// signed.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// TestNatResponse{port = 54321}.
const std::string TEST_NAT_RESPONSE = rendezvous::frame(bytes({0xAA, 0x01, 0x04, 0x08, 0xB1, 0xA8, 0x03}));
// KeyExchange{keys = [32 bytes]} and ConfigUpdate{serial = 7}.
const std::string KEY_EXCHANGE =
    rendezvous::frame(bytes({0xCA, 0x01, 0x22, 0x0A, 0x20}) + std::string(32, '\x11'));
// 0x72 is field 14 with wire type 2 (14 * 8 + 2 = 114), then come a length of 2 and field 1
// holding 7.
const std::string CONFIG_UPDATE = rendezvous::frame(bytes({0x72, 0x02, 0x08, 0x07}));

// A failure of 0 gives an empty field 11, as protobuf leaves out default values; others go in
// field 3 as one byte, so they must stay below 128.
std::string punch_hole_response(int failure) {
  return rendezvous::frame(failure ? bytes({0x5A, 0x02, 0x18, failure}) : bytes({0x5A, 0x00}));
}

using loopback::close_socket;
using loopback::readable;
using loopback::Socket;

}  // namespace

std::string id_server_reply(IdServerMode mode, std::string_view request) {
  switch (mode) {
    case IdServerMode::silent:
    case IdServerMode::closes: return "";
    case IdServerMode::garbage: return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
    default: break;
  }
  std::string out;
  rendezvous::Reader reader;
  reader.add(request);
  // Only whole messages come out of the reader, so a partial request yields an empty reply and
  // serve() keeps its bytes.
  while (const auto m = reader.next()) {
    if (mode == IdServerMode::key_exchange_first) out += KEY_EXCHANGE;
    if (mode == IdServerMode::config_update_first) out += CONFIG_UPDATE;
    if (m->member == rendezvous::TEST_NAT_REQUEST) out += TEST_NAT_RESPONSE;
    if (m->member == rendezvous::PUNCH_HOLE_REQUEST)
      out += punch_hole_response(mode == IdServerMode::rejects_key    ? rendezvous::LICENSE_MISMATCH
                                 : mode == IdServerMode::offline_peer ? rendezvous::OFFLINE
                                                                      : rendezvous::ID_NOT_EXIST);
  }
  return out;
}

FakeNetwork::Server fake_id_server(IdServerMode mode) {
  FakeNetwork::Server s;
  s.answer = [mode](const std::string& request) { return id_server_reply(mode, request); };
  // After the HTTP text receive() returns an empty string, which stands for a closed connection;
  // silent leaves this false and so times out.
  s.closes = mode == IdServerMode::closes || mode == IdServerMode::garbage;
  return s;
}

LoopbackIdServer::LoopbackIdServer(IdServerMode mode) : mode_(mode) {
  listener_ = static_cast<std::intptr_t>(loopback::listen_on_loopback(port_));
  thread_ = std::thread([this] { serve(); });
}

LoopbackIdServer::~LoopbackIdServer() {
  stop_ = true;
  thread_.join();
  close_socket(static_cast<Socket>(listener_));
}

int LoopbackIdServer::closed_port() {
  LoopbackIdServer server(IdServerMode::closes);
  // The port is read before the destructor closes the listener, so the number comes back once
  // nothing listens on it.
  return server.port();
}

// One client at a time, each served until it closes or goes quiet; the loop
// looks at stop_ every 50 ms, so the server ends soon after its test.
void LoopbackIdServer::serve() {
  const Socket listener = static_cast<Socket>(listener_);
  std::vector<Socket> quiet;  // silent mode keeps its clients open until the end
  while (!stop_) {
    if (!readable(listener, 50)) continue;
    const Socket c = ::accept(listener, nullptr, nullptr);
    if (c == static_cast<Socket>(-1)) continue;
    if (mode_ == IdServerMode::closes) {
      close_socket(c);
      continue;
    }
    if (mode_ == IdServerMode::silent) {
      quiet.push_back(c);
      continue;
    }
    std::string received;
    while (!stop_) {
      if (!readable(c, 50)) continue;
      char buffer[1024];
      const int n = static_cast<int>(::recv(c, buffer, sizeof buffer, 0));
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      std::string reply;
      try {
        reply = id_server_reply(mode_, received);
        if (!reply.empty()) received.clear();  // else a message is still incomplete
      } catch (const rendezvous::NotRendezvous&) {
        break;
      }
      if (!reply.empty()) ::send(c, reply.data(), static_cast<int>(reply.size()), 0);
      if (mode_ == IdServerMode::garbage) break;
    }
    close_socket(c);
  }
  for (Socket c : quiet) close_socket(c);
}

}  // namespace zw::test
