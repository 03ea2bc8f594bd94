#include "config/reading.h"

#include <algorithm>

#include "common/errors.h"
#include "common/text.h"
#include "config/file_io.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/texts.h"

namespace zw {

const std::vector<std::string> SERVER_TOP_KEYS = {"rendezvous_server", "relay_server",
                                                  "api_server"};
// RustDesk reads its relay and API servers from relay-server and api-server;
// the custom- forms are not read by RustDesk but do turn up in its files, so
// both count as server settings.
const std::vector<std::string> SERVER_OPTION_KEYS = {
    "custom-rendezvous-server", "custom-relay-server", "custom-api-server", "key",
    "relay-server",             "api-server"};
const std::vector<std::string> PUBLIC_SERVER_MARKERS = {"rustdesk.com", "rs-ny.rustdesk.com"};

namespace {

bool contains(const std::vector<std::string>& set, std::string_view item) {
  return std::find(set.begin(), set.end(), item) != set.end();
}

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
  size_t pos = skip_space(line, 0);
  const size_t key_start = pos;
  while (pos < line.size() && is_key_char(line[pos])) ++pos;
  if (pos == key_start) return std::nullopt;
  const size_t key_end = pos;
  pos = skip_space(line, pos);
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  return KeyPrefix{std::string(line.substr(key_start, key_end - key_start)), pos + 1};
}

struct FileMode {
  std::string path;
  std::optional<std::string> mode;  // nothing when the file doesn't exist
  std::optional<std::string> failure;  // the system's description, when unreadable
};

// One pass over the candidates, so the effective mode and the per-file lines
// of a report always agree even if a file changes meanwhile.
std::vector<FileMode> scan_candidates(Machine& m) {
  std::vector<FileMode> result;
  for (const auto& path : candidate_config_files(m.env)) {
    FileMode fm{path, std::nullopt, std::nullopt};
    try {
      if (m.fs.exists(path)) fm.mode = detect_mode_code(read_text_lossy(m.fs, path));
    } catch (const IoError& e) {
      fm.mode = "partial";
      fm.failure = e.what();
    }
    result.push_back(std::move(fm));
  }
  return result;
}

std::string effective_mode(const std::vector<FileMode>& files) {
  bool partial = false;
  for (const auto& f : files) {
    if (f.mode == "custom") return "custom";
    if (f.mode == "partial") partial = true;
  }
  return partial ? "partial" : "public";
}

}  // namespace

std::optional<std::string> table_header_name(std::string_view line) {
  const std::string t = trim(line);
  if (t.size() < 3 || t[0] != '[' || t[1] == ']') return std::nullopt;
  const size_t close = t.find(']', 1);
  if (close == std::string::npos) return std::nullopt;
  return ascii_lower(trim(std::string_view(t).substr(1, close - 1)));
}

std::optional<std::string> key_name(std::string_view line) {
  auto prefix = key_prefix(line);
  if (!prefix) return std::nullopt;
  return prefix->key;
}

std::optional<std::pair<std::string, std::string>> key_line_for_reading(std::string_view line) {
  auto prefix = key_prefix(line);
  if (!prefix || prefix->after_equals >= line.size()) return std::nullopt;
  size_t pos = prefix->after_equals;
  size_t last_space = pos;
  while (pos < line.size()) {
    const size_t n = space_at(line, pos);
    if (n == 0) break;
    last_space = pos;
    pos += n;
  }
  // Only white space after "=": the value is its last character, which parses
  // to the empty value (so `key =   ` reads as an empty setting).
  const size_t value_start = pos < line.size() ? pos : last_space;
  return std::make_pair(prefix->key, std::string(line.substr(value_start)));
}

std::string parse_toml_value(std::string_view raw) {
  std::string v = trim(raw);
  if (const size_t hash = v.find('#'); hash != std::string::npos) v = trim(v.substr(0, hash));
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
    v = v.substr(1, v.size() - 2);
  return trim(v);
}

ServerValues extract_server_values(std::string_view text) {
  ServerValues values;
  std::string table;
  for (const auto& line : split_lines(text)) {
    if (auto name = table_header_name(line)) {
      table = *name;
      continue;
    }
    auto kv = key_line_for_reading(line);
    if (!kv) continue;
    auto& [key, raw] = *kv;
    if (table.empty() && contains(SERVER_TOP_KEYS, key))
      values.top[key] = parse_toml_value(raw);
    else if (table == "options" && contains(SERVER_OPTION_KEYS, key))
      values.options[key] = parse_toml_value(raw);
  }
  return values;
}

bool is_public_server_value(std::string_view value) {
  const std::string v = ascii_lower(trim(value));
  if (v.empty()) return true;
  for (const auto& marker : PUBLIC_SERVER_MARKERS)
    if (v.find(marker) != std::string::npos) return true;
  return false;
}

std::string detect_mode_code(std::string_view text) {
  const ServerValues values = extract_server_values(text);
  // The option `key` alone selects nothing; a server option does, whatever host
  // it names.
  for (const char* k : {"custom-rendezvous-server", "custom-relay-server", "custom-api-server",
                        "relay-server", "api-server"}) {
    auto it = values.options.find(k);
    if (it != values.options.end() && !is_blank(it->second)) return "custom";
  }
  bool any = false;
  bool all_public = true;
  for (const auto& [key, value] : values.top) {
    if (is_blank(value)) continue;
    any = true;
    all_public = all_public && is_public_server_value(value);
  }
  return any && !all_public ? "custom" : "public";
}

std::string detect_effective_mode_code(Machine& m) { return effective_mode(scan_candidates(m)); }

std::string mode_label(std::string_view mode_code, std::string_view language) {
  if (mode_code == "custom") return tr("custom_mode", language);
  if (mode_code == "partial") return tr("partial_mode", language);
  return tr("public_mode", language);
}

std::string read_user_config(Machine& m) {
  const std::string path = rustdesk_config_file(m.env);
  if (!m.fs.exists(path)) return "";
  return read_text_lossy(m.fs, path);
}

std::string status_text(Machine& m, std::string_view language) {
  const auto files = scan_candidates(m);
  const std::string mode = effective_mode(files);
  const auto exe = find_rustdesk_exe(m);
  std::vector<std::string> lines = {
      tr("path_mode", language) + ": " + mode_label(mode, language),
      tr("admin_rights", language) + ": " + tr(is_admin(m) ? "admin_yes" : "admin_no", language),
      tr("user_config", language) + ": " + rustdesk_config_file(m.env),
      tr("service_config", language) + ": " + rustdesk_service_config_file(m.env),
      tr("rustdesk_exe", language) + ": " + (exe ? *exe : tr("not_found", language)),
      "Settings: " + settings_file(m.env),
  };
  for (const auto& f : files) {
    if (f.failure)
      lines.push_back("- " + f.path + ": " + tr("not_readable", language) + " (" + *f.failure +
                      ")");
    else if (f.mode)
      lines.push_back("- " + f.path + ": " + mode_label(*f.mode, language));
  }
  return join_lines(lines);
}

}  // namespace zw
