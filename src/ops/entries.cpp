/*
 * Gives the front ends one place for the server entries: loading, saving, exporting, importing and
 * checking them, mostly by handing on to other modules.
 */
#include "ops/entries.h"

#include "config/prefill.h"
#include "config/server_string.h"
#include "ops/flow.h"

namespace zw {

Settings saved_settings(Machine& m) { return load_settings(m); }

void write_settings(Machine& m, const Settings& settings) { save_settings(m, settings); }

// The client name comes from the machine's environment, not from `kept`, which supplies only
// put_back_unless_online.
Settings settings_to_save(Machine& m, const Settings& kept, Language language, const Profile& profile) {
  return Settings{language, profile, m.env.app_name(), kept.put_back_unless_online};
}

Profile starting_entries(Machine& m, const Settings& settings) {
  return profile_from_current_or_settings(m, settings);
}

std::string export_server_string(const Profile& profile) { return encode_server_string(profile); }

Profile import_server_string(std::string_view text) { return decode_server_string(text); }

CheckReport check_entries(Machine& m, const Profile& profile) {
  CheckReport report = check_servers(m, profile);
  // Uses the trimmed ID server, so blanks around the entry don't matter.
  report.this_computer = ask_this_computer(m, profile.trimmed().rendezvous);
  return report;
}

}  // namespace zw
