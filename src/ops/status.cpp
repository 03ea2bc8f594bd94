#include "ops/status.h"

#include "common/text.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "env/locations.h"
#include "env/settings.h"
#include "runtime/built_in_files.h"
#include "runtime/interrupted.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {
namespace {

// A file's line in the report: its mode, and why RustDesk doesn't take what
// the file says where that is so.
std::string file_line(const ConfigFileState& f, Language language) {
  std::string line = "- " + f.path + ": ";
  if (f.failure) return line + tr(Msg::not_readable, language) + " (" + (f.failure_in ? f.failure_in(language) : *f.failure) + ")";
  line += mode_label(f.mode, language);
  if (!f.view.readable())
    line += " (" + tr(Msg::rustdesk_cannot_read, language) + ": " + f.view.parse_error + ")";
  else if (!f.view.options_problem.empty())
    line += " (" + tr(Msg::options_ignored, language) + ": " + f.view.options_problem + ")";
  return line;
}

// The service's state as a word for people.
std::string service_text(const ServiceState& service, Language language) {
  switch (service.kind) {
    case ServiceState::Kind::Missing: return tr(Msg::service_missing, language);
    case ServiceState::Kind::Unknown: return tr(Msg::state_unknown, language);
    case ServiceState::Kind::Known: break;
  }
  if (service.state == "RUNNING") return tr(Msg::state_running, language);
  if (service.state == "STOPPED") return tr(Msg::state_stopped, language);
  return service.state;
}

// "ID h, relay r, API a", or "" for the public servers.
std::string servers_text(const ServersInEffect& s, Language language) {
  if (s.rendezvous.empty()) return "";
  std::string text = "ID " + s.rendezvous;
  if (!s.relay.empty()) text += ", " + tr(Msg::relay_word, language) + " " + s.relay;
  if (!s.api.empty()) text += ", API " + s.api;
  return text;
}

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
  if (copy && copy->exists && copy->failure) merged.defaults.clear();
  const RustDeskView none;
  const auto option = [&](const char* key) {
    const EffectiveOption e = effective_option(read ? copy->view : none, merged, key);
    if (!e.value.empty() && (e.source == OptionSource::Override || e.source == OptionSource::Default))
      s.built_in = true;
    return e.value;
  };
  s.rendezvous = option(keys::OPTION_RENDEZVOUS);
  s.relay = option(keys::OPTION_RELAY);
  s.api = option(keys::OPTION_API);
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
  for (auto& f : files)
    if (f.exists && !f.failure) f.mode = detect_mode(merged_view(f.view, built_in));
}

bool entries_active(const std::vector<ConfigFileState>& files, const ServiceState& service,
                    const Profile& profile, const BuiltInSettings& built_in) {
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
    if (want.value_or("") != (got ? trim(*got) : std::string())) return false;
  }
  return true;
}

StatusReport status_report(Machine& m, Language language) {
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
  std::string in_use = servers_text(servers, language);
  if (servers.built_in && !in_use.empty())
    in_use += " (" + tr(Msg::built_in_source, language) + ": " + built_in.source + ")";
  std::vector<std::string> lines = {
      tr(Msg::path_mode, language) + ": " + mode_label(report.mode, language),
      tr(Msg::admin_rights, language) + ": " +
          tr(report.admin ? Msg::admin_yes : Msg::admin_no, language),
      tr(Msg::user_config, language) + ": " + rustdesk_config_file(m.env),
      tr(Msg::service_config, language) + ": " + rustdesk_service_config_file(m.env),
      tr(Msg::rustdesk_exe, language) + ": " +
          (report.rustdesk_exe ? *report.rustdesk_exe : tr(Msg::not_found, language)),
      "Settings: " + report.settings_file,
      tr(Msg::service_label, language) + ": " + service_text(report.service, language),
      tr(Msg::servers_in_use, language) + ": " +
          (in_use.empty() ? tr(Msg::public_mode, language) : in_use),
  };
  if (built_in.has_default_servers()) {
    ServersInEffect defaults;
    const auto value = [&](const char* key) {
      const auto it = built_in.defaults.find(key);
      return it == built_in.defaults.end() ? std::string() : trim(it->second);
    };
    defaults.rendezvous = value(keys::OPTION_RENDEZVOUS);
    defaults.relay = value(keys::OPTION_RELAY);
    defaults.api = value(keys::OPTION_API);
    const std::string named = servers_text(defaults, language);
    lines.push_back(tr(Msg::built_in_defaults, language) + ": " +
                    (named.empty() ? tr(Msg::key_word, language) : named) + " (" +
                    built_in.source + ")");
  }
  bool any_file = false;
  for (const auto& f : report.files) {
    if (!f.exists) continue;
    any_file = true;
    lines.push_back(file_line(f, language));
  }
  if (!report.service.installed() && !report.rustdesk_exe && !any_file)
    lines.push_back(tr(Msg::no_rustdesk, language));
  if (const auto record = pending_stopped_record(m)) {
    report.interrupted_run = record->time;
    lines.push_back(say(interrupted_run_note(*record), language) + "; " + tr(Msg::starts_again_next, language));
  }
  report.text = join_lines(lines);
  return report;
}

}  // namespace zw
