#include "config/backup_sets.h"

#include <algorithm>

#include "common/errors.h"
#include "platform/file_io.h"
#include "common/path.h"
#include "common/text.h"
#include "config/rustdesk_keys.h"
#include "config/rustdesk_view.h"
#include "config/writing.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
std::vector<BackupSet> read_backup_sets(Machine& m) {
  const std::string dir = backup_dir(m.env);
  std::vector<BackupSet> sets;
  const ProfileHold hold = refuse_profile_links(m, dir);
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
  std::vector<BackupSet> sets = known_backup_sets(m);
  std::erase_if(sets, [](const BackupSet& s) { return s.first_backups_only; });
  return sets;
}

std::optional<BackupSet> last_backup_set(Machine& m) {
  auto sets = complete_backup_sets(m);
  if (sets.empty()) return std::nullopt;
  return std::move(sets.front());
}

std::string id_server_in(std::string_view text) {
  return option_value(rustdesk_view(text), keys::OPTION_RENDEZVOUS).value_or("");
}

std::string record_backup_set(Machine& m, Operation action, const std::tm& when,
                              const std::vector<SetFile>& files, std::optional<std::string> id_server,
                              std::vector<BackupSet>& sets) {
  const std::string dir = backup_dir(m.env);
  const ProfileHold hold = make_profile_folder(m, dir);
  BackupSet set;
  // The order of sets comes from a counter, not the clock: a clock set back
  // (or the end of summer time) must not make an older set the "last" one.
  // Every sequence read is at most MAX_SEQUENCE, which counting never
  // reaches; at it, the file names (the time) order two sets alike.
  set.sequence = sets.empty() ? 1 : std::min(sets.front().sequence + 1, MAX_SEQUENCE);
  set.time = readable_time(when);
  set.action = action;
  set.files = files;
  set.servers = std::move(id_server);
  const std::string base = std::string(MANIFEST_PREFIX) + backup_stamp(when);
  std::vector<std::string> names;
  for (int n = 1; n <= 1000; ++n)
    names.push_back(path_join(dir, base + (n == 1 ? "" : "-" + std::to_string(n)) +
                                       std::string(MANIFEST_SUFFIX)));
  const auto written = write_new_file_atomically(m.fs, names, manifest_text(set));
  if (!written) throw IoError(worded(Msg::no_manifest_name, {{"name", base + std::string(MANIFEST_SUFFIX)}}));
  set.manifest = written->substr(dir.size() + 1);
  sets.insert(sets.begin(), set);
  return set.manifest;
}

