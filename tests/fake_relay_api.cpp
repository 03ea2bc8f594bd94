/*
 * Plays a relay and a small web server, each both for the scripted network and on a real loopback
 * port. RelayPairing holds the relay's logic: it parses the request that opens a connection,
 * matches two by uuid and hands back what to send and whom to close, touching no socket itself.
 * RelayConnection applies those results to in-memory inboxes under a lock, while
 * LoopbackServer::serve applies them to sockets from its one thread. Subclasses supply received(),
 * start the thread last in their constructors and stop it in their destructors, while their
 * members still exist.
 */
#include "fake_relay_api.h"

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "loopback.h"

namespace zw::test {
namespace {

// Reads seven bits per byte, lowest first, and leaves pos behind the last one: 0x92 0x01 gives
// 0x12 + (1 << 7) = 146. Input that ends early, or ten bytes that all have the high bit set,
// throws.
uint64_t take_varint(std::string_view s, size_t& pos) {
  uint64_t v = 0;
  for (int shift = 0; pos < s.size() && shift < 64; shift += 7) {
    const auto b = static_cast<unsigned char>(s[pos++]);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  throw std::runtime_error("fake relay: a broken varint");
}

struct RelayRequest {
  std::string uuid, key;
  size_t size = 0;  // of the whole frame
};

// The RequestRelay at the start of `buffer`, once it is all there.
std::optional<RelayRequest> relay_request(std::string_view buffer) {
  if (buffer.empty()) return std::nullopt;
  // The low two bits of the first byte give the header's size less one, and the rest is the
  // little-endian length. For 0x91 0x01 the header is 2 bytes, the value 401 and the length 401 >>
  // 2 = 100.
  const size_t header = (static_cast<unsigned char>(buffer[0]) & 3) + 1;
  if (buffer.size() < header) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = 0; i < header; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(buffer[i])) << (8 * i);
  const size_t length = static_cast<size_t>(value >> 2);
  if (buffer.size() < header + length) return std::nullopt;
  const std::string_view payload = buffer.substr(header, length);
  size_t pos = 0;
  if (take_varint(payload, pos) != (18u << 3 | 2)) throw std::runtime_error("fake relay: not a RequestRelay");
  const size_t inner_size = static_cast<size_t>(take_varint(payload, pos));
  const std::string_view inner = payload.substr(pos, inner_size);
  RelayRequest r;
  r.size = header + length;
  for (size_t i = 0; i < inner.size();) {
    const uint64_t tag = take_varint(inner, i);
    const size_t n = static_cast<size_t>(take_varint(inner, i));
    if (tag == (2u << 3 | 2)) r.uuid = std::string(inner.substr(i, n));
    if (tag == (6u << 3 | 2)) r.key = std::string(inner.substr(i, n));
    i += n;
  }
  return r;
}

}  // namespace

// What hbbr does with the bytes of its connections, by connection id.
// (Outside the anonymous namespace: LoopbackRelay holds one.)
class RelayPairing {
 public:
  explicit RelayPairing(RelayMode mode) : mode_(mode) {}

  // A connection goes through three states: collecting its request, waiting for a second one of
  // the same uuid, and paired. After the request its bytes are opaque and are not parsed again.
  void received(int conn, std::string_view bytes, std::vector<std::pair<int, std::string>>& send,
                std::vector<int>& close) {
    Peer& peer = peers_[conn];
    if (peer.asked) {
      forward(peer, std::string(bytes), send);
      return;
    }
    peer.buffer.append(bytes);
    const auto request = relay_request(peer.buffer);
    if (!request) return;
    if (mode_ == RelayMode::requires_key && request->key != RELAY_KEY) {
      close.push_back(conn);
      // This destroys what peer refers to, so nothing may use it afterwards.
      peers_.erase(conn);
      return;
    }
    peer.asked = true;
    peer.buffer.erase(0, request->size);
    const auto waiting = waiting_.find(request->uuid);
    if (waiting == waiting_.end()) {
      waiting_[request->uuid] = conn;
      return;
    }
    // References into a std::map survive insertions, so peer is still valid here. The uuid is then
    // freed, and a third request with it waits for a fourth.
    Peer& held = peers_[waiting->second];
    peer.partner = waiting->second;
    held.partner = conn;
    waiting_.erase(waiting);
    // What either sent behind its request goes across once they are paired.
    forward(held, std::exchange(held.buffer, std::string()), send);
    forward(peer, std::exchange(peer.buffer, std::string()), send);
  }

