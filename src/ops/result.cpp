/*
 * Turns the outcome of an operation into lines for people and answers whether files were touched.
 * Notes come before warnings in the text.
 */
#include "ops/result.h"

#include "common/text.h"
#include "texts/texts.h"

namespace zw {

std::vector<std::string> OperationResult::lines() const {
  std::vector<std::string> all = notes;
  all.insert(all.end(), warnings.begin(), warnings.end());
  return all;
}

std::string OperationResult::text() const { return join_lines(lines()); }

// Any other outcome, Failed included, counts as nothing written.
bool writes(FileOutcome outcome) {
  return outcome == FileOutcome::Changed || outcome == FileOutcome::Created ||
         outcome == FileOutcome::Removed;
}

bool writes_any(const std::vector<FileResult>& files) {
  for (const auto& f : files)
    if (writes(f.outcome)) return true;
  return false;
}

std::string partial_warning_line(const std::vector<FileResult>& files, Language language) {
  // Failed paths are joined as "a, b"; with none failed, the line ends after the colon.
  std::string paths;
  for (const auto& f : files)
    if (f.outcome == FileOutcome::Failed) paths += (paths.empty() ? "" : ", ") + f.path;
  return tr(Msg::partial_warning, language) + ": " + paths;
}

}  // namespace zw
