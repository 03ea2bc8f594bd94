/*
 * Builds the backup listing as one string. Complete sets come first, each heading followed by its
 * file paths; sets holding only first backups are left out of the numbering and gathered in a
 * block at the end.
 */
#include "app/backup_listing.h"

#include <algorithm>
#include <vector>

#include "common/path.h"
#include "common/text.h"
#include "ops/backups.h"
#include "texts/backup_lines.h"
#include "texts/texts.h"

namespace zw {

std::string backup_sets_text(Machine& m, Language language) {
  const auto sets = backup_sets(m);
  std::vector<BackupSet> complete;
  for (const auto& s : sets)
    if (!s.first_backups_only) complete.push_back(s);
  // Both vectors must keep the same order, as headings[i] is paired with complete[i] below. A
  // first heading that starts with "  1  " gives an indent of 3 + 2 = 5.
  const std::vector<std::string> headings = backup_set_lines(complete, language);
  // The paths stand under the time, past the numbers.
  const std::string indent(
      headings.empty() ? 0 : headings.front().find(' ', headings.front().find_first_not_of(' ')) + 2, ' ');
  std::vector<std::string> lines;
  if (!complete.empty()) lines.push_back(backup_set_header(complete, language));
  for (size_t i = 0; i < complete.size(); ++i) {
    lines.push_back(headings[i]);
    for (const auto& f : complete[i].files) lines.push_back(indent + shown(f.path));
  }
  // Tested before the first backups are added, so with no complete set this message still stands
  // above them.
  if (lines.empty()) lines.push_back(tr(Msg::no_backup_sets, language));
  std::vector<std::string> firsts;
  for (const auto& s : sets) {
    if (!s.first_backups_only) continue;
    for (const auto& f : s.files)
      firsts.push_back("  " + shown(s.time) + "  " + shown(f.path) + " (" +
                       shown(path_join(backup_folder(m), f.backup)) + ")");
  }
  if (!firsts.empty()) {
    std::reverse(firsts.begin(), firsts.end());  // the oldest first, as they were made
    lines.push_back(tr(Msg::first_backups, language) + ":");
    lines.insert(lines.end(), firsts.begin(), firsts.end());
  }
  return join_lines(lines);
}

}  // namespace zw