namespace {

// An hour: far longer than any run between its first backup and its set.
constexpr double ORPHAN_MIN_AGE_SECONDS = 3600;

// Retention over sets (oldest first): for each, nothing when it goes, or
// what stays of it (the set itself, or its first backups alone).
std::vector<std::optional<BackupSet>> retained(const std::vector<BackupSet>& sets, size_t keep) {
  std::vector<std::optional<BackupSet>> out(sets.begin(), sets.end());
  size_t complete = 0;
  for (const auto& s : sets) complete += s.first_backups_only ? 0 : 1;
  if (complete <= keep) return out;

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

  size_t to_drop = complete - keep;
  for (auto& s : out) {
    if (to_drop == 0) break;
    if (s->first_backups_only) continue;
    --to_drop;
    std::vector<SetFile> kept;
    for (const auto& f : s->files)
      if (!f.backup.empty() && is_first(f.backup)) kept.push_back(f);
    if (kept.empty()) {
      s.reset();
    } else {
      s->files = std::move(kept);
      s->first_backups_only = true;
    }
  }
  return out;
}

bool names_backup(const std::vector<BackupSet>& sets, const std::string& backup) {
  for (const auto& s : sets)
    for (const auto& f : s.files)
      if (f.backup == backup) return true;
  return false;
}

bool is_stamp(std::string_view s) {
  if (s.size() != 15 || s[8] != '-') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 8 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

// The time a backup's or a manifest's name carries ("20260707-090504", from
// "NAME.20260707-090504[-N]" + suffix), or "" when it carries none. Both are
// named after their run's time, so the stamps order them alike.
std::string name_stamp(std::string_view name, std::string_view suffix) {
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return "";
  std::string_view rest = name.substr(0, name.size() - suffix.size());
  for (int tries = 0; tries < 2; ++tries) {
    if (rest.size() > 15 && rest[rest.size() - 16] == '.' && is_stamp(rest.substr(rest.size() - 15)))
      return std::string(rest.substr(rest.size() - 15));
    // A second file of the same second: "-N" follows the stamp.
    const size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789", dash + 1) != std::string_view::npos)
      return "";
    rest = rest.substr(0, dash);
  }
  return "";
}

// The backups a run left in no set, cut off between its backups and its
// manifest: named by no manifest and no recorded set, and made after the
// oldest set and before the newest. Earlier versions' backups (made before
// any set) and anything made since the newest set (perhaps a run still at
// work) are no orphans. Where the folder holds a manifest that wasn't
// understood, what it names can't be told, and nothing is an orphan.
std::vector<std::string> orphaned_backups(Machine& m, const std::vector<BackupSet>& sets,
                                          const std::vector<BackupSet>& vouched) {
  if (sets.empty()) return {};
  const std::string dir = backup_dir(m.env);
  const std::vector<DirEntry> entries = m.fs.list(dir);
  size_t manifests = 0;
  for (const DirEntry& e : entries) manifests += !e.is_dir && is_manifest_name(e.name);
  if (manifests != sets.size()) return {};
  std::string oldest, newest;
  for (const auto* group : {&sets, &vouched})
    for (const BackupSet& s : *group) {
      const std::string stamp = name_stamp(s.manifest, MANIFEST_SUFFIX);
      if (stamp.empty()) continue;
      if (oldest.empty() || stamp < oldest) oldest = stamp;
      if (stamp > newest) newest = stamp;
    }
  std::vector<std::string> orphans;
  for (const DirEntry& e : entries) {
    // A run of the user's own, which an elevated one doesn't lock out, may
    // be between its backups and its set right now.
    if (e.is_dir || e.age_seconds < ORPHAN_MIN_AGE_SECONDS) continue;
    const std::string stamp = name_stamp(e.name, ".bak");
    if (stamp.empty() || stamp <= oldest || stamp >= newest) continue;
    if (!names_backup(sets, e.name) && !names_backup(vouched, e.name)) orphans.push_back(e.name);
  }
  return orphans;
}

}  // namespace

void prune_backup_sets(Machine& m, size_t keep) { prune_backup_sets(m, read_backup_sets(m), keep); }

void prune_backup_sets(Machine& m, std::vector<BackupSet> sets, size_t keep,
                       const std::vector<BackupSet>& vouched) {
  const std::string dir = backup_dir(m.env);
  // Nothing is removed where a link in the folder's place points.
  const ProfileHold hold = refuse_profile_links(m, dir);
  // Looked for before retention removes any manifest: what the sets named
  // is what decides.
  for (const std::string& orphan : orphaned_backups(m, sets, vouched)) {
    try {
      m.fs.remove(path_join(dir, orphan));
    } catch (const IoError&) {
      // It stays for the next run; the sets' own retention matters more.
    }
  }
  std::reverse(sets.begin(), sets.end());  // oldest first
  const auto after = retained(sets, keep);
  for (size_t i = 0; i < sets.size(); ++i) {
    const BackupSet& before = sets[i];
    if (after[i] && after[i]->first_backups_only == before.first_backups_only) continue;
    for (const auto& f : before.files) {
      if (f.backup.empty() || (after[i] && names_backup({*after[i]}, f.backup))) continue;
      // What the program's record still vouches for stays, whatever the
      // manifests beside it say.
      if (!names_backup(vouched, f.backup)) m.fs.remove(path_join(dir, f.backup));
    }
    const std::string manifest = path_join(dir, before.manifest);
    if (!after[i])
      m.fs.remove(manifest);
    else
      write_file_atomically(m.fs, manifest, manifest_text(*after[i]));
  }
}

std::vector<BackupSet> retained_record(const std::vector<BackupSet>& sets, size_t keep) {
  std::vector<BackupSet> oldest_first(sets.rbegin(), sets.rend());
  std::vector<BackupSet> out;
  for (auto& s : retained(oldest_first, keep))
    if (s) out.insert(out.begin(), std::move(*s));
  return out;
}

std::vector<BackupSet> read_set_record(Machine& m) {
  const std::string path = set_record_file(m.env);
  // The record vouches only from the program's own folder: one someone else
  // made first is taken over (what was planted in it set aside), a link in
  // its place refused, before anything in it is believed.
  m.fs.make_own_folder(parent_path(path));
  if (!m.fs.exists(path)) return {};
  auto sets = parse_set_record(backup_dir(m.env), m.fs.read_regular(path, RECORD_LIMIT));
  if (!sets) return {};
  std::sort(sets->begin(), sets->end(), [](const BackupSet& a, const BackupSet& b) {
    return a.sequence != b.sequence ? a.sequence > b.sequence : a.manifest > b.manifest;
  });
  return std::move(*sets);
}

void write_set_record(Machine& m, const std::vector<BackupSet>& sets) {
  const std::string path = set_record_file(m.env);
  m.fs.make_own_folder(parent_path(path));
  write_file_atomically(m.fs, path, set_record_text(backup_dir(m.env), sets));
}

std::vector<BackupSet> known_backup_sets(Machine& m) {
  if (!is_admin(m)) return read_backup_sets(m);
  std::vector<BackupSet> sets;
  try {
    sets = read_set_record(m);
  } catch (const IoError&) {
    // A record that can't be read vouches for nothing.
  }
  // The backup folder's other sets come after every vouched one, whatever
  // their numbers: nothing from the user's folder outranks the record.
  const size_t vouched = sets.size();
  for (BackupSet& s : read_backup_sets(m)) {
    bool recorded = false;
    for (size_t i = 0; i < vouched; ++i) recorded = recorded || sets[i].manifest == s.manifest;
    if (recorded) continue;
    s.unvouched = true;
    sets.push_back(std::move(s));
  }
  return sets;
}

}  // namespace zw
