#pragma once
// A run's result in words: the lines the command line prints and the
// window logs, its error and the warning that names what to check.
#include <string>
#include <vector>

#include "common/run_result.h"
#include "texts/language.h"
#include "texts/note.h"

namespace zw {

// The notes, a preview's file lines and closing lines, then the warnings.
// `values`: how the values named take their place in the lines (note.h).
std::vector<std::string> run_lines(const OperationResult& result, Language language, Values values = Values::shown);
std::string run_text(const OperationResult& result, Language language);
// Why a Failed run ended ("" for one that didn't fail).
std::string run_error(const OperationResult& result, Language language, Values values = Values::shown);
// For a Partial outcome: what to check, one line each.
std::string run_partial_warning(const OperationResult& result, Language language);

}  // namespace zw
