/*
 * Builds the framed answers an ID server gives in each mode and hands them to the scripted network
 * or sends them over a real loopback socket. Both ways end in id_server_reply, which keeps nothing
 * between calls: the program's reader tells which message came, and a separate splitter supplies
 * the payload for an online query. The loopback thread therefore gathers received bytes itself
 * until they yield a reply. Its owner ends it through stop_ and joins it before closing the
 * listener.
 */
#include "fake_id_server.h"

#include <cstdint>
#include <vector>

#include "check/protocol.h"
#include "loopback.h"

namespace zw::test {

// Goes through unsigned char, as a byte from 0x80 up could otherwise be negative and index before
// the digits.
std::string hex_of(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

namespace {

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
const std::string CONFIG_UPDATE = rendezvous::frame(bytes({0x72, 0x02, 0x08, 0x07}));

// The failure is field 3 (0x18) with a single varint byte, so it must stay below 128; 0 gives an
// empty message, as protobuf leaves out default values.
std::string punch_hole_response(int failure) {
  return rendezvous::frame(failure ? bytes({0x5A, 0x02, 0x18, failure}) : bytes({0x5A, 0x00}));
}

// The framed messages of `request` one by one, read apart here rather than
// by the program's own reader, so that a mistake in it shows.
std::vector<std::string_view> framed_payloads(std::string_view request) {
  std::vector<std::string_view> out;
  while (!request.empty()) {
    // The low two bits of the first byte are the header's size less one; the rest, low byte first,
    // is the length: 91 01 is a two-byte header, and 0x191 >> 2 makes 100 bytes.
    const size_t header = (static_cast<unsigned char>(request[0]) & 3) + 1;
    if (request.size() < header) break;
    size_t length = 0;
    for (size_t i = 0; i < header; ++i) length |= size_t{static_cast<unsigned char>(request[i])} << (8 * i);
    length >>= 2;
    if (request.size() - header < length) break;
    out.push_back(request.substr(header, length));
    request.remove_prefix(header + length);
  }
  return out;
}

// A varint at the front of s, taken off it.
uint64_t take_varint(std::string_view& s) {
  uint64_t v = 0;
  for (int shift = 0; !s.empty(); shift += 7) {
    const auto b = static_cast<unsigned char>(s[0]);
    s.remove_prefix(1);
    v |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}

// The length-delimited fields of a protobuf message, as (number, bytes); the
// only wire type an OnlineRequest holds.
std::vector<std::pair<int, std::string_view>> bytes_fields(std::string_view s) {
  std::vector<std::pair<int, std::string_view>> out;
  while (!s.empty()) {
    // The low three bits are the wire type, the rest the field number: A2 01 reads as 0x22 + (1 <<
    // 7) = 162, field 20 of type 2.
    const uint64_t tag = take_varint(s);
    if ((tag & 7) != 2) break;
    const auto n = static_cast<size_t>(take_varint(s));
    if (n > s.size()) break;
    out.emplace_back(static_cast<int>(tag >> 3), s.substr(0, n));
    s.remove_prefix(n);
  }
  return out;
}

// OnlineResponse{states}: bit 0x80 >> (i % 8) of byte i / 8 for peer i.
std::string online_response(std::string_view payload, const SeenIds& seen) {
  std::vector<std::string> peers;
  for (const auto& [number, request] : bytes_fields(payload))
    if (number == rendezvous::ONLINE_REQUEST)
      for (const auto& [field, bytes] : bytes_fields(request))
        if (field == 2) peers.emplace_back(bytes);
  // Rounded up to whole bytes: nine peers take two, and the ninth (i = 8) is bit 0x80 of the
  // second.
  std::string states((peers.size() + 7) / 8, '\0');
  for (size_t i = 0; i < peers.size(); ++i)
    if (seen.count(peers[i])) states[i / 8] = static_cast<char>(states[i / 8] | (0x80 >> (i % 8)));
  std::string response;
  response.push_back(0x0A);
  // This length and the outer one are single varint bytes, at most 127, which leaves room for 125
  // bytes of states, or 1000 peers.
  response.push_back(static_cast<char>(states.size()));
  response += states;
  std::string message;
  message.push_back(static_cast<char>(0xC2));  // field 24, length-delimited
  message.push_back(0x01);
  message.push_back(static_cast<char>(response.size()));
  return rendezvous::frame(message + response);
}

using loopback::close_socket;
using loopback::readable;
using loopback::Socket;

}  // namespace

// In the answering modes an empty result means that no whole message has come yet or none that
// gets an answer.
std::string id_server_reply(IdServerMode mode, std::string_view request, const SeenIds& seen) {
  switch (mode) {
    case IdServerMode::silent:
    case IdServerMode::closes: return "";
    case IdServerMode::garbage: return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
    default: break;
  }
  std::string out;
  rendezvous::Reader reader;
  reader.add(request);
  const auto payloads = framed_payloads(request);
  // i counts along with the reader, so that payloads[i] is the payload of message m.
  for (size_t i = 0; const auto m = reader.next(); ++i) {
    if (mode == IdServerMode::key_exchange_first) out += KEY_EXCHANGE;
    if (mode == IdServerMode::config_update_first) out += CONFIG_UPDATE;
    if (m->member == rendezvous::TEST_NAT_REQUEST) out += TEST_NAT_RESPONSE;
    if (m->member == rendezvous::PUNCH_HOLE_REQUEST)
      out += punch_hole_response(mode == IdServerMode::rejects_key    ? rendezvous::LICENSE_MISMATCH
                                 : mode == IdServerMode::offline_peer ? rendezvous::OFFLINE
                                                                      : rendezvous::ID_NOT_EXIST);
    if (m->member == rendezvous::ONLINE_REQUEST && i < payloads.size()) out += online_response(payloads[i], seen);
  }
  return out;
}

FakeNetwork::Server fake_id_server(IdServerMode mode, SeenIds seen) {
  FakeNetwork::Server s;
  s.answer = [mode, seen = std::move(seen)](const std::string& request) { return id_server_reply(mode, request, seen); };
  s.closes = mode == IdServerMode::closes || mode == IdServerMode::garbage;
  return s;
}

// Listens before the thread starts, as serve() reads listener_ at once and a client may connect as
// soon as the constructor returns.
LoopbackIdServer::LoopbackIdServer(IdServerMode mode) : mode_(mode) {
  listener_ = static_cast<std::intptr_t>(loopback::listen_on_loopback(port_));
  thread_ = std::thread([this] { serve(); });
}

// The listener is closed only after the join, since the thread may still be polling it or
// accepting from it.
LoopbackIdServer::~LoopbackIdServer() {
  stop_ = true;
  thread_.join();
  close_socket(static_cast<Socket>(listener_));
}

// The port is read before the local server's destructor closes the listener, so it was free to
// listen on a moment ago.
int LoopbackIdServer::closed_port() {
  LoopbackIdServer server(IdServerMode::closes);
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
      // 0 means the client closed, a negative value an error; either way the next client gets its
      // turn.
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      std::string reply;
      try {
        // Passes everything gathered so far, as a message may arrive in several pieces.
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
