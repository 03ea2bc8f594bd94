#pragma once
// The manifest of a backup set (zielweiche-set.{stamp}.json beside its
// backups): it names the action, the time and each backup's original file.
// The folder is the user's, so what is read back is checked before use.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/backup_set.h"
#include "common/operation.h"

namespace zw {


// A short fingerprint of a file's bytes, to tell later whether somebody
// changed the file since (not a security measure).
std::string fingerprint(std::string_view bytes);

// Sets are counted from 1; a manifest numbered beyond this was not counted
// here and is left out, so the count can never run over.
inline constexpr long long MAX_SEQUENCE = 1LL << 53;

// More entries than there are candidate configuration files (a set has one
// per file at most): a manifest with more, or with two for one file, is
// left out.
inline constexpr size_t MAX_SET_FILES = 16;

inline constexpr std::string_view MANIFEST_PREFIX = "zielweiche-set.";
inline constexpr std::string_view MANIFEST_SUFFIX = ".json";
bool is_manifest_name(std::string_view name);

// The set a manifest's text describes, or nothing when it makes no sense.
std::optional<BackupSet> parse_manifest(const std::string& name, const std::string& text);
std::string manifest_text(const BackupSet& set);

// The program's own record of the sets made from one backup folder by runs
// with administrator rights (backup_sets.h keeps it where only they can
// write): each set as its manifest says it, with its manifest's name, and
// the SHA-256 of every backup. Nothing when the text makes no sense or is
// the record of another folder; a set in it that makes no sense, or names a
// backup without its hash, is left out.
std::optional<std::vector<BackupSet>> parse_set_record(const std::string& folder, const std::string& text);
std::string set_record_text(const std::string& folder, const std::vector<BackupSet>& sets);

}  // namespace zw
