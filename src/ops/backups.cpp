#include "ops/backups.h"

#include "config/backup_sets.h"
#include "env/locations.h"

namespace zw {

std::vector<BackupSet> backup_sets(Machine& m) { return known_backup_sets(m); }

std::vector<BackupSet> restorable_sets(Machine& m) { return complete_backup_sets(m); }

std::optional<BackupSet> last_restorable_set(Machine& m) { return last_backup_set(m); }

std::string backup_folder(Machine& m) { return backup_dir(m.env); }

}  // namespace zw
