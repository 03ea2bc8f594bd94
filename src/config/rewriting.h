#pragma once
// The two transforms: own-server form and public-server form. Pure text.
//
// Both work on lines with the reading grammar (reading.h), but a line only
// counts as a header or key line where a TOML statement begins: lines inside a
// multi-line string or array are data, and a server key goes together with
// every line its value spans. Quoted forms of a server key ("key" = ...) are
// the same key. So a valid TOML file stays valid TOML (or, for the own-server
// form, is refused).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/profile.h"

namespace zw {

// The own-server form can't be written without breaking the file: there is no
// `[options]` header and `options` is set another way (dotted keys, an inline
// table, a quoted or array header) or the text ends inside an unclosed
// string; or a key to be written is already taken by a table or dotted key.
// It is a per-file failure: the file stays as it is.
class UneditableOptionsError : public IoError {
 public:
  explicit UneditableOptionsError(Wording wording) : IoError(std::move(wording)) {}
};

std::string toml_quote(std::string_view value);

// The keys and values the own-server form writes, in the order written: at
// the top level, and in the options table.
using Entries = std::vector<std::pair<std::string, std::string>>;
Entries custom_top_entries(const Profile& profile);
Entries custom_option_entries(const Profile& profile);
// default_port: 21116 for the rendezvous value, 21117 for the relay value.
// The port goes only when it is that default; "://" or several colons keep
// the whole value.
std::string option_host(std::string_view value, std::string_view default_port);
// Throws Error(missing_server) for an empty rendezvous; throws
// UneditableOptionsError (see above) when the new lines can't be added
// without breaking the file.
std::string insert_custom_server_settings(std::string_view text, const Profile& profile);
std::string public_server_config(std::string_view text);
// Both transforms in general: every server setting goes, then `top` and
// `options` are written. Throws UneditableOptionsError like the own-server
// form.
std::string insert_server_entries(std::string_view text, const Entries& top,
                                  const Entries& options);
// The public form for a client with built-in default servers: the entries of
// `empty_options` stay, with empty values, since an entry in the file beats
// the client's default. Without any it is the plain public form.
std::string public_server_config(std::string_view text, const Entries& empty_options);

}  // namespace zw
