/*
 * Reads RustDesk's configuration files and judges whether they select custom or public servers.
 * scan_config_files goes through the candidate paths, reads each with read_config_bytes, parses it
 * into a view and lets detect_mode judge that; a failed read becomes an entry of its own instead
 * of ending the scan. effective_mode then folds the entries into one answer. The line helpers work
 * on raw text without a view, and extract_server_values picks the server entries out of one.
 */
#include "config/reading.h"

#include "common/errors.h"
#include "platform/file_io.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "texts/texts.h"
#include "config/rustdesk_keys.h"

namespace zw {

const std::vector<std::string> SERVER_TOP_KEYS = {keys::RENDEZVOUS_SERVER, keys::RELAY_SERVER,
                                                  keys::API_SERVER};
// RustDesk reads its relay and API servers from relay-server and api-server;
// the custom- forms are not read by RustDesk but do turn up in its files, so
// both count as server settings.
const std::vector<std::string> SERVER_OPTION_KEYS = {
    keys::OPTION_RENDEZVOUS, keys::OPTION_CUSTOM_RELAY, keys::OPTION_CUSTOM_API, keys::OPTION_KEY,
    keys::OPTION_RELAY,             keys::OPTION_API};
const std::vector<std::string> PUBLIC_SERVER_MARKERS = {"rustdesk.com", "rs-ny.rustdesk.com"};

namespace {

// The characters of a bare TOML key. Quotes and dots are not among them, so key_name gives nothing
// for a quoted or dotted key.
bool is_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Length in bytes of the white space at pos (0 when there is none). Invalid
// UTF-8 is never white space.
size_t space_at(std::string_view s, size_t pos) {
  size_t next = pos;
  const char32_t cp = next_code_point(s, next);
  if (cp == 0xFFFD || !is_unicode_space(cp)) return 0;
  return next - pos;
}

// Stops at the first character that isn't white space, or at the end of the line, so the result
// may equal s.size().
size_t skip_space(std::string_view s, size_t pos) {
  while (pos < s.size()) {
    const size_t n = space_at(s, pos);
    if (n == 0) break;
    pos += n;
  }
  return pos;
}

struct KeyPrefix {
  std::string key;
  size_t after_equals;  // byte offset just past the "="
};

// White space, a key, white space and "=", at the very start of the line.
std::optional<KeyPrefix> key_prefix(std::string_view line) {
  // "  relay-server = 'x'" gives the key "relay-server" and the offset 16.
  size_t pos = skip_space(line, 0);
  const size_t key_start = pos;
  while (pos < line.size() && is_key_char(line[pos])) ++pos;
  // A comment, a table header and an empty line all end here, as none starts with a key character.
  if (pos == key_start) return std::nullopt;
  const size_t key_end = pos;
  pos = skip_space(line, pos);
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  return KeyPrefix{std::string(line.substr(key_start, key_end - key_start)), pos + 1};
}

}  // namespace

std::optional<std::string> table_header_name(std::string_view line) {
  const std::string t = trim(line);
  // The shortest header is "[x]"; an empty "[]" names no table.
  if (t.size() < 3 || t[0] != '[' || t[1] == ']') return std::nullopt;
  const size_t close = t.find(']', 1);
  if (close == std::string::npos) return std::nullopt;
  // Text after the first "]" is ignored and case is dropped, so "[ Options ] # x" gives "options".
  // An array header "[[options]]" gives "[options" and so can't be taken for the plain table.
  return ascii_lower(trim(std::string_view(t).substr(1, close - 1)));
}

std::optional<std::string> key_name(std::string_view line) {
  auto prefix = key_prefix(line);
  if (!prefix) return std::nullopt;
  return prefix->key;
}

// Keys the view lacks stay absent, while one present with an empty value is kept, so callers can
// tell the two apart.
ServerValues extract_server_values(std::string_view bytes) {
  const RustDeskView view = rustdesk_view(bytes);
  ServerValues values;
  for (const auto& key : SERVER_TOP_KEYS)
    if (auto it = view.top.find(key); it != view.top.end()) values.top.insert(*it);
  for (const auto& key : SERVER_OPTION_KEYS)
    if (auto it = view.options.find(key); it != view.options.end()) values.options.insert(*it);
  return values;
}

// A blank value counts as public, since it names no server of one's own. The markers are looked
// for anywhere in the value, so a port or a subdomain doesn't matter: "rs-sg.rustdesk.com:21117"
// is public.
bool is_public_server_value(std::string_view value) {
  const std::string v = ascii_lower(trim(value));
  if (v.empty()) return true;
  for (const auto& marker : PUBLIC_SERVER_MARKERS)
    if (v.find(marker) != std::string::npos) return true;
  return false;
}

Mode detect_mode(const RustDeskView& view) {
  // The option `key` alone selects nothing; a server option does, whatever
  // host it names.
  for (const char* k : {keys::OPTION_RENDEZVOUS, keys::OPTION_CUSTOM_RELAY, keys::OPTION_CUSTOM_API,
                        keys::OPTION_RELAY, keys::OPTION_API}) {
    auto it = view.options.find(k);
    if (it != view.options.end() && !is_blank(it->second)) return Mode::Custom;
  }
  // Top-level values select custom servers only when at least one that isn't blank names a host
  // that isn't public. The public rendezvous host alone gives Public, the same with a relay of
  // "r.example" gives Custom, and no values at all give Public.
  bool any = false;
  bool all_public = true;
  for (const auto& key : SERVER_TOP_KEYS) {
    auto it = view.top.find(key);
    if (it == view.top.end() || is_blank(it->second)) continue;
    any = true;
    all_public = all_public && is_public_server_value(it->second);
  }
  return any && !all_public ? Mode::Custom : Mode::Public;
}

std::string_view role_code(FileRole role) {
  switch (role) {
    case FileRole::Service: return "service";
    case FileRole::Extra: return "extra";
    case FileRole::User: break;
  }
  return "user";
}

// Nothing means the file isn't there; a failure to read it is thrown instead, and
// scan_config_files relies on the difference.
std::optional<std::string> read_config_bytes(Machine& m, const std::string& path) {
  // Comes before the file is touched, and is named so that it lives until the return, past both
  // the test and the read. An unnamed result would be gone at the end of this line.
  const ProfileHold hold = refuse_profile_links(m, parent_path(path));
  if (!m.fs.exists(path)) return std::nullopt;
  return m.fs.read_regular(path, CONFIG_LIMIT);
}

// Gives an entry for each candidate path in order, missing files included, with `exists` telling
// them apart.
std::vector<ConfigFileState> scan_config_files(Machine& m) {
  std::vector<ConfigFileState> result;
  for (const auto& path : candidate_config_files(m.env)) {
    ConfigFileState f;
    f.path = path;
    f.role = same_path(path, rustdesk_config_file(m.env))           ? FileRole::User
             : same_path(path, rustdesk_service_config_file(m.env)) ? FileRole::Service
                                                                     : FileRole::Extra;
    try {
      std::optional<std::string> bytes = read_config_bytes(m, path);
      f.exists = bytes.has_value();
      if (f.exists) {
        // The text is moved, so the view below has to be made from f.bytes and not from `bytes`.
        f.bytes = std::move(*bytes);
        f.view = rustdesk_view(f.bytes);
        f.mode = detect_mode(f.view);
      }
    } catch (const IoError& e) {
      // A file whose existence can't even be tested may well be there.
      f.exists = true;
      // Partial marks a file whose mode can't be told, which effective_mode must not take for
      // Public.
      f.mode = Mode::Partial;
      f.failure = e.what();
      f.failure_in = wording_of(e);
    }
    result.push_back(std::move(f));
  }
  return result;
}

// One custom file decides at once, even after a failed one. Without any, a failed file makes the
// answer Partial, so a public file and an unreadable one give Partial. Missing files have no say,
// and with no files at all the answer is Public.
Mode effective_mode(const std::vector<ConfigFileState>& files) {
  bool partial = false;
  for (const auto& f : files) {
    if (!f.exists) continue;
    if (f.mode == Mode::Custom) return Mode::Custom;
    if (f.mode == Mode::Partial) partial = true;
  }
  return partial ? Mode::Partial : Mode::Public;
}

}  // namespace zw
