#include "config/server_string.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/text.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr const char* URL_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64url_no_padding(std::string_view bytes) {
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size rather than i < size - 2, because size is unsigned and would wrap for
  // inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += URL_ALPHABET[(v >> shift) & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two characters, two give three. The byte "a" (0x61) becomes v =
    // 0x610000, whose top six-bit groups are 24 and 16, so the result is "YQ".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += URL_ALPHABET[(v >> 18) & 63];
    out += URL_ALPHABET[(v >> 12) & 63];
    if (rest == 2) out += URL_ALPHABET[(v >> 6) & 63];
  }
  return out;
}

// The value of one base64 character in either alphabet, or -1.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '+') return 62;
  if (c == '_' || c == '/') return 63;
  return -1;
}

// Base64 in either alphabet, padded or not; nothing when it isn't base64.
std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // Four characters carry three bytes, so a remainder of one would leave six bits, too few for a
  // byte.
  if (text.empty() || text.size() % 4 == 1) return std::nullopt;
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (const char c : text) {
    const int d = base64_value(c);
    if (d < 0) return std::nullopt;
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    // At most one byte is ready after each character, and bits counts what is still unused. For
    // "YQ", v is 24 * 64 + 16 = 1552 with 12 bits; shifting by 4 gives 97, "a", and the last 4
    // bits are dropped. Older bits pushed out of v have been written already.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// A string in none of the forms RustDesk writes, and why.
Error in_no_form(Msg why) { return Error(worded_with(Msg::string_no_form, "why", worded(why))); }

Profile from_json(std::string_view text) {
  // Decoded base64 can be any bytes, so this is checked before parsing and gets its own reason
  // instead of a general JSON failure.
  if (!is_valid_utf8(text)) throw in_no_form(Msg::string_not_utf8);
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) throw in_no_form(Msg::string_not_object);
  Profile p;
  const std::pair<const char*, std::string Profile::*> members[] = {
      {"host", &Profile::rendezvous}, {"relay", &Profile::relay},
      {"api", &Profile::api},         {"key", &Profile::key}};
  for (const auto& [name, member] : members) {
    const auto it = doc.find(name);
    // A missing or null member leaves the entry at its default; a number or other non-text value
    // is refused below.
    if (it == doc.end() || it->is_null()) continue;
    if (!it->is_string())
      throw Error(worded(Msg::string_not_text, {{"name", name}}));
    p.*member = it->get<std::string>();
  }
  return p;
}

// RustDesk's command-line form: everything before "host=" is ignored, the
// rest is name=value pairs separated by commas, names in any case.
Profile from_pairs(std::string_view text, size_t host_at) {
  Profile p;
  std::string_view rest = text.substr(host_at);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // The lowered copy serves only to match the name. The value is cut from the untouched item,
    // since a key is case-sensitive. Items with no known name are skipped, and a repeated name
    // keeps its last value.
    const std::string lower = ascii_lower(item);
    for (const auto& [name, member] :
         {std::pair<std::string_view, std::string Profile::*>{"host=", &Profile::rendezvous},
          {"relay=", &Profile::relay},
          {"api=", &Profile::api},
          {"key=", &Profile::key}})
      if (lower.compare(0, name.size(), name) == 0) p.*member = std::string(item.substr(name.size()));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return p;
}

bool has_space_or_control(std::string_view s) {
  // The loop has no step of its own: next_code_point moves pos past the character it reads.
  for (size_t pos = 0; pos < s.size();) {
    const char32_t cp = next_code_point(s, pos);
    if (cp < 0x20 || cp == 0x7F || is_unicode_space(cp)) return true;
  }
  return false;
}

}  // namespace

std::string encode_server_string(const Profile& profile) {
  const Profile p = profile.trimmed();
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // nlohmann's dump throws on invalid UTF-8 by default, so each entry is made valid first.
  doc["host"] = decode_utf8_lossy(p.rendezvous);
  doc["relay"] = decode_utf8_lossy(p.relay);
  doc["api"] = decode_utf8_lossy(p.api);
  doc["key"] = decode_utf8_lossy(p.key);
  std::string s = base64url_no_padding(doc.dump());
  std::reverse(s.begin(), s.end());
  return s;
}

Profile decode_server_string(std::string_view given) {
  const std::string text = trim(given);
  if (text.empty()) throw Error(worded(Msg::string_empty));
  Profile p;
  if (text.front() == '{') {
    p = from_json(text);
  } else if (const size_t at = ascii_lower(text).find("host="); at != std::string::npos) {
    p = from_pairs(text, at);
  } else {
    // Padding stands at the front here and moves to the end once reversed, where base64_decode
    // strips it.
    std::string reversed(text.rbegin(), text.rend());
    const auto bytes = base64_decode(reversed);
    if (!bytes) throw in_no_form(Msg::string_not_base64);
    p = from_json(*bytes);
  }
  // Trimming comes before the checks, so blanks around an entry are forgiven while blanks inside
  // it are refused, and a host of blanks counts as none.
  p = p.trimmed();
  if (p.rendezvous.empty())
    throw Error(worded(Msg::string_no_host));
  for (const auto& f : PROFILE_FIELDS)
    if (has_space_or_control(p.*f.member))
      throw Error(worded(Msg::string_space, {{"field", f.name}}));
  return p;
}

}  // namespace zw
