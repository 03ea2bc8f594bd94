#pragma once
// What RustDesk itself reads from a RustDesk2.toml text.
//
// RustDesk loads the file with a strict TOML parser: a file that doesn't
// parse counts as an empty configuration (public servers), and so does an
// `options` value that isn't a table of strings (one non-string value, or a
// sub-table such as [options.extra], empties the whole table). Quoted table
// names, dotted keys and inline tables are all the same `options` table.
// The mode shown and the check before every write go through this view, so
// neither can disagree with RustDesk.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zw {

struct RustDeskView {
  // Empty when the text parses; otherwise the parser's description of the
  // first fault, with its line.
  std::string parse_error;
  // Empty when RustDesk takes the options table (or there is none);
  // otherwise why it throws the whole table away.
  std::string options_problem;
  // The top-level string values and the options RustDesk takes, by key.
  std::map<std::string, std::string> top;
  std::map<std::string, std::string> options;

  bool readable() const { return parse_error.empty(); }
};

// `bytes` as they are on disk, a leading byte-order mark allowed.
RustDeskView rustdesk_view(std::string_view bytes);

// The value RustDesk reads for an option, or nothing when it is not set.
std::optional<std::string> option_value(const RustDeskView& view, const std::string& key);

}  // namespace zw