 private:
  struct Peer {
    std::string buffer;
    bool asked = false;
    int partner = -1;
  };
  // Without a partner the bytes are kept in arrival order until the pairing; never_forwards drops
  // them only after it.
  void forward(Peer& from, std::string bytes, std::vector<std::pair<int, std::string>>& send) {
    if (from.partner < 0) {
      from.buffer += bytes;
    } else if (mode_ != RelayMode::never_forwards && !bytes.empty()) {
      send.emplace_back(from.partner, std::move(bytes));
    }
  }
  RelayMode mode_;
  std::map<int, Peer> peers_;
  std::map<std::string, int> waiting_;
};

namespace {

// The scripted network's side of a fake relay: connections that share one pairing.
struct RelayState {
  explicit RelayState(RelayMode mode) : pairing(mode), mode(mode) {}
  std::mutex mutex;
  RelayPairing pairing;
  RelayMode mode;
  int next_id = 0;
  std::map<int, std::string> inbox;
  std::map<int, bool> closed;
};

class RelayConnection : public Connection {
 public:
  explicit RelayConnection(std::shared_ptr<RelayState> state) : state_(std::move(state)) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    id_ = state_->next_id++;
  }
  void send(const std::string& bytes) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->mode == RelayMode::silent || state_->closed[id_]) return;
    std::vector<std::pair<int, std::string>> deliveries;
    std::vector<int> ends;
    state_->pairing.received(id_, bytes, deliveries, ends);
    for (auto& [to, data] : deliveries) state_->inbox[to] += data;
    for (int c : ends) state_->closed[c] = true;
  }
  // Doesn't wait: buffered bytes come first, then an empty string for a closed connection, and
  // otherwise a time-out at once. The partner must therefore have sent before this is called.
  std::string receive() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->inbox[id_].empty()) return std::exchange(state_->inbox[id_], std::string());
    if (state_->closed[id_]) return "";
    throw NetError(NetFailure::timed_out, "fake: nothing came");
  }

 private:
  std::shared_ptr<RelayState> state_;
  int id_ = 0;
};

const char* const LOGIN_OPTIONS = R"(["oidc/Example","common-oidc/[{\"name\":\"Example\"}]"])";

}  // namespace

FakeNetwork::Server fake_relay(RelayMode mode) {
  FakeNetwork::Server s;
  // Made once per server and captured as a shared pointer, so copies of the Server that
  // FakeNetwork takes still open connections on the same pairing.
  auto state = std::make_shared<RelayState>(mode);
  s.open = [state] { return std::make_unique<RelayConnection>(state); };
  return s;
}

std::string api_reply(ApiMode mode) {
  switch (mode) {
    case ApiMode::login_options: {
      const std::string body = LOGIN_OPTIONS;
      // Splits inside a word, so a client must join the chunks before it parses the JSON. The
      // sizes are hexadecimal: 10 bytes go out as "a", the other 45 as "2d".
      const std::string half = body.substr(0, 10), rest = body.substr(10);
      auto chunk = [](const std::string& c) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", c.size());
        return std::string(size) + "\r\n" + c + "\r\n";
      };
      return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(half) +
             chunk(rest) + "0\r\n\r\n";
    }
    case ApiMode::not_found: return "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    case ApiMode::web_page: {
      const std::string page = "<!DOCTYPE html>\n<html><head><title>Welcome</title></head><body>It works!</body></html>\n";
      return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
             "\r\n\r\n" + page;
    }
  }
  return "";
}

