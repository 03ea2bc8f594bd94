#include "ops/backups.h"

#include "common/errors.h"
#include "common/path.h"
#include "config/backup_sets.h"
#include "config/rustdesk_view.h"
#include "env/locations.h"
#include "env/settings.h"
#include "platform/sha256.h"
#include "texts/fill.h"

namespace zw {
namespace {

// Far more than any configuration RustDesk writes.
constexpr unsigned long long BACKUP_LIMIT = 16 * 1024 * 1024;

// What a restore of the set would write, as RustDesk reads it: the first
// file that comes back tells, as the first file written tells the servers of
// the set's own run; when none comes back (none existed before the run) it
// is the public servers. A backup a restore would refuse tells nothing, and
// neither does a set that is never restored.
void tell_restores(Machine& m, const std::string& dir, BackupSet& set) {
  if (set.first_backups_only || set.unvouched) return;
  try {
    for (const SetFile& f : set.files)
      if (!f.backup.empty()) {
        set.restores = id_server_in(restorable_backup(m, dir, f));
        return;
      }
    set.restores = "";
  } catch (const Error&) {
    set.restores.reset();
  }
}

std::vector<BackupSet> telling_restores(Machine& m, std::vector<BackupSet> sets) {
  if (sets.empty()) return sets;
  const std::string dir = backup_dir(m.env);
  for (BackupSet& s : sets) tell_restores(m, dir, s);
  return sets;
}

}  // namespace

std::vector<BackupSet> backup_sets(Machine& m) { return telling_restores(m, known_backup_sets(m)); }

std::vector<BackupSet> restorable_sets(Machine& m) { return telling_restores(m, complete_backup_sets(m)); }

std::optional<BackupSet> last_restorable_set(Machine& m) {
  auto set = last_backup_set(m);
  if (set) tell_restores(m, backup_dir(m.env), *set);
  return set;
}

std::string backup_folder(Machine& m) { return backup_dir(m.env); }

// The backup folder is the user's too: a backup comes back only as the set
// recorded it and only when RustDesk can read it. With administrator rights
// the set is the program's own record, which always has the SHA-256 of the
// bytes; a manifest of a version that recorded neither hash nor fingerprint
// (read only without those rights) has the second test only.
std::string restorable_backup(Machine& m, const std::string& dir, const SetFile& f) {
  const ProfileHold hold = refuse_profile_links(m, dir);
  std::string bytes = m.fs.read_regular(path_join(dir, f.backup), BACKUP_LIMIT);
  const bool as_made = !f.backup_sha256.empty() ? sha256_hex(bytes) == f.backup_sha256
                       : !f.backup_fingerprint.empty() ? fingerprint(bytes) == f.backup_fingerprint
                                                       : !is_admin(m);
  if (!as_made) throw IoError(worded(Msg::backup_changed, {{"backup", f.backup}}));
  const RustDeskView view = rustdesk_view(bytes);
  if (!view.readable())
    throw IoError(worded(Msg::backup_unreadable, {{"backup", f.backup}, {"reason", view.parse_error}}));
  return bytes;
}

}  // namespace zw
