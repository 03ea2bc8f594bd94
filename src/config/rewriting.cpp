#include "config/rewriting.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "config/reading.h"
#include "config/rewriting_lines.h"
#include "texts/texts.h"
#include "config/rustdesk_keys.h"

namespace zw {

namespace {

constexpr const char* OPTIONS_HEADER = "[options]";

// Lines (views into text that outlives them) with the statement flags that go
// with them. Dropping whole statements or blank lines between statements
// leaves the flags of the other lines as they were, so they are computed once
// and the lines are filtered in place.
struct Lines {
  std::vector<std::string_view> lines;
  std::vector<char> starts;
  bool ends_open = false;

  size_t size() const { return lines.size(); }
  void push(std::string_view line, bool start) {
    lines.push_back(line);
    starts.push_back(start);
  }
  // A blank line between statements (not one inside a multi-line value).
  bool blank(size_t i) const { return starts[i] && is_blank(lines[i]); }
};

// Joins lines with LF straight into the result.
class Joiner {
 public:
  explicit Joiner(size_t reserve) { out_.reserve(reserve); }
  void add(std::string_view line) {
    if (any_) out_ += '\n';
    out_ += line;
    any_ = true;
    last_ = line;
  }
  bool last_is_blank() const { return is_blank(last_); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  std::string_view last_;
  bool any_ = false;
};

bool contains(const std::vector<std::string>& set, std::string_view item) {
  return std::find(set.begin(), set.end(), item) != set.end();
}

// The table `options` itself, as RustDesk reads it. `[options] # note` and
// `[ options ]` are that table; `[ Options ]` is another one (TOML names are
// case-sensitive, and RustDesk never reads it), and so is `[[options]]`.
bool is_options_header(std::string_view line) {
  if (!is_header_line(line)) return false;
  const auto header = toml_header(line);
  return header && !header->array && header->path == std::vector<std::string>{"options"};
}

// The table a header line opens, for finding server keys: the TOML name
// (`["options"]` is `options`), lower-cased like the reading grammar, which
// also removes server keys below `[Options]` that RustDesk never reads.
std::string table_of_header(std::string_view line) {
  const auto header = toml_header(line);
  if (!header || header->array) return *table_header_name(line);
  std::string name;
  for (const auto& part : header->path) name += (name.empty() ? "" : ".") + part;
  return ascii_lower(name);
}

// The key a line sets, if it is a plain key that could be a server key: the
// grammar's key, or a single quoted TOML key ("key" = ... is the same key).
std::optional<std::string> removable_key(std::string_view line) {
  if (auto key = key_name(line)) return key;
  auto path = toml_key_path(line);
  if (path && path->size() == 1) return path->front();
  return std::nullopt;
}

// The first part of the key a line sets, dotted or not.
std::optional<std::string> key_head(std::string_view line) {
  if (auto key = key_name(line)) return key;
  if (auto path = toml_key_path(line)) return path->front();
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

// Of every run of blank lines between statements only the first stays,
// unchanged, and none at the start. (Those at the end go at the end.)
class BlankRuns {
 public:
  bool keep(bool blank) {
    const bool keep = !(blank && after_blank_);
    after_blank_ = blank;
    return keep;
  }

 private:
  bool after_blank_ = true;
};

// Blank lines at the very end go, also inside a string that never closes:
// the file is written without trailing blanks anyway.
void drop_trailing_blank_lines(Lines& in) {
  while (in.size() > 0 && is_blank(in.lines.back())) {
    in.lines.pop_back();
    in.starts.pop_back();
  }
}

// The lines of text without the statements that set a server key where
// RustDesk would read it (each with every line its value spans), and with
// blank lines collapsed. One pass, so a big file is read only once.
Lines stripped(std::string_view text) {
  Lines out;
  out.lines.reserve(text.size() / 32 + 8);
  out.starts.reserve(text.size() / 32 + 8);
  LineSplitter split(text);
  StatementScanner scanner;
  BlankRuns runs;
  std::string table;
  bool dropping = false;
  for (std::string_view line; split.next(line);) {
    const bool start = scanner.at_statement_start();
    if (start) {
      dropping = false;
      if (is_header_line(line)) {
        table = table_of_header(line);
      } else if (auto key = removable_key(line)) {
        dropping = (table.empty() && contains(SERVER_TOP_KEYS, *key)) ||
                   (table == "options" && contains(SERVER_OPTION_KEYS, *key));
      } else if (auto path = toml_key_path(line); path && table.empty()) {
        // `options.key = ...` at the top level is the same option.
        dropping = path->size() == 2 && (*path)[0] == "options" &&
                   contains(SERVER_OPTION_KEYS, (*path)[1]);
      }
    }
    scanner.feed(line);
    if (!dropping && runs.keep(start && is_blank(line))) out.push(line, start);
  }
  // A string left open at the end stays open unless its statement went.
  out.ends_open = !scanner.at_statement_start() && !dropping;
  drop_trailing_blank_lines(out);
  return out;
}

std::optional<size_t> first_options_header(const Lines& in) {
  for (size_t i = 0; i < in.size(); ++i)
    if (in.starts[i] && is_options_header(in.lines[i])) return i;
  return std::nullopt;
}

// Refuses a text (already stripped of server keys) to which the new key lines
// can't be added without making it invalid TOML, which RustDesk would answer
// by discarding the whole configuration.
void check_editable(const Lines& in, bool has_options_header,
                    const std::vector<std::string>& top_keys,
                    const std::vector<std::string>& option_keys) {
  auto refuse = [&] { throw UneditableOptionsError(worded(Msg::options_not_editable)); };
  // "[options]" would have to be appended inside an unclosed string or array.
  if (!has_options_header && in.ends_open) refuse();
  bool top_level = true;
  bool in_options = false;
  for (size_t i = 0; i < in.size(); ++i) {
    if (!in.starts[i]) continue;
    const std::string_view line = in.lines[i];
    if (is_header_line(line)) {
      top_level = false;
      in_options = is_options_header(line);
      const auto header = toml_header(line);
      if (!header) continue;
      const auto& path = header->path;
      if (!has_options_header && path.size() == 1 && path[0] == "options") refuse();
      if (contains(top_keys, path[0])) refuse();
      if (path.size() >= 2 && path[0] == "options" && contains(option_keys, path[1])) refuse();
      continue;
    }
    if (!top_level && !in_options) continue;
    const auto head = key_head(line);
    if (!head) continue;
    if (top_level && !has_options_header && *head == "options") refuse();
    if (top_level && contains(top_keys, *head)) refuse();
    if (in_options && contains(option_keys, *head)) refuse();
  }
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

Entries custom_top_entries(const Profile& profile) {
  const Profile p = profile.trimmed();
  Entries e{{keys::RENDEZVOUS_SERVER, p.rendezvous}};
  if (!p.relay.empty()) e.emplace_back(keys::RELAY_SERVER, p.relay);
  if (!p.api.empty()) e.emplace_back(keys::API_SERVER, p.api);
  return e;
}

Entries custom_option_entries(const Profile& profile) {
  const Profile p = profile.trimmed();
  Entries e{{keys::OPTION_RENDEZVOUS, option_host(p.rendezvous, "21116")}};
  if (!p.relay.empty()) {
    // RustDesk reads relay-server; custom-relay-server stays for files that
    // older versions of this tool wrote.
    const std::string host = option_host(p.relay, "21117");
    e.emplace_back(keys::OPTION_CUSTOM_RELAY, host);
    e.emplace_back(keys::OPTION_RELAY, host);
  }
  if (!p.api.empty()) {
    e.emplace_back(keys::OPTION_CUSTOM_API, p.api);
    e.emplace_back(keys::OPTION_API, p.api);
  }
  if (!p.key.empty()) e.emplace_back(keys::OPTION_KEY, p.key);
  return e;
}

std::string insert_server_entries(std::string_view text, const Entries& top,
                                  const Entries& options) {
  std::vector<std::string> top_keys, top_lines, option_keys, option_lines;
  for (const auto& [k, v] : top) {
    top_keys.push_back(k);
    top_lines.push_back(key_line(k, v));
  }
  for (const auto& [k, v] : options) {
    option_keys.push_back(k);
    option_lines.push_back(key_line(k, v));
  }

  const Lines lines = stripped(text);
  const auto options_at = first_options_header(lines);
  check_editable(lines, options_at.has_value(), top_keys, option_keys);

  // Top-level keys go after a leading comment block and before every table.
  size_t top_at = 0;
  while (top_at < lines.size() && is_comment(lines.lines[top_at])) ++top_at;
  const bool any_top = !top_lines.empty();

  // The lines are put together in one pass; the blank-line rules need only
  // the two places where a line is added next to a possible blank one.
  size_t extra = 32;
  for (const auto& l : top_lines) extra += l.size() + 1;
  for (const auto& l : option_lines) extra += l.size() + 1;
  Joiner out(text.size() + extra);
  auto add_top = [&] {
    for (const auto& l : top_lines) out.add(l);
    out.add("");
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == top_at && any_top) {
      add_top();
      if (lines.blank(i)) continue;  // one empty line after the new keys is enough
    }
    out.add(lines.lines[i]);
    if (options_at == i)
      for (const auto& l : option_lines) out.add(l);
  }
  if (top_at == lines.size() && any_top) add_top();
  if (!options_at) {
    if (!out.last_is_blank()) out.add("");
    out.add(OPTIONS_HEADER);
    for (const auto& l : option_lines) out.add(l);
  }
  return out.take();
}

std::string insert_custom_server_settings(std::string_view text, const Profile& profile) {
  const Profile p = profile.trimmed();
  require_rendezvous(p);
  return insert_server_entries(text, custom_top_entries(p), custom_option_entries(p));
}

std::string public_server_config(std::string_view text, const Entries& empty_options) {
  if (!empty_options.empty()) return insert_server_entries(text, {}, empty_options);
  return public_server_config(text);
}

std::string public_server_config(std::string_view text) {
  const Lines lines = stripped(text);
  if (lines.size() == 0) return OPTIONS_HEADER;
  Joiner out(text.size());
  for (const auto line : lines.lines) out.add(line);
  return out.take();
}

}  // namespace zw
