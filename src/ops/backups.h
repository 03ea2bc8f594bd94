#pragma once
// The backup sets as the front ends list them and choose one to restore.
#include <optional>
#include <string>
#include <vector>

#include "config/backup_manifest.h"
#include "platform/machine.h"

namespace zw {

// Every set this process knows, newest first: the complete ones and the
// remains kept for first backups alike. With administrator rights those of
// the program's own record, then the backup folder's others, unvouched.
// Each complete set says what a restore of it brings back (restores).
std::vector<BackupSet> backup_sets(Machine& m);
// The complete sets, newest first: what a restore numbers from 1.
std::vector<BackupSet> restorable_sets(Machine& m);
// The newest complete set, if any: what an undo takes back.
std::optional<BackupSet> last_restorable_set(Machine& m);
// Where the backups and their sets lie. Throws Error when the folder's
// variable is not set.
std::string backup_folder(Machine& m);

// A backup of the set in `dir`, as a restore takes it: only as the set
// recorded it and only when RustDesk can read it. Throws IoError otherwise.
std::string restorable_backup(Machine& m, const std::string& dir, const SetFile& f);
}  // namespace zw
