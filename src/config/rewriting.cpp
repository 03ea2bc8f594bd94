#include "config/rewriting.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "config/reading.h"
#include "config/rewriting_lines.h"
#include "texts/texts.h"

namespace zw {

namespace {

constexpr const char* OPTIONS_HEADER = "[options]";

bool contains(const std::vector<std::string>& set, std::string_view item) {
  return std::find(set.begin(), set.end(), item) != set.end();
}

// The table `options` itself, as RustDesk reads it. `[options] # note` and
// `[ options ]` are that table; `[ Options ]` is another one (TOML names are
// case-sensitive, and RustDesk never reads it), and so is `[[options]]`.
bool is_options_header(std::string_view line) {
  if (table_header_name(line) != "options") return false;
  const std::string t = trim(line);
  return trim(std::string_view(t).substr(1, t.find(']') - 1)) == "options";
}

// The key a line sets, if it is a plain key that could be a server key: the
// grammar's key, or a single quoted TOML key ("key" = ... is the same key).
std::optional<std::string> removable_key(std::string_view line) {
  if (auto key = key_name(line)) return key;
  auto path = toml_key_path(line);
  if (path && path->size() == 1) return path->front();
  return std::nullopt;
}

bool is_comment(std::string_view line) {
  const std::string t = trim(line);
  return !t.empty() && t[0] == '#';
}

std::string key_line(std::string_view key, std::string_view value) {
  std::string line(key);
  line += " = ";
  line += toml_quote(value);
  return line;
}

// Drops every statement that sets a server key where RustDesk would read it,
// together with the lines its value spans. Blank lines are left as they are.
std::vector<std::string> drop_server_statements(std::vector<std::string> lines) {
  const StatementStarts st = statement_starts(lines);
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  std::string table;
  bool dropping = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (st.starts[i]) {
      dropping = false;
      if (auto name = table_header_name(lines[i])) {
        table = std::move(*name);
      } else if (auto key = removable_key(lines[i])) {
        dropping = (table.empty() && contains(SERVER_TOP_KEYS, *key)) ||
                   (table == "options" && contains(SERVER_OPTION_KEYS, *key));
      }
    }
    if (!dropping) kept.push_back(std::move(lines[i]));
  }
  return kept;
}

// Refuses a text (already stripped of server keys) to which the new key lines
// can't be added without making it invalid TOML, which RustDesk would answer
// by discarding the whole configuration.
void check_editable(const std::vector<std::string>& lines, const StatementStarts& st,
                    bool has_options_header, const std::vector<std::string>& top_keys,
                    const std::vector<std::string>& option_keys, const std::string& language) {
  auto refuse = [&] { throw UneditableOptionsError(tr("options_not_editable", language)); };
  // "[options]" would have to be appended inside an unclosed string or array.
  if (!has_options_header && st.ends_open) refuse();
  bool top_level = true;
  bool in_options = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!st.starts[i]) continue;
    if (table_header_name(lines[i])) {
      top_level = false;
      in_options = is_options_header(lines[i]);
      const auto header = toml_header(lines[i]);
      if (!header) continue;
      const auto& path = header->path;
      if (!has_options_header && path.size() == 1 && path[0] == "options") refuse();
      if (contains(top_keys, path[0])) refuse();
      if (path.size() >= 2 && path[0] == "options" && contains(option_keys, path[1])) refuse();
      continue;
    }
    const auto path = toml_key_path(lines[i]);
    if (!path) continue;
    if (top_level && !has_options_header && path->front() == "options") refuse();
    if (top_level && contains(top_keys, path->front())) refuse();
    if (in_options && contains(option_keys, path->front())) refuse();
  }
}

std::optional<size_t> first_options_header(const std::vector<std::string>& lines,
                                           const StatementStarts& st) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (st.starts[i] && is_options_header(lines[i])) return i;
  return std::nullopt;
}

}  // namespace

