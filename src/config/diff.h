#pragma once
// The preview of a change: a unified diff of two configuration texts, with
// the server key's value masked.
#include <string>
#include <string_view>

namespace zw {

// The line with the value of a `key` entry (or of an inline options table,
// which may hold one) replaced by ***; any other line as it is.
std::string mask_secret_line(std::string_view line);

// A unified diff (3 lines of context) from `old_text` to `new_text`, both
// split at line ends; empty when their lines are equal. Headed by
// "--- old_label" and "+++ new_label"; every line ends in LF.
std::string unified_diff(std::string_view old_text, std::string_view new_text,
                         const std::string& old_label, const std::string& new_label);

}  // namespace zw
