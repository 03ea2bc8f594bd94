#pragma once
// The line grammar of RustDesk2.toml, mode detection and the status report.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace zw {

extern const std::vector<std::string> SERVER_TOP_KEYS;
extern const std::vector<std::string> SERVER_OPTION_KEYS;
extern const std::vector<std::string> PUBLIC_SERVER_MARKERS;

// The name of a table header line (trimmed, lower-cased), or nothing.
std::optional<std::string> table_header_name(std::string_view line);
// The key of a key line for removal, or nothing.
std::optional<std::string> key_name(std::string_view line);
// The key and raw value of a key line for reading, or nothing.
std::optional<std::pair<std::string, std::string>> key_line_for_reading(std::string_view line);

std::string parse_toml_value(std::string_view raw);

struct ServerValues {
  std::map<std::string, std::string> top;      // keyed by SERVER_TOP_KEYS found
  std::map<std::string, std::string> options;  // keyed by SERVER_OPTION_KEYS found
};
ServerValues extract_server_values(std::string_view text);

bool is_public_server_value(std::string_view value);
std::string detect_mode_code(std::string_view text);  // "public" | "custom"
std::string detect_effective_mode_code(Machine& m);   // "public" | "custom" | "partial"
std::string mode_label(std::string_view mode_code, std::string_view language);
std::string read_user_config(Machine& m);
std::string status_text(Machine& m, std::string_view language);

}  // namespace zw
