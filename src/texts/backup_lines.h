#pragma once
// How a backup set reads as one line of a listing: the command line's
// --list-backups and the window's list of sets show the same columns.
#include <string>
#include <vector>

#include "common/operation.h"
#include "common/backup_set.h"
#include "texts/language.h"
#include "texts/texts.h"

namespace zw {

// The action's entry in the text table, and its name in the language, as the
// listing and the window show it.
Msg action_msg(Operation action);
std::string action_name(Operation action, Language language);
// The servers a set switched to as people read them: the ID server, "public",
// or "?" for a set that didn't record them. What comes from a set's manifest
// is escaped here (shown()), as in switched_to().
std::string servers_shown(const BackupSet& set, Language language);
// "{n} files" in the language.
std::string file_count(size_t n, Language language);
// No line of the listing is wider.
inline constexpr size_t LISTING_COLUMNS = 79;
// The numbered line of each of these complete sets (newest first), as the
// listing shows it: time, action, the servers it switched to, the number of
// files, within LISTING_COLUMNS; a set found only in the user's backup folder
// by a run with administrator rights ends "(not vouched for)".
std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language);

// What a set's run switched to, as the restore's lines and questions name it:
// the action, with the ID server for own servers when the set recorded it.
std::string switched_to(const BackupSet& set, Language language);

}  // namespace zw
