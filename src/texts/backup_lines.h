#pragma once
// How a backup set reads as one line of a listing: the command line's
// --list-backups and the window's list of sets show the same columns.
#include <optional>
#include <string>
#include <vector>

#include "common/operation.h"
#include "common/backup_set.h"
#include "texts/language.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {

// The action's entry in the text table, and its name in the language, as the
// listing and the window show it.
Msg action_msg(Operation action);
std::string action_name(Operation action, Language language);
// Servers as a mode: "public servers", "own servers id.example.com" for an
// ID server, "?" for nothing (it can't be told). The server is a value
// (Values::shown escapes it).
std::string servers_used(const std::optional<std::string>& id_server, Language language,
                         Values values = Values::shown);
// "{n} files" in the language.
std::string file_count(size_t n, Language language);
// No line of the listing is wider.
inline constexpr size_t LISTING_COLUMNS = 79;
// The column headers over backup_set_lines(), lined up with them.
std::string backup_set_header(const std::vector<BackupSet>& sets, Language language);
// The numbered line of each of these complete sets (newest first), as the
// listing shows it: time, what the set's run switched to, what a restore
// brings back, the number of files, within LISTING_COLUMNS (a server name
// cut with "…"); a set found only in the user's backup folder by a run with
// administrator rights restores "(not vouched for)".
std::vector<std::string> backup_set_lines(const std::vector<BackupSet>& sets, Language language);

// What a set's run switched to, as the restore's lines and questions name
// it: "the switch to own servers id.example.com", "an undo".
std::string switched_to(const BackupSet& set, Language language);

// The closing line of an undo: "RustDesk now uses: public servers".
std::string now_uses_line(const std::optional<std::string>& id_server, Language language, Values values);

}  // namespace zw
