#pragma once
// The few messages of RustDesk's rendezvous protocol that a server check
// needs, on TCP: each protobuf RendezvousMessage behind a little-endian
// length header of 1 to 4 bytes (the low two bits of the first byte are the
// header's length minus one; the header's value shifted right by two is the
// payload's length).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zw::rendezvous {

// Members of the RendezvousMessage oneof.
inline constexpr int PUNCH_HOLE_REQUEST = 8;
inline constexpr int PUNCH_HOLE_RESPONSE = 11;
inline constexpr int CONFIGURE_UPDATE = 14;
inline constexpr int REQUEST_RELAY = 18;
inline constexpr int TEST_NAT_REQUEST = 20;
inline constexpr int TEST_NAT_RESPONSE = 21;
inline constexpr int ONLINE_REQUEST = 23;
inline constexpr int ONLINE_RESPONSE = 24;
inline constexpr int KEY_EXCHANGE = 25;

// PunchHoleResponse.failure.
inline constexpr int ID_NOT_EXIST = 0;
inline constexpr int OFFLINE = 2;
inline constexpr int LICENSE_MISMATCH = 3;

// The payload behind its length header.
std::string frame(std::string_view payload);

// TestNatRequest{}, framed.
std::string test_nat_request();
// PunchHoleRequest{id, licence_key = key}, framed.
std::string punch_hole_request(std::string_view id, std::string_view key);
// RequestRelay{uuid, licence_key = key (left out when empty)}, framed: what
// a relay server (hbbr) takes as the first message of a connection.
std::string request_relay(std::string_view uuid, std::string_view key);
// OnlineRequest{id, peers}, framed: which of `peers` have registered at the
// ID server lately. RustDesk's address book puts its own ID in `id`.
std::string online_request(std::string_view id, const std::vector<std::string>& peers);

// A RendezvousMessage as far as the check reads it.
struct Message {
  int member = 0;        // which member of the oneof it carries
  int failure = 0;       // for a PunchHoleResponse: its failure field (0 when absent)
  std::string states;    // for an OnlineResponse: a bit per peer asked, in order
};

// Whether an OnlineResponse's `states` say the peer asked at `index` is
// online: bit 0x80 >> (index % 8) of byte index / 8. A byte the server left
// out counts as offline, as it does for RustDesk.
bool peer_online(std::string_view states, size_t index);

// Collects received bytes and takes whole messages out of them.
class Reader {
 public:
  void add(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message; nothing while it is still incomplete. Throws
  // NotRendezvous when the bytes can't be RustDesk's framing and protobuf.
  std::optional<Message> next();

 private:
  std::string buffer_;
};

struct NotRendezvous {};

}  // namespace zw::rendezvous
