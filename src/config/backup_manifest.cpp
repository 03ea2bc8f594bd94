#include "config/backup_manifest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "common/path.h"

namespace zw {
namespace {

using json = nlohmann::ordered_json;

constexpr int FORMAT = 1;

// A manifest names its backups by file name only. Anything else (a path, a
// name that isn't a backup's) would let an edited manifest make retention
// delete files outside this program's own.
bool is_backup_name(std::string_view name) {
  if (name.size() <= 4 || name.substr(name.size() - 4) != ".bak") return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

bool is_manifest_name(std::string_view name) {
  return name.size() > MANIFEST_PREFIX.size() + MANIFEST_SUFFIX.size() &&
         name.substr(0, MANIFEST_PREFIX.size()) == MANIFEST_PREFIX &&
         name.substr(name.size() - MANIFEST_SUFFIX.size()) == MANIFEST_SUFFIX;
}

std::string fingerprint(std::string_view bytes) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%zu-%016llx", bytes.size(), static_cast<unsigned long long>(h));
  return buf;
}

namespace {

// One set as a manifest or the record holds it; nothing when it makes no sense.
std::optional<BackupSet> set_from_json(const json& doc) {
  if (!doc.is_object()) return std::nullopt;
  BackupSet set;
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
    // A set holds one entry per configuration file, and there are only a
    // few: an edited manifest with thousands would make every undo and
    // retention work through all of them.
    const json& files = doc.at("files");
    if (!files.is_array() || files.size() > MAX_SET_FILES) return std::nullopt;
    for (const auto& f : files) {
      SetFile file{f.at("path").get<std::string>(), f.value("backup", std::string()),
                   f.value("written", std::string()), f.value("backup_fingerprint", std::string()),
                   f.value("backup_sha256", std::string())};
      if (file.path.empty() || (!file.backup.empty() && !is_backup_name(file.backup)))
        return std::nullopt;
      // Two entries for one file could not both be what the run found.
      for (const auto& earlier : set.files)
        if (same_path(earlier.path, file.path)) return std::nullopt;
      set.files.push_back(std::move(file));
    }
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return set;
}

json set_json(const BackupSet& set) {
  json doc = json::object();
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
    if (!f.backup.empty() && !f.backup_fingerprint.empty()) entry["backup_fingerprint"] = f.backup_fingerprint;
    if (!f.backup.empty() && !f.backup_sha256.empty()) entry["backup_sha256"] = f.backup_sha256;
    files.push_back(std::move(entry));
  }
  doc["files"] = std::move(files);
  return doc;
}

bool is_sha256(std::string_view hex) {
  return hex.size() == 64 && std::all_of(hex.begin(), hex.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::optional<BackupSet> parse_manifest(const std::string& name, const std::string& text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || doc.value("format", 0) != FORMAT) return std::nullopt;
  auto set = set_from_json(doc);
  if (set) set->manifest = name;
  return set;
}

std::string manifest_text(const BackupSet& set) {
  json doc = json::object();
  doc["format"] = FORMAT;
  doc.update(set_json(set));
  // Invalid UTF-8 in a path is replaced rather than refused: a set must not
  // get lost over a strange folder name.
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<BackupSet>> parse_set_record(const std::string& folder, const std::string& text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || doc.value("format", 0) != FORMAT) return std::nullopt;
  const auto sets = doc.find("sets");
  const auto named = doc.find("folder");
  if (sets == doc.end() || !sets->is_array() || named == doc.end() || !named->is_string() ||
      named->get<std::string>() != folder)
    return std::nullopt;
  std::vector<BackupSet> out;
  for (const json& entry : *sets) {
    auto set = set_from_json(entry);
    if (!set || !entry.contains("manifest") || !entry["manifest"].is_string()) continue;
    set->manifest = entry["manifest"].get<std::string>();
    // Written by this program alone, and still held to what it writes.
    const bool whole = is_manifest_name(set->manifest) && is_readable_time(set->time) &&
                       std::all_of(set->files.begin(), set->files.end(), [](const SetFile& f) {
                         return f.backup.empty() || is_sha256(f.backup_sha256);
                       });
    if (whole) out.push_back(std::move(*set));
  }
  return out;
}

std::string set_record_text(const std::string& folder, const std::vector<BackupSet>& sets) {
  json doc = json::object();
  doc["format"] = FORMAT;
  doc["folder"] = folder;
  json list = json::array();
  for (const BackupSet& set : sets) {
    json entry = json::object();
    entry["manifest"] = set.manifest;
    entry.update(set_json(set));
    list.push_back(std::move(entry));
  }
  doc["sets"] = std::move(list);
  return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace zw
