#include "config/backup_sets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/errors.h"
#include "platform/file_io.h"
#include "common/path.h"
#include "common/text.h"
#include "config/rustdesk_keys.h"
#include "config/rustdesk_view.h"
#include "config/writing.h"
#include "env/locations.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view MANIFEST_PREFIX = "zielweiche-set.";
constexpr std::string_view MANIFEST_SUFFIX = ".json";
constexpr int FORMAT = 1;

bool is_manifest_name(std::string_view name) {
  return name.size() > MANIFEST_PREFIX.size() + MANIFEST_SUFFIX.size() &&
         name.substr(0, MANIFEST_PREFIX.size()) == MANIFEST_PREFIX &&
         name.substr(name.size() - MANIFEST_SUFFIX.size()) == MANIFEST_SUFFIX;
}

// A manifest names its backups by file name only. Anything else (a path, a
// name that isn't a backup's) would let an edited manifest make retention
// delete files outside this program's own.
bool is_backup_name(std::string_view name) {
  if (name.size() <= 4 || name.substr(name.size() - 4) != ".bak") return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

std::optional<BackupSet> parse_manifest(const std::string& name, const std::string& text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || doc.value("format", 0) != FORMAT) return std::nullopt;
  BackupSet set;
  set.manifest = name;
  try {
    // A positive whole number is read as unsigned; anything else (negative,
    // a fraction, text) or past the count's limit makes no sense here.
    const json& sequence = doc.at("sequence");
    if (!sequence.is_number_unsigned()) return std::nullopt;
    const unsigned long long n = sequence.get<unsigned long long>();
    if (n < 1 || n > static_cast<unsigned long long>(MAX_SEQUENCE)) return std::nullopt;
    set.sequence = static_cast<long long>(n);
    set.time = doc.at("time").get<std::string>();
    const auto action = operation_from_code(doc.at("action").get<std::string>());
    if (!action || *action == Operation::Restart) return std::nullopt;
    set.action = *action;
    set.first_backups_only = doc.value("first_backups_only", false);
    // A server name with a line end or another control character in it
    // would forge lines of the listing: it counts as not recorded.
    if (doc.contains("servers")) {
      std::string servers = doc.at("servers").get<std::string>();
      const bool plain = std::none_of(servers.begin(), servers.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
      if (plain) set.servers = std::move(servers);
    }
    for (const auto& f : doc.at("files")) {
      SetFile file{f.at("path").get<std::string>(), f.value("backup", std::string()),
                   f.value("written", std::string()), f.value("backup_fingerprint", std::string())};
      if (file.path.empty() || (!file.backup.empty() && !is_backup_name(file.backup)))
        return std::nullopt;
      set.files.push_back(std::move(file));
    }
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return set;
}

std::string manifest_text(const BackupSet& set) {
  json doc = json::object();
  doc["format"] = FORMAT;
  doc["sequence"] = set.sequence;
  doc["time"] = set.time;
  doc["action"] = operation_code(set.action);
  if (set.first_backups_only) doc["first_backups_only"] = true;
  if (set.servers) doc["servers"] = *set.servers;
  json files = json::array();
  for (const auto& f : set.files) {
    json entry = json::object();
    entry["path"] = f.path;
    entry["backup"] = f.backup;
    entry["written"] = f.written;
    if (!f.backup.empty()) entry["backup_fingerprint"] = f.backup_fingerprint;
    files.push_back(std::move(entry));
  }
  doc["files"] = std::move(files);
  // Invalid UTF-8 in a path is replaced rather than refused: a set must not
  // get lost over a strange folder name.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The ID server RustDesk reads from the first file the run left behind; none
// left (every file removed) is the public servers. Nothing when it can't be
// read: the set is still worth recording.
std::optional<std::string> servers_written(Machine& m, const std::vector<SetFile>& files) {
  for (const auto& f : files) {
    if (f.written.empty()) continue;
    try {
      const RustDeskView view = rustdesk_view(m.fs.read_regular(f.path, MANIFEST_LIMIT * 16));
      return option_value(view, keys::OPTION_RENDEZVOUS).value_or("");
    } catch (const IoError&) {
      return std::nullopt;
    }
  }
  return "";
}

size_t columns(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) next_code_point(text, pos);
  return n;
}

// `text` cut to `width` columns, "..." marking the cut.
std::string fit(const std::string& text, size_t width) {
  if (columns(text) <= width) return text;
  std::string out;
  size_t pos = 0;
  for (size_t n = 0; n + 3 < width && pos < text.size(); ++n) {
    const size_t start = pos;
    next_code_point(text, pos);
    out.append(text, start, pos - start);
  }
  return out + "...";
}

std::string padded(const std::string& text, size_t width) {
  const size_t n = columns(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

}  // namespace

std::string fingerprint(std::string_view bytes) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%zu-%016llx", bytes.size(), static_cast<unsigned long long>(h));
  return buf;
}

std::vector<BackupSet> read_backup_sets(Machine& m) {
  const std::string dir = backup_dir(m.env);
  std::vector<BackupSet> sets;
  if (!m.fs.exists(dir)) return sets;
  for (const DirEntry& e : m.fs.list(dir)) {
    if (e.is_dir || !is_manifest_name(e.name)) continue;
    std::string text;
    try {
      text = m.fs.read_regular(path_join(dir, e.name), MANIFEST_LIMIT);
    } catch (const IoError&) {
      continue;  // one unreadable manifest must not hide the others
    }
    if (auto set = parse_manifest(e.name, text)) sets.push_back(std::move(*set));
  }
  std::sort(sets.begin(), sets.end(), [](const BackupSet& a, const BackupSet& b) {
    return a.sequence != b.sequence ? a.sequence > b.sequence : a.manifest > b.manifest;
  });
  return sets;
}

std::vector<BackupSet> complete_backup_sets(Machine& m) {
  std::vector<BackupSet> sets = read_backup_sets(m);
  std::erase_if(sets, [](const BackupSet& s) { return s.first_backups_only; });
  return sets;
}

std::optional<BackupSet> last_backup_set(Machine& m) {
  auto sets = complete_backup_sets(m);
  if (sets.empty()) return std::nullopt;
  return std::move(sets.front());
}

std::string record_backup_set(Machine& m, Operation action, const std::tm& when,
                              const std::vector<SetFile>& files) {
  const std::string dir = backup_dir(m.env);
  m.fs.create_dirs(dir);
  BackupSet set;
  // The order of sets comes from a counter, not the clock: a clock set back
  // (or the end of summer time) must not make an older set the "last" one.
  const auto existing = read_backup_sets(m);
  // Every sequence read is at most MAX_SEQUENCE, which counting never
  // reaches; at it, the file names (the time) order two sets alike.
  set.sequence = existing.empty() ? 1 : std::min(existing.front().sequence + 1, MAX_SEQUENCE);
  set.time = readable_time(when);
  set.action = action;
  set.files = files;
  set.servers = servers_written(m, files);
  const std::string base = std::string(MANIFEST_PREFIX) + backup_stamp(when);
  std::vector<std::string> names;
  for (int n = 1; n <= 1000; ++n)
    names.push_back(path_join(dir, base + (n == 1 ? "" : "-" + std::to_string(n)) +
                                       std::string(MANIFEST_SUFFIX)));
  const auto written = write_new_file_atomically(m.fs, names, manifest_text(set));
  if (!written) throw IoError(worded(Msg::no_manifest_name, {{"name", base + std::string(MANIFEST_SUFFIX)}}));
  return written->substr(dir.size() + 1);
}

void prune_backup_sets(Machine& m, size_t keep) {
  std::vector<BackupSet> sets = read_backup_sets(m);
  std::reverse(sets.begin(), sets.end());  // oldest first
  size_t complete = 0;
  for (const auto& s : sets) complete += s.first_backups_only ? 0 : 1;
  if (complete <= keep) return;

  // The first backup any set holds of each file: what it was before this
  // program first changed it.
  std::vector<std::pair<std::string, std::string>> firsts;  // path, backup name
  for (const auto& s : sets)
    for (const auto& f : s.files) {
      if (f.backup.empty()) continue;
      bool seen = false;
      for (const auto& [path, backup] : firsts) seen = seen || same_path(path, f.path);
      if (!seen) firsts.emplace_back(f.path, f.backup);
    }
  auto is_first = [&](const std::string& backup) {
    for (const auto& entry : firsts)
      if (entry.second == backup) return true;
    return false;
  };

  const std::string dir = backup_dir(m.env);
  size_t to_drop = complete - keep;
  for (auto& s : sets) {
    if (to_drop == 0) break;
    if (s.first_backups_only) continue;
    --to_drop;
    std::vector<SetFile> kept;
    for (const auto& f : s.files) {
      if (f.backup.empty()) continue;
      if (is_first(f.backup))
        kept.push_back(f);
      else
        m.fs.remove(path_join(dir, f.backup));
    }
    const std::string manifest = path_join(dir, s.manifest);
    if (kept.empty()) {
      m.fs.remove(manifest);
    } else {
      s.files = std::move(kept);
      s.first_backups_only = true;
      write_file_atomically(m.fs, manifest, manifest_text(s));
    }
  }
}

std::string action_name(Operation action, Language language) {
  switch (action) {
    case Operation::Public: return tr(Msg::action_public, language);
    case Operation::Undo: return tr(Msg::action_undo, language);
    case Operation::Restart: return tr(Msg::restart, language);
    case Operation::Custom: break;
  }
  return tr(Msg::action_custom, language);
}

std::string servers_shown(const BackupSet& set, Language language) {
  if (set.servers) return set.servers->empty() ? tr(Msg::servers_public, language) : *set.servers;
  return set.action == Operation::Public ? tr(Msg::servers_public, language) : "?";
}

std::string file_count(size_t n, Language language) {
  return tr_filled(n == 1 ? Msg::one_file : Msg::files_count, language, {{"n", std::to_string(n)}});
}

// Columns the reader can scan: number, time, action and servers each padded
// to the widest in the list; the servers cut so no line passes the limit.
std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language) {
  const size_t number_width = std::to_string(sets.size()).size();
  size_t action_width = 0, servers_width = 0, count_width = 0;
  for (const BackupSet& s : sets) {
    action_width = std::max(action_width, columns(action_name(s.action, language)));
    servers_width = std::max(servers_width, columns(servers_shown(s, language)));
    count_width = std::max(count_width, columns(file_count(s.files.size(), language)));
  }
  const size_t fixed = number_width + 2 + 19 + 2 + action_width + 2 + 2 + count_width;
  servers_width = std::min(servers_width, LISTING_COLUMNS > fixed + 3 ? LISTING_COLUMNS - fixed : 3);
  std::vector<std::string> lines;
  for (size_t i = 0; i < sets.size(); ++i) {
    const BackupSet& s = sets[i];
    const std::string number = std::to_string(i + 1);
    lines.push_back(std::string(number_width - number.size(), ' ') + number + "  " + padded(s.time, 19) +
                    "  " + padded(action_name(s.action, language), action_width) + "  " +
                    padded(fit(servers_shown(s, language), servers_width), servers_width) + "  " +
                    file_count(s.files.size(), language));
  }
  return lines;
}

std::string backup_sets_text(Machine& m, Language language) {
  const auto sets = read_backup_sets(m);
  std::vector<BackupSet> complete;
  for (const auto& s : sets)
    if (!s.first_backups_only) complete.push_back(s);
  const std::vector<std::string> headings = backup_set_lines(complete, language);
  const std::string indent(std::to_string(complete.size()).size() + 2, ' ');
  std::vector<std::string> lines;
  for (size_t i = 0; i < complete.size(); ++i) {
    lines.push_back(headings[i]);
    for (const auto& f : complete[i].files) lines.push_back(indent + f.path);
  }
  if (lines.empty()) lines.push_back(tr(Msg::no_backup_sets, language));
  std::vector<std::string> firsts;
  for (const auto& s : sets) {
    if (!s.first_backups_only) continue;
    for (const auto& f : s.files)
      firsts.push_back("  " + s.time + "  " + f.path + " (" + path_join(backup_dir(m.env), f.backup) + ")");
  }
  if (!firsts.empty()) {
    std::reverse(firsts.begin(), firsts.end());  // the oldest first, as they were made
    lines.push_back(tr(Msg::first_backups, language) + ":");
    lines.insert(lines.end(), firsts.begin(), firsts.end());
  }
  return join_lines(lines);
}

}  // namespace zw
