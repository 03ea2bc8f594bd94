/*
 * Builds the framed requests of the server checks and takes the replies apart. A request is nested
 * from the inside out: its fields go into one string, that string becomes the single field of the
 * outer message, and frame puts the length header in front. Reader::next goes the other way, from
 * header to outer field to inner fields. Malformed bytes throw NotRendezvous, while an incomplete
 * frame yields nothing, so the caller can add bytes and call again.
 */
#include "check/protocol.h"

namespace zw::rendezvous {
namespace {

// RustDesk's own limit is far above anything an answer to the check holds;
// a longer frame means the bytes are something else.
constexpr size_t MAX_PAYLOAD = 64 * 1024;

// Seven bits a byte, lowest first, with 0x80 set on all but the last: 300 becomes AC 02.
void put_varint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void put_bytes_field(std::string& out, int field, std::string_view bytes) {
  // The tag is the field number shifted left by three plus wire type 2; field 20 gives 162, which
  // takes two bytes, A2 01.
  put_varint(out, static_cast<uint64_t>(field) << 3 | 2);
  put_varint(out, bytes.size());
  out.append(bytes);
}

// Reads a varint at pos; throws at the end of the bytes or past ten bytes.
uint64_t get_varint(std::string_view s, size_t& pos) {
  uint64_t v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (pos >= s.size()) throw NotRendezvous{};
    const auto b = static_cast<unsigned char>(s[pos++]);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  throw NotRendezvous{};
}

// `bytes` is a view into the parsed string and is valid only as long as that string lives.
struct Field {
  int number;
  int wire_type;
  uint64_t value;          // varint
  std::string_view bytes;  // length-delimited
};

// The next field at pos; the wire types of proto3 only.
Field get_field(std::string_view s, size_t& pos) {
  const uint64_t tag = get_varint(s, pos);
  Field f{static_cast<int>(tag >> 3), static_cast<int>(tag & 7), 0, {}};
  // Protobuf field numbers run from 1 to 2^29 - 1. The test uses the full 64-bit tag, because the
  // cast to int above may have cut the number down.
  if (tag >> 3 == 0 || tag >> 3 > 536870911) throw NotRendezvous{};
  switch (f.wire_type) {
    case 0: f.value = get_varint(s, pos); break;
    case 1:
    case 5: {
      const size_t n = f.wire_type == 1 ? 8 : 4;
      if (s.size() - pos < n) throw NotRendezvous{};
      pos += n;
      break;
    }
    case 2: {
      const uint64_t n = get_varint(s, pos);
      // Compared by subtraction: pos never passes the end, whereas pos + n could wrap around for a
      // huge n.
      if (n > s.size() - pos) throw NotRendezvous{};
      f.bytes = s.substr(pos, static_cast<size_t>(n));
      pos += static_cast<size_t>(n);
      break;
    }
    default: throw NotRendezvous{};
  }
  return f;
}

}  // namespace

std::string frame(std::string_view payload) {
  const uint64_t n = payload.size();
  std::string out;
  const uint64_t header = n << 2;
  // Two bits of the header hold `extra`, so one byte carries lengths up to 63. A length of 100
  // needs two: 100 << 2 | 1 is 0x191, sent as 91 01.
  const int extra = n <= 0x3F ? 0 : n <= 0x3FFF ? 1 : n <= 0x3FFFFF ? 2 : 3;
  const uint64_t value = header | static_cast<uint64_t>(extra);
  for (int i = 0; i <= extra; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out + std::string(payload);
}

std::string test_nat_request() {
  std::string payload;
  // An empty message still needs its tag and a zero length, or the payload would name no member.
  put_bytes_field(payload, TEST_NAT_REQUEST, "");
  return frame(payload);
}

std::string punch_hole_request(std::string_view id, std::string_view key) {
  std::string request;
  put_bytes_field(request, 1, id);
  put_bytes_field(request, 3, key);
  std::string payload;
  put_bytes_field(payload, PUNCH_HOLE_REQUEST, request);
  return frame(payload);
}

std::string request_relay(std::string_view uuid, std::string_view key) {
  std::string request;
  put_bytes_field(request, 2, uuid);
  if (!key.empty()) put_bytes_field(request, 6, key);
  std::string payload;
  put_bytes_field(payload, REQUEST_RELAY, request);
  return frame(payload);
}

std::string online_request(std::string_view id, const std::vector<std::string>& peers) {
  std::string request;
  if (!id.empty()) put_bytes_field(request, 1, id);
  for (const auto& peer : peers) put_bytes_field(request, 2, peer);
  std::string payload;
  put_bytes_field(payload, ONLINE_REQUEST, request);
  return frame(payload);
}

// Index 9, for example, reads bit 0x40 of the second byte.
bool peer_online(std::string_view states, size_t index) {
  if (index / 8 >= states.size()) return false;
  return (static_cast<unsigned char>(states[index / 8]) & (0x80u >> (index % 8))) != 0;
}

std::optional<Message> Reader::next() {
  if (buffer_.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(buffer_[0]);
  const size_t header_size = (first & 3) + 1;
  if (buffer_.size() < header_size) return std::nullopt;
  uint64_t header = 0;
  for (size_t i = 0; i < header_size; ++i) header |= static_cast<uint64_t>(static_cast<unsigned char>(buffer_[i])) << (8 * i);
  const uint64_t length = header >> 2;
  // Judged from the header alone, so foreign bytes fail at once instead of being collected while
  // waiting for a huge payload.
  if (length == 0 || length > MAX_PAYLOAD) throw NotRendezvous{};
  // Nothing has been removed yet, so the next call starts again at the header.
  if (buffer_.size() - header_size < length) return std::nullopt;
  // A copy, since the fields below are views into it and the buffer is about to change.
  const std::string payload = buffer_.substr(header_size, static_cast<size_t>(length));
  buffer_.erase(0, header_size + static_cast<size_t>(length));

  // Every member of the oneof is a message: exactly one length-delimited
  // field at the top.
  size_t pos = 0;
  const Field member = get_field(payload, pos);
  if (member.wire_type != 2 || pos != payload.size()) throw NotRendezvous{};
  Message m{member.number, 0, {}};
  size_t inner = 0;
  while (inner < member.bytes.size()) {
    const Field f = get_field(member.bytes, inner);
    // Proto3 leaves a zero off the wire, so an absent failure stays 0, which is ID_NOT_EXIST.
    if (m.member == PUNCH_HOLE_RESPONSE && f.number == 3 && f.wire_type == 0) m.failure = static_cast<int>(f.value);
    if (m.member == ONLINE_RESPONSE && f.number == 1) {
      // A bytes field with a varint on the wire is a message of another kind.
      if (f.wire_type != 2) throw NotRendezvous{};
      m.states = std::string(f.bytes);
    }
  }
  return m;
}

}  // namespace zw::rendezvous
