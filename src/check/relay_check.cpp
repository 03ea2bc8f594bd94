// The relay check. A relay server (hbbr) never speaks: it waits for a
// RequestRelay on each connection, closes at once a connection whose key is
// not its own, holds the first connection of a uuid and pairs the second with
// it, and from then on passes raw bytes between the two. So two connections
// of this program, with one fresh uuid, and a few bytes sent through one and
// read on the other prove the relay the way a remote session will use it,
// without a peer.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <random>

#include "check/check_parts.h"
#include "common/errors.h"
#include "check/protocol.h"

namespace zw::check_parts {
namespace {

// Enough that no stray bytes look like them by chance.
constexpr size_t PROBE_SIZE = 16;

// A uuid in the form RustDesk's peers send (version 4, text); nobody else
// uses it, so the relay pairs only this check's two connections.
std::string fresh_uuid(std::mt19937_64& random) {
  static const char* digits = "0123456789abcdef";
  std::string uuid;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) uuid += '-';
    int nibble = static_cast<int>(random() & 15);
    if (i == 12) nibble = 4;
    if (i == 16) nibble = 8 | (nibble & 3);
    uuid += digits[nibble];
  }
  return uuid;
}

std::string probe_bytes(std::mt19937_64& random) {
  std::string probe;
  for (size_t i = 0; i < PROBE_SIZE; ++i) probe.push_back(static_cast<char>(random() & 0xFF));
  return probe;
}

std::mt19937_64 seeded_random() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return std::mt19937_64(seed);
}

}  // namespace

Result check_relay(Machine& m, const Endpoint& relay, const std::string& key) {
  std::mt19937_64 random = seeded_random();
  const std::string request = rendezvous::request_relay(fresh_uuid(random), key);
  const std::string probe = probe_bytes(random);
  const double start = m.clock.monotonic_seconds();
  enum class Step { connecting, sending, waiting } step = Step::connecting;
  const CheckOutcome closed = key.empty() ? CheckOutcome::relay_needs_key : CheckOutcome::relay_key_rejected;
  try {
    // The first connection is the one the relay holds; the second, paired
    // with it, carries the probe behind its request, so the relay can't
    // close it before the bytes are on their way.
    const auto held = m.net.connect(relay.host, relay.port, CHECK_SECONDS);
    held->send(request);
    const double left = std::max(0.0, CHECK_SECONDS - (m.clock.monotonic_seconds() - start));
    const auto paired = m.net.connect(relay.host, relay.port, left);
    const double sent = m.clock.monotonic_seconds();
    step = Step::sending;
    paired->send(request + probe);
    step = Step::waiting;
    std::string arrived;
    while (arrived.size() < probe.size()) {
      const std::string bytes = held->receive();
      // A relay that doesn't take the key ends both connections at once.
      if (bytes.empty()) return {closed};
      arrived += bytes;
      if (arrived.compare(0, std::min(arrived.size(), probe.size()), probe, 0, std::min(arrived.size(), probe.size())) != 0)
        return {CheckOutcome::not_relay};
    }
    return {CheckOutcome::relay_forwards, (m.clock.monotonic_seconds() - sent) * 1000.0};
  } catch (const NetError& err) {
    // Connected and asked, but the bytes never came: the relay kept the
    // connections without passing anything on.
    if (step == Step::waiting && err.failure() == NetFailure::timed_out)
      return {CheckOutcome::relay_no_forward};
    // A reset while the probe goes out is the relay ending the connection.
    if (step == Step::sending && err.failure() == NetFailure::other) return {closed};
    return network_failure(err);
  } catch (const std::exception& err) {
    return described(CheckOutcome::failed, wording_of(err));
  }
}

}  // namespace zw::check_parts
