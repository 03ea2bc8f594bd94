#include "ops/switch.h"

#include <optional>

#include "check/server_check.h"
#include "common/errors.h"
#include "config/already.h"
#include "config/backup_sets.h"
#include "config/built_in.h"
#include "config/rewriting.h"
#include "config/rustdesk_keys.h"
#include "config/verify.h"
#include "config/writing.h"
#include "ops/flow.h"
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

// "RustDesk keeps using ID server h: this client has its servers built in
// (path)", one line for each option whose override beats what the switch
// asks for (`wanted`: the options it would write without one).
std::vector<Note> beaten_lines(const Entries& wanted, const BuiltInSettings& built_in) {
  std::vector<Note> lines;
  for (const auto& [key, value] : beaten_options(wanted, built_in)) {
    Note line{Msg::built_in_keeps, "", built_in.source, {}};
    if (key == keys::OPTION_KEY) {
      line.label = Msg::built_in_key;  // a key is never shown
    } else {
      line.label = key == keys::OPTION_RENDEZVOUS ? Msg::check_rendezvous
                   : key == keys::OPTION_RELAY    ? Msg::check_relay
                                                  : Msg::check_api;
      line.subject = value;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Every candidate file through one checked transform.
class SwitchChange : public Change {
 public:
  SwitchChange(Machine& m, Operation operation, CheckedTransform transform, AlreadyThere already,
               std::optional<Profile> profile, const SwitchOptions& options)
      : m_(m),
        operation_(operation),
        transform_(std::move(transform)),
        already_(std::move(already)),
        mode_(options.dry_run ? WriteMode::Preview : WriteMode::Write),
        profile_(std::move(profile)) {}

  Operation operation() const override { return operation_; }

  std::vector<FileResult> plan(std::vector<Note>& notes) override {
    plan_ = plan_all_configs(m_, transform_, notes, mode_, already_);
    return planned_results(plan_);
  }

  // Whether the plan found no configuration at all: none to read, none that
  // failed to be read.
  bool no_configuration() const {
    for (const PlannedFile& p : plan_.files)
      if (p.old_bytes || p.result.outcome == FileOutcome::Failed) return false;
    return true;
  }

  std::vector<FileResult> apply(const std::tm& when, std::vector<Note>& notes) override {
    notes.push_back({operation_ == Operation::Custom ? Msg::custom_done : Msg::public_done, "", "", {}});
    auto files = write_plan(m_, transform_, plan_, notes, when, already_);
    // Where the line of the servers written goes (the result holds them).
    if (profile_ && writes_any(files)) notes.push_back({Msg::servers_written, "", "", {}});
    return files;
  }

  std::vector<Note> shortfalls() const override { return shortfalls_; }
  void set_shortfalls(std::vector<Note> lines) { shortfalls_ = std::move(lines); }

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
  AlreadyThere already_;  // a copy RustDesk already reads the request from stays as it is
  WriteMode mode_;  // a preview's plan carries the diffs
  WritePlan plan_;  // what plan() worked out, which apply() writes
  std::optional<Profile> profile_;
  std::vector<Note> shortfalls_;
};

// The copies RustDesk already reads `request` from are left alone, however
// their text differs from what the switch would write.
AlreadyThere already_there(const ServerRequest& request, const BuiltInSettings& built_in) {
  return [request, built_in](const std::string& bytes) {
    return already_uses(rustdesk_view(bytes), built_in, request);
  };
}

// A switch on a computer without RustDesk still writes the files (they are
// ready for its installation), but must not end as if RustDesk now used them.
void say_if_not_installed(Machine& m, const SwitchChange& change, OperationResult& result) {
  if (result.failed() || !change.no_configuration() || !rustdesk_absent(m)) return;
  result.warnings.push_back({Msg::rustdesk_not_installed, "", "", {}});
  result.notices.push_back(NOTICE_RUSTDESK_NOT_INSTALLED);
}

}  // namespace

OperationResult switch_to_custom(Machine& m, const Profile& profile, const SwitchOptions& options) {
  // Checked before anything: nothing to switch to is no reason to interrupt
  // anybody's session.
  // An entry RustDesk can't use (a name in another script among them) is
  // refused here too, whether or not the servers were checked.
  if (const auto refusal = refuse_entries(profile)) {
    OperationResult result;
    result.operation = Operation::Custom;
    result.dry_run = options.dry_run;
    result.outcome = RunOutcome::Failed;
    result.error = refusal->reason;
    return result;
  }
  const BuiltInSettings built_in = read_built_in_settings(m).value_or(BuiltInSettings{});
  SwitchChange change(m, Operation::Custom, custom_transform(profile, built_in),
                      already_there(custom_request(profile, built_in), built_in), profile, options);
  change.set_shortfalls(beaten_lines(custom_option_entries(profile), built_in));
  OperationResult result = run_change(m, change, options);
  result.servers = written_servers(profile, built_in);
  say_if_not_installed(m, change, result);
  return result;
}

OperationResult switch_to_public(Machine& m, const SwitchOptions& options) {
  const BuiltInSettings built_in = read_built_in_settings(m).value_or(BuiltInSettings{});
  SwitchChange change(m, Operation::Public, public_transform(built_in),
                      already_there(public_request(built_in), built_in), std::nullopt, options);
  change.set_shortfalls(beaten_lines({}, built_in));
  OperationResult result = run_change(m, change, options);
  // A machine on the public servers can be reached only by a signed-in
  // RustDesk; whoever switches it there has to know before they walk away.
  if (!result.failed() && !result.dry_run && writes_any(result.files)) {
    result.notes.push_back({Msg::public_sign_in, "", "", {}});
    result.notices.push_back(NOTICE_PUBLIC_SIGN_IN);
  }
  say_if_not_installed(m, change, result);
  return result;
}

}  // namespace zw
