#pragma once
// A stand-in for a RustDesk ID server (hbbs) speaking its real TCP framing,
// in the ways real servers and wrong ones behave. Its answers are used by the
// scripted network (FakeNetwork) and by a real server on loopback.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "fakes.h"

namespace zw::test {

// Bytes as the tests write them: "0C A2 01 00".
std::string hex_of(std::string_view bytes);

enum class IdServerMode {
  answers,             // TestNatResponse; the key is accepted (ID_NOT_EXIST)
  rejects_key,         // TestNatResponse; LICENSE_MISMATCH for the key
  key_exchange_first,  // a KeyExchange before each answer
  config_update_first, // a ConfigUpdate before each answer
  offline_peer,        // OFFLINE for the key, which also means accepted
  silent,              // takes the connection and says nothing
  closes,              // closes the connection at once
  garbage,             // an HTTP answer
};

// The IDs whose registration the server has seen within the last 30 s: the
// ones its online query reports online.
using SeenIds = std::set<std::string>;

// What the server sends back for these bytes from a client.
std::string id_server_reply(IdServerMode mode, std::string_view request, const SeenIds& seen = {});

// Such a server for the scripted network (on the ID port, or one below it
// for the online query: the real server answers every question on both).
FakeNetwork::Server fake_id_server(IdServerMode mode, SeenIds seen = {});

// Such a server on 127.0.0.1 and a port of its own, for as long as it lives.
class LoopbackIdServer {
 public:
  explicit LoopbackIdServer(IdServerMode mode);
  ~LoopbackIdServer();
  LoopbackIdServer(const LoopbackIdServer&) = delete;
  LoopbackIdServer& operator=(const LoopbackIdServer&) = delete;
  int port() const { return port_; }
  // A port on 127.0.0.1 where nothing listens (just closed).
  static int closed_port();

 private:
  void serve();
  IdServerMode mode_;
  std::intptr_t listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zw::test
