#pragma once
// RustDesk's server configuration string: what its "Export server config"
// copies, its "Import server config" reads and `rustdesk.exe --config` takes.
// Pure text work, no machine.
#include <string>
#include <string_view>

#include "common/profile.h"

namespace zw {

// The string for these entries in the one form every RustDesk accepts: the
// JSON object {"host","relay","api","key"} (entries trimmed), base64url
// without padding, characters reversed.
std::string encode_server_string(const Profile& profile);

// The entries in any form RustDesk writes or reads: reversed base64url or
// reversed standard base64, with or without padding (RustDesk's export puts
// the "=" at the front), plain JSON, or "host=...,key=...,relay=...,api=..."
// (names in any case; anything before "host=" is ignored). Surrounding white
// space is ignored. Throws Error, worded in both languages, for a string that
// decodes to no host or to nothing sensible.
Profile decode_server_string(std::string_view text);

}  // namespace zw