FakeNetwork::Server fake_api(ApiMode mode) {
  FakeNetwork::Server s;
  // Each send() is looked at alone, so the request's head must arrive in one piece to be answered.
  s.answer = [mode](const std::string& request) {
    return request.find("\r\n\r\n") == std::string::npos ? std::string() : api_reply(mode);
  };
  s.closes = true;
  return s;
}

LoopbackServer::LoopbackServer() {
  listener_ = static_cast<std::intptr_t>(loopback::listen_on_loopback(port_));
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
  thread_ = std::thread([this] { serve(); });
}

// May run twice, from the subclass's destructor and from the base's: the second call finds no
// thread to join and no listener to close.
void LoopbackServer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ != -1) loopback::close_socket(static_cast<loopback::Socket>(listener_));
  listener_ = -1;
}

// Every client at once, in one loop that looks at stop_ every 20 ms, so the
// server ends soon after its test; clients are ended with it.
void LoopbackServer::serve() {
  using loopback::Socket;
  const Socket listener = static_cast<Socket>(listener_);
  std::map<int, Socket> clients;
  int next_id = 0;
  auto end = [&](int id) {
    const auto it = clients.find(id);
    if (it == clients.end()) return;
    loopback::close_socket(it->second);
    clients.erase(it);
  };
  while (!stop_) {
    // Waits here only when no client will be read below; otherwise the reads do the waiting and
    // this check must not add to it.
    if (loopback::readable(listener, clients.empty() || !reads() ? 20 : 0)) {
      const Socket c = ::accept(listener, nullptr, nullptr);
      if (c != loopback::NO_SOCKET) clients[next_id++] = c;
    }
    if (!reads()) continue;
    // Goes over a copy, as end() erases from clients; the count() test skips one that an earlier
    // client's bytes have ended in this pass.
    for (auto [id, socket] : std::map<int, Socket>(clients)) {
      if (!clients.count(id) || !loopback::readable(socket, clients.size() > 1 ? 1 : 20)) continue;
      char buffer[4096];
      const int n = static_cast<int>(::recv(socket, buffer, sizeof buffer, 0));
      if (n <= 0) {
        end(id);
        continue;
      }
      const Effects effects = received(id, std::string(buffer, static_cast<size_t>(n)));
      // Sends come before closes, or the API's answer would be lost with its connection.
      for (const auto& [to, bytes] : effects.send)
        if (clients.count(to)) loopback::send_all(clients[to], bytes);
      for (int c : effects.close) end(c);
    }
  }
  for (const auto& [id, socket] : clients) loopback::close_socket(socket);
}

struct LoopbackRelay::Core {
  explicit Core(RelayMode m) : mode(m), pairing(m) {}
  RelayMode mode;
  RelayPairing pairing;
};

LoopbackRelay::LoopbackRelay(RelayMode mode) : core_(std::make_unique<Core>(mode)) { start(); }
LoopbackRelay::~LoopbackRelay() { stop(); }

bool LoopbackRelay::reads() const { return core_->mode != RelayMode::silent; }

LoopbackServer::Effects LoopbackRelay::received(int client, const std::string& bytes) {
  Effects e;
  try {
    core_->pairing.received(client, bytes, e.send, e.close);
  } catch (const std::runtime_error&) {
    e.close.push_back(client);
  }
  return e;
}

LoopbackApi::LoopbackApi(ApiMode mode) : mode_(mode) { start(); }
LoopbackApi::~LoopbackApi() { stop(); }

std::vector<std::string> LoopbackApi::requests() {
  // The test's thread reads while the serving thread appends, so both lock and this hands out a
  // copy.
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Answers once the request's head is in, then ends the connection.
LoopbackServer::Effects LoopbackApi::received(int client, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.size() <= static_cast<size_t>(client)) pending_.resize(static_cast<size_t>(client) + 1);
  std::string& request = pending_[static_cast<size_t>(client)];
  request += bytes;
  const size_t end = request.find("\r\n\r\n");
  if (end == std::string::npos) return {};
  requests_.push_back(request.substr(0, end));
  return {{{client, api_reply(mode_)}}, {client}};
}

}  // namespace zw::test
