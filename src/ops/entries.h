#pragma once
// The server entries as the front ends handle them: the saved settings, the
// entries the window starts with, RustDesk's server configuration string,
// and the check of the servers they name.
#include <string>
#include <string_view>

#include "check/server_check.h"
#include "common/profile.h"
#include "common/server_check_facts.h"
#include "env/settings.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

// Always complete and valid: a file that can't be read or parsed is ignored.
Settings saved_settings(Machine& m);
// Errors travel up.
void write_settings(Machine& m, const Settings& settings);
// What keeping these entries in this language saves: the client with them is
// the one `m` means now, so a later start means the same client; the
// window's preferences stay as in `kept`.
Settings settings_to_save(Machine& m, const Settings& kept, Language language, const Profile& profile);

// The saved entries, and where those are empty, what the user's RustDesk
// configuration already names (never RustDesk's public servers).
Profile starting_entries(Machine& m, const Settings& settings);

// The string RustDesk's "Import server config" and `rustdesk.exe --config`
// take for these entries.
std::string export_server_string(const Profile& profile);
// The entries of such a string in any form RustDesk writes or reads. Throws
// Error, worded, for one that holds no ID server or nothing sensible.
Profile import_server_string(std::string_view text);

// Checks the servers of the entries that are not blank, all at once, each
// within ENTRY_CHECK_SECONDS, then asks the ID server whether this
// computer's RustDesk is online there (where one is installed). A blank ID
// server is the caller's to refuse (refuse_entries).
CheckReport check_entries(Machine& m, const Profile& profile);
inline constexpr double ENTRY_CHECK_SECONDS = CHECK_SECONDS;

}  // namespace zw
