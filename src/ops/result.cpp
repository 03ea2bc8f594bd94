/*
 * Joins the failed files' paths in list order, "a, c" when only b succeeded.
 */
#include "ops/result.h"

namespace zw {

Note partial_warning_note(const std::vector<FileResult>& files) {
  std::string paths;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Failed) paths += (paths.empty() ? "" : ", ") + f.path;
  return {Msg::partial_warning, paths, "", {}};
}

}  // namespace zw
