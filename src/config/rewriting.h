#pragma once
// The two transforms: own-server form and public-server form. Pure text.
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "env/settings.h"

namespace zw {

// The own-server form can't be written without breaking the file: its
// `options` are set in a form other than an `[options]` table (dotted keys, an
// inline table, a quoted or array header), or a server key is already taken
// by a table or dotted key. It is a per-file failure: the file stays as it is.
class UneditableOptionsError : public IoError {
 public:
  explicit UneditableOptionsError(const std::string& message) : IoError(message) {}
};

std::string toml_quote(std::string_view value);
// default_port: 21116 for the rendezvous value, 21117 for the relay value.
std::string option_host(std::string_view value, std::string_view default_port);
std::vector<std::string> strip_server_settings(std::string_view text);
std::vector<std::string> remove_extra_blank_lines(const std::vector<std::string>& lines);
std::vector<std::string> ensure_options(const std::vector<std::string>& lines);
// Throws Error(missing_server) for an empty rendezvous; throws
// UneditableOptionsError when the text defines `options` in a form other than
// a table header.
std::string insert_custom_server_settings(std::string_view text, const Profile& profile);
std::string public_server_config(std::string_view text);

}  // namespace zw
