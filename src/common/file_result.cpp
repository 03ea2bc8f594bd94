#include "common/file_result.h"

namespace zw {

const char* outcome_word(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Changed: return "changed";
    case FileOutcome::Created: return "created";
    case FileOutcome::Unchanged: return "unchanged";
    case FileOutcome::Failed: return "failed";
    case FileOutcome::Removed: return "removed";
  }
  return "failed";
}

}  // namespace zw
