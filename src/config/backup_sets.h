#pragma once
// Backup sets: the backups one switch or undo made, found again through a
// small manifest beside them (zielweiche-set.{stamp}.json) that names the
// action, the time and each backup's original file. Backups without a
// manifest (made by earlier versions) are never touched here.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/operation.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

// One file of a set.
struct SetFile {
  std::string path;     // the configuration file
  std::string backup;   // the backup's file name in backup_dir(); empty: the file didn't exist
  std::string written;  // fingerprint() of what the run wrote there; empty: it removed the file
  // fingerprint() of the backup's bytes as it was made; empty in the sets of
  // versions that didn't record it.
  std::string backup_fingerprint;
};

struct BackupSet {
  std::string manifest;  // the manifest's file name in backup_dir()
  long long sequence = 0;  // grows with every set, whatever the clock says
  std::string time;      // local time, "2026-07-07 09:05:03"
  Operation action = Operation::Custom;  // Custom, Public or Undo
  std::vector<SetFile> files;
  // Retention dropped the set but kept these files' first backups.
  bool first_backups_only = false;
  // The ID server the run left RustDesk with, empty for the public servers;
  // nothing in the sets of versions that didn't record it.
  std::optional<std::string> servers;
};

// A short fingerprint of a file's bytes, to tell later whether somebody
// changed the file since (not a security measure).
std::string fingerprint(std::string_view bytes);

// Writes the manifest of a run's set (after its backups and writes: the
// servers it names are read from the files as the run left them) and returns
// its file name. Throws IoError.
std::string record_backup_set(Machine& m, Operation action, const std::tm& when,
                              const std::vector<SetFile>& files);

// Every manifest in the backup folder, newest first; the complete sets and
// the remains kept for first backups alike. A missing folder has none; a
// manifest that can't be read or makes no sense is left out, and so is
// anything but a regular file under MANIFEST_LIMIT (the folder is the
// user's: a pipe or a huge file there must not hang or swamp a run).
inline constexpr unsigned long long MANIFEST_LIMIT = 1024 * 1024;
// Sets are counted from 1; a manifest numbered beyond this was not counted
// here and is left out, so the count can never run over.
inline constexpr long long MAX_SEQUENCE = 1LL << 53;
std::vector<BackupSet> read_backup_sets(Machine& m);
// The complete sets, newest first: what --list-backups numbers from 1 and an
// undo can restore.
std::vector<BackupSet> complete_backup_sets(Machine& m);
// The most recent complete set, if any.
std::optional<BackupSet> last_backup_set(Machine& m);

// Keeps the newest `keep` complete sets and, for every file, the very first
// backup a set holds of it (the state before the first change); deletes the
// other backups and manifests of sets. Nothing else in the folder is ever
// deleted. Throws IoError.
inline constexpr size_t SETS_KEPT = 20;
void prune_backup_sets(Machine& m, size_t keep = SETS_KEPT);

// The action's name in the language, as the listing and the window show it.
std::string action_name(Operation action, Language language);
// The servers a set switched to as people read them: the ID server, "public",
// or "?" for a set that didn't record them.
std::string servers_shown(const BackupSet& set, Language language);
// "{n} files" in the language.
std::string file_count(size_t n, Language language);
// One line per complete set, numbered from 1 (the newest): time, action, the
// servers it switched to, the number of files, within LISTING_COLUMNS; its
// files indented below. Then the first backups kept from older sets.
inline constexpr size_t LISTING_COLUMNS = 79;
std::string backup_sets_text(Machine& m, Language language);
// The numbered line of each of these complete sets (newest first), as the
// listing shows it.
std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language);

}  // namespace zw
