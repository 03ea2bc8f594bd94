#pragma once
// What RustDesk uses now: the status report, and the copy of the
// configuration that counts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/profile.h"
#include "config/built_in.h"
#include "config/reading.h"
#include "platform/machine.h"
#include "runtime/service_state.h"
#include "common/status_facts.h"

namespace zw {

// The copy RustDesk takes its servers from: the service's when RustDesk's
// service is installed (RustDesk's window then takes its settings from it),
// or when the service's state can't be told and that copy exists; otherwise
// the user's. Null only when `files` holds neither.
const ConfigFileState* copy_that_counts(const std::vector<ConfigFileState>& files,
                                        const ServiceState& service);

// A custom-built client's built-in settings: the first custom.txt beside its
// programs that holds any (runtime/built_in_files.h); nothing without one.
std::optional<BuiltInSettings> read_built_in_settings(Machine& m);

// The servers a copy names, as RustDesk reads them (each trimmed; "" where the
// copy names none, doesn't exist or can't be read). With a client's built-in
// settings, as RustDesk merges them with the copy: its overrides always, its
// defaults where a copy that could be read doesn't set the option.
struct ServersInEffect {
  std::string rendezvous, relay, api;
  bool key_set = false;
  bool built_in = false;  // some of them come from the built-in settings
};
ServersInEffect servers_in(const ConfigFileState* copy, const BuiltInSettings& built_in = {});

// Every file's mode as RustDesk sees it on a client with these built-in
// settings (a default fills a missing entry, an override beats the file).
void apply_built_in(std::vector<ConfigFileState>& files, const BuiltInSettings& built_in);

// Whether these entries are the servers RustDesk uses now: what RustDesk reads
// from the copy that counts, with the client's built-in settings, is what a
// switch to them would write.
bool entries_active(const std::vector<ConfigFileState>& files, const ServiceState& service,
                    const Profile& profile, const BuiltInSettings& built_in = {});

// Neither RustDesk's service (of the client's name) nor its program at the
// places it is installed to: files alone are no RustDesk, they may be what a
// removed one left or what a switch wrote ahead of its installation. A
// service whose state can't be told may be there.
bool rustdesk_absent(Machine& m);

// The status report and the effective mode, from one reading of the files
// and one question to the service.
struct StatusReport {
  Mode mode = Mode::Public;
  StatusFacts shown;  // what the report says (texts/status_text.h words it)
  // The ID server RustDesk uses ("" for the public ones), from the copy that
  // counts.
  std::string server_in_effect;
  // What the text says, for results that scripts read.
  bool admin = false;
  std::vector<ConfigFileState> files;  // every candidate
  ServiceState service;
  std::optional<std::string> rustdesk_exe;
  std::string settings_file;
  // A custom-built client's built-in settings, where it has a custom.txt.
  std::optional<BuiltInSettings> built_in;
  // When a run was ended with RustDesk stopped: that run's time.
  std::optional<std::string> interrupted_run;
};
StatusReport status_report(Machine& m);

}  // namespace zw
