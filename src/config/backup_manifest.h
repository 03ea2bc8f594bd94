#pragma once
// The manifest of a backup set (zielweiche-set.{stamp}.json beside its
// backups): it names the action, the time and each backup's original file.
// The folder is the user's, so what is read back is checked before use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/operation.h"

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

// Sets are counted from 1; a manifest numbered beyond this was not counted
// here and is left out, so the count can never run over.
inline constexpr long long MAX_SEQUENCE = 1LL << 53;

inline constexpr std::string_view MANIFEST_PREFIX = "zielweiche-set.";
inline constexpr std::string_view MANIFEST_SUFFIX = ".json";
bool is_manifest_name(std::string_view name);

// The set a manifest's text describes, or nothing when it makes no sense.
std::optional<BackupSet> parse_manifest(const std::string& name, const std::string& text);
std::string manifest_text(const BackupSet& set);

}  // namespace zw
