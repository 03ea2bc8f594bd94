#pragma once
// The text of --list-backups.
#include <string>

#include "ops/backups.h"
#include "texts/language.h"

namespace zw {

// The column headers, then one line per complete set, numbered from 1 (the
// newest): time, what its run switched to, what a restore brings back, the
// number of files, within LISTING_COLUMNS; its files indented below. Then
// the first backups kept from older sets.
std::string backup_sets_text(Machine& m, Language language);

}  // namespace zw
