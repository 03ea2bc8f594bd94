#include "ops/status.h"

#include "common/text.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "env/locations.h"
#include "env/settings.h"
#include "runtime/built_in_files.h"
#include "runtime/interrupted.h"

namespace zw {
namespace {

// The first match in list order, or null. The pointer goes into `files`, so it holds only while
// that vector lives and isn't resized.
const ConfigFileState* with_role(const std::vector<ConfigFileState>& files, FileRole role) {
  for (const auto& f : files)
    if (f.role == role) return &f;
  return nullptr;
}

}  // namespace

const ConfigFileState* copy_that_counts(const std::vector<ConfigFileState>& files,
                                        const ServiceState& service) {
  const ConfigFileState* service_copy = with_role(files, FileRole::Service);
  const ConfigFileState* user_copy = with_role(files, FileRole::User);
  switch (service.kind) {
    // The service's entry wins here even when its file doesn't exist; callers check `exists`
    // themselves. With an unknown state the file has to exist.
    case ServiceState::Kind::Known: return service_copy ? service_copy : user_copy;
    case ServiceState::Kind::Unknown:
      return service_copy && service_copy->exists ? service_copy : user_copy;
    case ServiceState::Kind::Missing: break;
  }
  return user_copy ? user_copy : service_copy;
}

ServersInEffect servers_in(const ConfigFileState* copy, const BuiltInSettings& built_in) {
  ServersInEffect s;
  const bool read = copy && copy->exists && !copy->failure;
  if (!read && !built_in.overrides_any() && !built_in.has_default_servers()) return s;
  // A copy this program can't read may still set what a default would fill.
  BuiltInSettings merged = built_in;
  // Overrides stay, as they beat the file whatever it says.
  if (copy && copy->exists && copy->failure) merged.defaults.clear();
  const RustDeskView none;
  const auto option = [&](const char* key) {
    // An unread copy is replaced by an empty view, so only built-in settings can supply a value.
    const EffectiveOption e = effective_option(read ? copy->view : none, merged, key);
    if (!e.value.empty() && (e.source == OptionSource::Override || e.source == OptionSource::Default))
      s.built_in = true;
    return e.value;
  };
  s.rendezvous = option(keys::OPTION_RENDEZVOUS);
  s.relay = option(keys::OPTION_RELAY);
  s.api = option(keys::OPTION_API);
  // Only the presence of a key is kept, not its text. A built-in key still sets `built_in`, as it
  // goes through the same lambda.
  s.key_set = !option(keys::OPTION_KEY).empty();
  return s;
}

std::optional<BuiltInSettings> read_built_in_settings(Machine& m) {
  for (const FoundFile& file : built_in_settings_files(m)) {
    auto settings = decode_built_in_settings(file.bytes);
    if (!settings) continue;
    settings->source = file.path;
    return settings;
  }
  return std::nullopt;
}

void apply_built_in(std::vector<ConfigFileState>& files, const BuiltInSettings& built_in) {
  // Missing and unreadable files keep the mode the scan gave them.
  for (auto& f : files)
    if (f.exists && !f.failure) f.mode = detect_mode(merged_view(f.view, built_in));
}

bool entries_active(const std::vector<ConfigFileState>& files, const ServiceState& service,
                    const Profile& profile, const BuiltInSettings& built_in) {
  // Without this, a profile with no ID server could match a copy that names no servers.
  if (!has_rendezvous(profile)) return false;
  const ConfigFileState* counts = copy_that_counts(files, service);
  if (!counts || !counts->exists || counts->failure) return false;
  // What matters is what RustDesk reads from it (with the client's built-in
  // settings), not how the file is laid out.
  const RustDeskView view = merged_view(counts->view, built_in);
  const Entries wanted = custom_option_entries(profile);
  for (const char* key :
       {keys::OPTION_RENDEZVOUS, keys::OPTION_RELAY, keys::OPTION_API, keys::OPTION_KEY}) {
    std::optional<std::string> want;
    for (const auto& [k, v] : wanted)
      if (k == key) want = v;
    const auto got = option_value(view, key);
    // Missing and blank count as the same: with no relay wanted, a copy whose relay is absent or
    // only spaces matches, one with relay r doesn't. A single differing option is enough for
    // false.
    if (want.value_or("") != (got ? trim(*got) : std::string())) return false;
  }
  return true;
}

bool rustdesk_absent(Machine& m) {
  return !read_service_state(m).installed() && !find_rustdesk_exe(m);
}

StatusReport status_report(Machine& m) {
  StatusReport report;
  report.files = scan_config_files(m);
  report.built_in = read_built_in_settings(m);
  const BuiltInSettings built_in = report.built_in.value_or(BuiltInSettings{});
  apply_built_in(report.files, built_in);
  report.mode = effective_mode(report.files);
  report.rustdesk_exe = find_rustdesk_exe(m);
  report.service = read_service_state(m);
  report.admin = is_admin(m);
  report.settings_file = settings_file(m.env);
  const ServersInEffect servers =
      servers_in(copy_that_counts(report.files, report.service), built_in);
  report.server_in_effect = servers.rendezvous;

  StatusFacts& shown = report.shown;
  shown.mode = report.mode;
  shown.admin = report.admin;
  shown.user_config = rustdesk_config_file(m.env);
  shown.service_config = rustdesk_service_config_file(m.env);
  shown.settings_file = report.settings_file;
  shown.rustdesk_exe = report.rustdesk_exe;
  shown.service = report.service.kind == ServiceState::Kind::Missing  ? StatusFacts::Service::missing
                  : report.service.kind == ServiceState::Kind::Known ? StatusFacts::Service::known
                                                                      : StatusFacts::Service::unknown;
  shown.service_state = report.service.state;
  shown.in_use = {servers.rendezvous, servers.relay, servers.api};
  if (servers.built_in) shown.in_use_source = built_in.source;
  if (built_in.has_default_servers()) {
    const auto value = [&](const char* key) {
      const auto it = built_in.defaults.find(key);
      return it == built_in.defaults.end() ? std::string() : trim(it->second);
    };
    shown.built_in_defaults = ServerNames{value(keys::OPTION_RENDEZVOUS), value(keys::OPTION_RELAY), value(keys::OPTION_API)};
    shown.built_in_source = built_in.source;
  }
  for (const auto& f : report.files) {
    if (!f.exists) continue;
    StatusFile line{f.path, f.mode, {}, "", ""};
    if (f.failure) {
      line.unreadable = f.failure_in ? f.failure_in : Wording([text = *f.failure](Language) { return text; });
    } else if (!f.view.readable()) {
      line.cannot_read = f.view.parse_error;
    } else {
      line.options_ignored = f.view.options_problem;
    }
    shown.files.push_back(std::move(line));
  }
  shown.rustdesk_absent = !report.service.installed() && !report.rustdesk_exe;
  shown.no_rustdesk = shown.rustdesk_absent && shown.files.empty();
  if (const auto record = pending_stopped_record(m)) report.interrupted_run = shown.interrupted_run = record->time;
  return report;
}

}  // namespace zw