std::string toml_quote(std::string_view value) {
  // Invalid UTF-8 or a raw control character would make the file invalid TOML.
  const std::string text = decode_utf8_lossy(value);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string option_host(std::string_view value, std::string_view default_port) {
  std::string v = trim(value);
  if (v.empty() || v.find("://") != std::string::npos) return v;
  const size_t colon = v.find(':');
  if (colon == std::string::npos || v.find(':', colon + 1) != std::string::npos) return v;
  // RustDesk adds the default port to a bare host, but any other port has to
  // stay or RustDesk would knock at the wrong one.
  if (std::string_view(v).substr(colon + 1) != default_port) return v;
  v.resize(colon);
  return v;
}

std::vector<std::string> strip_server_settings(std::string_view text) {
  return remove_extra_blank_lines(drop_server_statements(split_lines(text)));
}

std::vector<std::string> remove_extra_blank_lines(const std::vector<std::string>& lines) {
  // Blank lines inside a multi-line string are part of its value.
  const StatementStarts st = statement_starts(lines);
  auto blank = [&](size_t i) { return st.starts[i] && is_blank(lines[i]); };
  size_t begin = 0, end = lines.size();
  while (begin < end && blank(begin)) ++begin;
  while (end > begin && blank(end - 1)) --end;
  std::vector<std::string> out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i)
    if (!(blank(i) && i > begin && blank(i - 1))) out.push_back(lines[i]);
  return out;
}

std::vector<std::string> ensure_options(const std::vector<std::string>& lines) {
  if (first_options_header(lines, statement_starts(lines))) return lines;
  std::vector<std::string> out = lines;
  if (!out.empty() && !is_blank(out.back())) out.emplace_back();
  out.emplace_back(OPTIONS_HEADER);
  return out;
}

std::string insert_custom_server_settings(std::string_view text, const Profile& profile) {
  auto entry = [&](const char* name) {
    const auto it = profile.find(name);
    return it == profile.end() ? std::string() : trim(it->second);
  };
  const std::string rendezvous = entry("rendezvous"), relay = entry("relay"), api = entry("api"),
                    key = entry("key");
  const auto lang_it = profile.find("language");
  const std::string language = lang_it == profile.end() ? "de" : lang_it->second;
  if (rendezvous.empty()) throw Error(tr("missing_server", language));

  std::vector<std::string> top_keys{"rendezvous_server"};
  std::vector<std::string> top_lines{key_line("rendezvous_server", rendezvous)};
  std::vector<std::string> option_keys{"custom-rendezvous-server"};
  std::vector<std::string> option_lines{
      key_line("custom-rendezvous-server", option_host(rendezvous, "21116"))};
  if (!relay.empty()) {
    top_keys.push_back("relay_server");
    top_lines.push_back(key_line("relay_server", relay));
    // RustDesk reads relay-server; custom-relay-server stays for files that
    // older versions of this tool wrote.
    const std::string host = option_host(relay, "21117");
    for (const char* k : {"custom-relay-server", "relay-server"}) {
      option_keys.push_back(k);
      option_lines.push_back(key_line(k, host));
    }
  }
  if (!api.empty()) {
    top_keys.push_back("api_server");
    top_lines.push_back(key_line("api_server", api));
    for (const char* k : {"custom-api-server", "api-server"}) {
      option_keys.push_back(k);
      option_lines.push_back(key_line(k, api));
    }
  }
  if (!key.empty()) {
    option_keys.push_back("key");
    option_lines.push_back(key_line("key", key));
  }

  std::vector<std::string> lines = strip_server_settings(text);
  const StatementStarts st = statement_starts(lines);
  const auto options_at = first_options_header(lines, st);
  check_editable(lines, st, options_at.has_value(), top_keys, option_keys, language);

  // Top-level keys go after a leading comment block and before every table.
  size_t top_at = 0;
  while (top_at < lines.size() && is_comment(lines[top_at])) ++top_at;

  std::vector<std::string> out;
  out.reserve(lines.size() + top_lines.size() + option_lines.size() + 3);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == top_at) {
      out.insert(out.end(), top_lines.begin(), top_lines.end());
      out.emplace_back();
    }
    out.push_back(std::move(lines[i]));
    if (options_at == i) out.insert(out.end(), option_lines.begin(), option_lines.end());
  }
  if (top_at == lines.size()) {
    out.insert(out.end(), top_lines.begin(), top_lines.end());
    out.emplace_back();
  }
  if (!options_at) {
    if (!is_blank(out.back())) out.emplace_back();
    out.emplace_back(OPTIONS_HEADER);
    out.insert(out.end(), option_lines.begin(), option_lines.end());
  }
  return join_lines(remove_extra_blank_lines(out));
}

std::string public_server_config(std::string_view text) {
  std::vector<std::string> lines = strip_server_settings(text);
  if (lines.empty()) lines.emplace_back(OPTIONS_HEADER);
  return join_lines(remove_extra_blank_lines(lines));
}

}  // namespace zw
