#pragma once
// Whether an ID server has this computer's ID online: RustDesk's own online
// query (the green dots of its address book), on TCP one port below the ID
// server's. It proves that RustDesk read its settings, reached the server
// and registered there within the last 30 s.
#include <string>
#include <string_view>

#include "check/entries.h"
#include "common/online_facts.h"
#include "platform/machine.h"

namespace zw {

// Asks `id_server` (the ID server as RustDesk is given it, host and ID port)
// once whether `id` is online; the whole attempt ends within CHECK_SECONDS.
// Never throws: what goes wrong is an unknown answer and why. A server on
// this computer's loopback is not asked: there its query port takes text
// commands instead.
OnlineAnswer ask_online(Machine& m, const Endpoint& id_server, std::string_view id);

}  // namespace zw
