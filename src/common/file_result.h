#pragma once
// What became of one configuration file in a run: the fact every front end
// words (a line, a JSON member, a history entry).
#include <string>

#include "common/errors.h"

namespace zw {

// What became of one file.
// Removed: only an undo removes a file (one its switch had created).
enum class FileOutcome { Changed, Created, Unchanged, Failed, Removed };
struct FileResult {
  std::string path;
  FileOutcome outcome = FileOutcome::Changed;
  std::string backup;  // where a changed file's old bytes went
  Wording reason;       // why a failed one failed
  std::string written;  // fingerprint() of the bytes written (or, dry, to be written)
  std::string diff;     // dry run: the change as a unified diff, the key masked
  std::string backup_sha256;  // SHA-256 of the bytes backed up
  bool line_ends_only = false;     // dry run: only the line ends would change
};
// The result's outcome as a word for machines: "changed", "created",
// "unchanged", "failed", "removed".
const char* outcome_word(FileOutcome outcome);

}  // namespace zw
