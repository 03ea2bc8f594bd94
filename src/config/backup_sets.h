#pragma once
// Backup sets on disk: the backups one switch or undo made, found again
// through their manifests (backup_manifest.h), and retention. Backups without
// a manifest (made by earlier versions) are never touched here.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/operation.h"
#include "config/backup_manifest.h"
#include "platform/machine.h"

namespace zw {

// Writes the manifest of a run's set (after its backups and writes), numbered
// after `sets` (read_backup_sets()), and puts it at their front; returns its
// file name. `id_server` is what RustDesk reads from the files as the run left
// them ("" for the public servers; nothing: it can't be told). Throws IoError.
std::string record_backup_set(Machine& m, Operation action, const std::tm& when,
                              const std::vector<SetFile>& files, std::optional<std::string> id_server,
                              std::vector<BackupSet>& sets);
// The ID server RustDesk reads from a configuration text ("" for none).
std::string id_server_in(std::string_view text);

// Every manifest in the backup folder, newest first; the complete sets and
// the remains kept for first backups alike. A missing folder has none; a
// manifest that can't be read or makes no sense is left out, and so is
// anything but a regular file under MANIFEST_LIMIT (the folder is the
// user's: a pipe or a huge file there must not hang or swamp a run).
inline constexpr unsigned long long MANIFEST_LIMIT = 1024 * 1024;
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
// The same for the sets as already read (read_backup_sets()).
void prune_backup_sets(Machine& m, std::vector<BackupSet> sets, size_t keep = SETS_KEPT);

}  // namespace zw
