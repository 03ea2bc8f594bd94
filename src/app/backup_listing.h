#pragma once
// The text of --list-backups.
#include <string>

#include "ops/backups.h"
#include "texts/language.h"

namespace zw {

// One line per complete set, numbered from 1 (the newest): time, action, the
// servers it switched to, the number of files, within LISTING_COLUMNS; its
// files indented below. Then the first backups kept from older sets.
std::string backup_sets_text(Machine& m, Language language);

}  // namespace zw
