#include "ops/switch.h"

#include <optional>

#include "check/server_check.h"
#include "common/errors.h"
#include "config/backup_sets.h"
#include "config/built_in.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "config/verify.h"
#include "config/writing.h"
#include "ops/activate.h"
#include "ops/runner.h"
#include "ops/status.h"
#include "texts/texts.h"

namespace zw {
namespace {

WrittenServers written_servers(const Profile& profile, const BuiltInSettings& built_in) {
  const Profile p = profile.trimmed();
  const auto written = [&](const char* key, const std::string& value) -> std::optional<std::string> {
    if (value.empty() || built_in.overrides.count(key)) return std::nullopt;
    return value;
  };
  return {written(keys::OPTION_RENDEZVOUS, p.rendezvous), written(keys::OPTION_RELAY, p.relay),
          written(keys::OPTION_API, p.api), written(keys::OPTION_KEY, p.key).has_value()};
}

// "Servers written: ID h, relay r, API a, key set": saved entries that filled
// in what the command line left out become visible.
std::string servers_line(const WrittenServers& servers, Language language) {
  std::vector<std::string> parts;
  if (servers.rendezvous) parts.push_back("ID " + *servers.rendezvous);
  if (servers.relay) parts.push_back(tr(Msg::relay_word, language) + " " + *servers.relay);
  if (servers.api) parts.push_back("API " + *servers.api);
  if (servers.key_set) parts.push_back(tr(Msg::key_set, language));
  if (parts.empty()) return "";
  std::string line = tr(Msg::servers_written, language) + ": " + parts[0];
  for (size_t i = 1; i < parts.size(); ++i) line += ", " + parts[i];
  return line;
}

// "RustDesk keeps using ID server h: this client has its servers built in
// (path)", one line for each option whose override beats what the switch
// asks for (`wanted`: the options it would write without one).
std::vector<std::string> beaten_lines(const Entries& wanted, const BuiltInSettings& built_in,
                                      Language language) {
  std::vector<std::string> lines;
  for (const auto& [key, value] : beaten_options(wanted, built_in)) {
    std::string what;
    if (key == keys::OPTION_KEY) {
      what = tr(Msg::built_in_key, language);  // a key is never shown
    } else {
      const Msg role = key == keys::OPTION_RENDEZVOUS ? Msg::check_rendezvous
                       : key == keys::OPTION_RELAY    ? Msg::check_relay
                                                      : Msg::check_api;
      what = tr(role, language) + " " + (value.empty() ? "-" : value);
    }
    lines.push_back(tr(Msg::built_in_keeps, language) + " " + what + ": " +
                    tr(Msg::built_in_servers, language) + " (" + built_in.source + ")");
  }
  return lines;
}

// Every candidate file through one checked transform.
class SwitchChange : public Change {
 public:
  SwitchChange(Machine& m, Operation operation, CheckedTransform transform,
               std::optional<Profile> profile, BuiltInSettings built_in, Language language)
      : m_(m),
        operation_(operation),
        transform_(std::move(transform)),
        profile_(std::move(profile)),
        built_in_(std::move(built_in)),
        language_(language) {}

  Operation operation() const override { return operation_; }

  std::vector<FileResult> plan(std::vector<std::string>& notes) override {
    std::vector<Note> said;
    plan_ = plan_all_configs(m_, transform_, said);
    for (const Note& n : said) notes.push_back(say(n, language_));
    return planned_results(plan_);
  }

  std::vector<FileResult> apply(const std::tm& when, std::vector<std::string>& notes) override {
    notes.push_back(
        tr(operation_ == Operation::Custom ? Msg::custom_done : Msg::public_done, language_));
    std::vector<Note> said;
    auto files = write_plan(m_, transform_, plan_, said, when);
    for (const Note& n : said) notes.push_back(say(n, language_));
    if (profile_ && writes_any(files))
      if (std::string line = servers_line(written_servers(*profile_, built_in_), language_); !line.empty())
        notes.push_back(std::move(line));
    return files;
  }

  std::vector<std::string> shortfalls() const override { return shortfalls_; }
  void set_shortfalls(std::vector<std::string> lines) { shortfalls_ = std::move(lines); }

  void describe(TrailEntry& entry) const override {
    entry.servers = profile_ ? &*profile_ : nullptr;
  }

  // Every file gets the same transform: the first one written tells.
  std::optional<std::string> id_server_written(const std::vector<FileResult>& written) const override {
    for (const FileResult& f : written)
      if (writes(f.outcome))
        for (const PlannedFile& p : plan_.files)
          if (p.result.path == f.path) return id_server_in(p.new_bytes);
    return "";
  }

 private:
  Machine& m_;
  Operation operation_;
  CheckedTransform transform_;
  WritePlan plan_;  // what plan() worked out, which apply() writes
  std::optional<Profile> profile_;
  BuiltInSettings built_in_;
  Language language_;
  std::vector<std::string> shortfalls_;
};

}  // namespace

OperationResult switch_to_custom(Machine& m, const Profile& profile, const SwitchOptions& options,
                                 Language language) {
  // Checked before anything: nothing to switch to is no reason to interrupt
  // anybody's session.
  // An entry RustDesk can't use (a name in another script among them) is
  // refused here too, whether or not the servers were checked.
  if (const auto refusal = refuse_entries(profile)) {
    OperationResult result;
    result.operation = Operation::Custom;
    result.dry_run = options.dry_run;
    result.outcome = RunOutcome::Failed;
    result.error = refusal->fault == EntriesFault::missing_rendezvous ? tr(Msg::missing_server, language)
                                                                      : refusal->reason(language);
    return result;
  }
  const BuiltInSettings built_in = read_built_in_settings(m).value_or(BuiltInSettings{});
  SwitchChange change(m, Operation::Custom, custom_transform(profile, built_in), profile,
                      built_in, language);
  change.set_shortfalls(beaten_lines(custom_option_entries(profile), built_in, language));
  OperationResult result = run_change(m, change, options, language);
  result.servers = written_servers(profile, built_in);
  return result;
}

OperationResult switch_to_public(Machine& m, const SwitchOptions& options,
                                 Language language) {
  const BuiltInSettings built_in = read_built_in_settings(m).value_or(BuiltInSettings{});
  SwitchChange change(m, Operation::Public, public_transform(built_in), std::nullopt,
                      built_in, language);
  change.set_shortfalls(beaten_lines({}, built_in, language));
  OperationResult result = run_change(m, change, options, language);
  // A machine on the public servers can be reached only by a signed-in
  // RustDesk; whoever switches it there has to know before they walk away.
  if (!result.failed() && !result.dry_run && writes_any(result.files)) {
    result.notes.push_back(tr(Msg::public_sign_in, language));
    result.notices.push_back(NOTICE_PUBLIC_SIGN_IN);
  }
  return result;
}

}  // namespace zw
