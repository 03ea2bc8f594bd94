#pragma once
// Backup sets on disk: the backups one switch or undo made, found again
// through their manifests (backup_manifest.h), and retention. Backups without
// a manifest made before any set (by earlier versions) are never touched here.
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
// The complete sets of known_backup_sets(), newest first: what --list-backups
// numbers from 1 and an undo can restore (but an unvouched one).
std::vector<BackupSet> complete_backup_sets(Machine& m);
// The most recent complete set, if any.
std::optional<BackupSet> last_backup_set(Machine& m);

// Keeps the newest `keep` complete sets and, for every file, the very first
// backup a set holds of it (the state before the first change); deletes the
// other backups and manifests of sets, but never a backup one of `vouched`
// names (the record's sets, read_set_record()). Also deletes the backups a
// cut-off run left in no set, between the oldest set and the newest. Nothing
// else in the folder is ever deleted. Throws IoError.
inline constexpr size_t SETS_KEPT = 20;
void prune_backup_sets(Machine& m, size_t keep = SETS_KEPT);
// The same for the sets as already read (read_backup_sets()).
void prune_backup_sets(Machine& m, std::vector<BackupSet> sets, size_t keep = SETS_KEPT,
                       const std::vector<BackupSet>& vouched = {});

// The sets runs with administrator rights made from this user's backup
// folder, newest first, as the program recorded them in set_record_file(),
// where a standard user can't write: what such a run numbers from, lists and
// restores. Its hashes of the backups' bytes decide what comes back. No
// record is no set; a record that makes no sense holds none. Throws IoError
// when it can't be read.
inline constexpr unsigned long long RECORD_LIMIT = 4 * 1024 * 1024;
std::vector<BackupSet> read_set_record(Machine& m);
// Replaces the record with these sets (newest first). Throws IoError.
void write_set_record(Machine& m, const std::vector<BackupSet>& sets);
// What retention keeps of the record's sets: as prune_backup_sets() does,
// the newest `keep` complete ones and the first backups of the others.
std::vector<BackupSet> retained_record(const std::vector<BackupSet>& sets, size_t keep = SETS_KEPT);

// The sets this process lists and restores, newest first: with
// administrator rights the record's, then the backup folder's others marked
// unvouched (never restored); without them the backup folder's.
std::vector<BackupSet> known_backup_sets(Machine& m);

}  // namespace zw
