#pragma once
// Stand-ins for a RustDesk relay server (hbbr) and for web servers that are
// or are not a RustDesk API server: for the scripted network (FakeNetwork)
// and as real servers on 127.0.0.1.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes.h"

namespace zw::test {

enum class RelayMode {
  any_key,         // pairs two requests of one uuid and passes bytes between them (hbbr without -k)
  requires_key,    // the same, but ends a connection at once whose key is not RELAY_KEY (hbbr -k)
  never_forwards,  // pairs them, but passes nothing on
  silent,          // takes connections and reads nothing
};

// The key a relay in requires_key mode was started with.
inline constexpr const char* RELAY_KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw=";

// Such a relay for the scripted network; its connections are paired with
// each other, as the real one's are.
FakeNetwork::Server fake_relay(RelayMode mode);

enum class ApiMode {
  login_options,  // 200 and a JSON array, chunked
  not_found,      // 404
  web_page,       // 200 and an ordinary HTML page
};

// The whole HTTP answer such a server gives to any request.
std::string api_reply(ApiMode mode);

// Such a server for the scripted network.
FakeNetwork::Server fake_api(ApiMode mode);

// A server on 127.0.0.1 and a port of its own, for as long as it lives,
// serving every connection at once.
class LoopbackServer {
 public:
  virtual ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  int port() const { return port_; }

 protected:
  LoopbackServer();
  // Starts the serving thread; the last thing a subclass's constructor does.
  void start();
  // The bytes a client sent; what to send back to which client (by id) and
  // which clients to end.
  struct Effects {
    std::vector<std::pair<int, std::string>> send;
    std::vector<int> close;
  };
  virtual Effects received(int client, const std::string& bytes) = 0;
  // Whether a client's bytes are read at all.
  virtual bool reads() const { return true; }
  // Called from the destructor of the subclass.
  void stop();

 private:
  void serve();
  std::intptr_t listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class LoopbackRelay : public LoopbackServer {
 public:
  explicit LoopbackRelay(RelayMode mode);
  ~LoopbackRelay() override;

 private:
  Effects received(int client, const std::string& bytes) override;
  bool reads() const override;
  struct Core;
  std::unique_ptr<Core> core_;
};

class LoopbackApi : public LoopbackServer {
 public:
  explicit LoopbackApi(ApiMode mode);
  ~LoopbackApi() override;
  // The head of each request, as it came.
  std::vector<std::string> requests();

 private:
  Effects received(int client, const std::string& bytes) override;
  ApiMode mode_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::string> pending_;  // by client: the request so far
};

}  // namespace zw::test
