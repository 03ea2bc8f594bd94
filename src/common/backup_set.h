#pragma once
// A backup set as facts: the backups one switch or undo made, with what the
// run did (config/backup_manifest.h reads and writes it).
#include <optional>
#include <string>
#include <vector>

#include "common/operation.h"

namespace zw {

// One file of a set.
struct SetFile {
  std::string path;     // the configuration file
  std::string backup;   // the backup's file name in backup_dir(); empty: the file didn't exist
  std::string written;  // fingerprint() of what the run wrote there; empty: it removed the file
  // fingerprint() of the backup's bytes as it was made; empty in the sets of
  // versions that didn't record it, and in the sets that record the next.
  std::string backup_fingerprint;
  // SHA-256 of the backup's bytes as it was made (64 hex digits); empty in
  // the sets of versions that didn't record it.
  std::string backup_sha256;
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
  // The ID server RustDesk reads from what a restore of the set brings back
  // ("" for the public servers): told from its backups when the sets are
  // listed (ops/backups.h), never kept in a manifest; nothing when a backup
  // can't be read or has changed since.
  std::optional<std::string> restores;
  // Found by a run with administrator rights only in the user's backup
  // folder, not in the program's own record: listed, never restored.
  bool unvouched = false;
};

}  // namespace zw
