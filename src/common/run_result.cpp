#include "common/run_result.h"

namespace zw {

bool writes(FileOutcome outcome) {
  return outcome == FileOutcome::Changed || outcome == FileOutcome::Created ||
         outcome == FileOutcome::Removed;
}

bool writes_any(const std::vector<FileResult>& files) {
  for (const auto& f : files)
    if (writes(f.outcome)) return true;
  return false;
}

}  // namespace zw
