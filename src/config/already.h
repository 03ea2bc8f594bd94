#pragma once
// Whether RustDesk already uses the servers asked for: the one question
// behind a switch's "nothing to change" and the check's "passed", so the two
// can't disagree.
//
// It is asked of what RustDesk reads (rustdesk_view.h, with the client's
// built-in settings), never of the file's text. RustDesk saves its file back
// in its own form soon after it starts: other quotes, all its top-level
// scalars, the options in another order, the top-level server lines gone and
// its cache of the server that answered in rendezvous_server. None of that
// changes which servers it uses, and rewriting for it would stop RustDesk
// (and every session through it) on every run.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/profile.h"
#include "config/built_in.h"
#include "config/rustdesk_view.h"

namespace zw {

struct ServerRequest {
  bool own = false;  // own servers; otherwise RustDesk's public ones
  // For own servers: the value each of RustDesk's four server options
  // (BUILT_IN_SERVER_KEYS) must have, "" for none; an option not named may
  // have any.
  std::map<std::string, std::string> options;
  // Options a client's built-in override holds, which a switch can't change
  // and leaves to it: they count for nothing.
  std::set<std::string> left_to_client;
};

// What a switch asks for: every option as it would write it (an entry left
// blank asks for none), the ones the client overrides left to it.
ServerRequest custom_request(const Profile& profile, const BuiltInSettings& built_in);
ServerRequest public_request(const BuiltInSettings& built_in);
// What the check asks for: own servers with this ID server HOST[:PORT], or
// with any when it is "".
ServerRequest id_server_request(const std::string& id_server);

bool already_uses(const RustDeskView& view, const BuiltInSettings& built_in,
                  const ServerRequest& request);

// Whether two values of one server option name the same server as RustDesk
// takes them: host names ignoring case, the ID server's 21116 and the
// relay's 21117 the same as no port, an API URL's scheme and host ignoring
// case, its scheme's own port and a final "/" the same as none. Two blank
// values are the same; a key is compared as it is.
bool same_server_value(std::string_view key, std::string_view a, std::string_view b);
// The same for two ID server entries, of which neither may be blank.
bool same_id_server(std::string_view a, std::string_view b);

}  // namespace zw
