#include "app/actions.h"

#include <iterator>

#include "app/backup_listing.h"
#include "app/option_parser.h"
#include "common/errors.h"
#include "common/text.h"
#include "ops/backups.h"
#include "ops/flow.h"
#include "ops/compliance.h"
#include "ops/entries.h"
#include "ops/runner.h"
#include "ops/status.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "texts/backup_lines.h"
#include "texts/check_lines.h"
#include "texts/confirm_lines.h"
#include "texts/note.h"
#include "texts/run_lines.h"
#include "texts/status_text.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The lines' values for people as shown(); under --json the same lines are
// strings of the JSON, which escape themselves and keep the values exact.
Values values_of(const ActionContext& c) { return c.request.json ? Values::verbatim : Values::shown; }

void run_status(ActionContext& c, ActionResult& r) {
  const StatusReport report = status_report(c.m);
  r.text = status_text(report.shown, c.language);
  r.details = status_json(report);
}

void run_check(ActionContext& c, ActionResult& r) {
  const CheckWanted wanted = *c.request.check;
  const CheckResult result = check_machine(c.m, wanted);
  r.text = compliance_line(result.verdict, c.language, values_of(c));
  r.notes = {r.text};
  r.details = check_json(wanted, result);
  // A "no" is status 1 without an error, and its reason goes to the error
  // stream: Intune takes "status 0 and some output" for present, and a
  // detection script that loses the status must not turn a "no" into a "yes".
  r.exit_status = result.passed ? 0 : 1;
  r.text_to_error_stream = !result.passed;
}

// The console's word for a missing ID server names the option that gives one.
void require_rendezvous_option(const Profile& profile, Language language) {
  if (missing_rendezvous(profile)) throw Error(tr(Msg::missing_rendezvous_option, language));
}

// Which entries an action took from the saved ones: a key saved for another
// server must not ride along unnoticed. The line goes into the notes, and
// before the text or, where a script takes the text whole, beside it.
void tell_taken_from_saved(const ActionContext& c, const Profile& profile, ActionResult& r, bool aside = false) {
  const std::vector<std::string> taken = taken_from_saved(c.request, c.settings);
  r.details["from_saved"] = taken;
  if (taken.empty()) return;
  std::string line = tr(Msg::taken_from_saved, c.language);
  const auto value = [&c](const std::string& v) { return value_as(values_of(c), v); };
  for (size_t i = 0; i < taken.size(); ++i) {
    line += i ? ", " : " ";
    const std::string& t = taken[i];
    if (t == "rendezvous") line += tr(Msg::check_rendezvous, c.language) + " " + value(profile.rendezvous);
    if (t == "relay") line += tr(Msg::relay_word, c.language) + " " + value(profile.relay);
    if (t == "api") line += "API " + value(profile.api);
    if (t == "key") line += tr(Msg::key_word, c.language);  // never the key itself
  }
  if (aside)
    r.aside = line;
  else
    r.text = r.text.empty() ? line : line + "\n" + r.text;
  r.notes.insert(r.notes.begin(), line);
}

void run_export(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.request, c.settings);
  require_rendezvous_option(profile, c.language);
  r.text = export_server_string(profile);
  r.details["config"] = r.text;
  r.details["servers"] = servers_json(profile);
  tell_taken_from_saved(c, profile, r, true);
}

SwitchOptions switch_options(const ActionContext& c) { return {c.restart, c.request.dry_run}; }

// The command line asks nobody: the command is its go-ahead, --no-check its
// answer to a failed check beforehand (without it a failed check ends the
// run with status 3).
class CliFront : public RunFront {
 public:
  bool switch_anyway(const CheckReport&) override { return false; }
  bool go_ahead(const Question&) override { return true; }
};

// Takes a run's result as it stands, also when it failed part-way: what was
// done before the failure comes first, as the lines of a finished run would.
void take_operation(const ActionContext& c, ActionResult& r, const OperationResult& o) {
  r.notes = run_lines(o, c.language, values_of(c));
  r.text = join_lines(r.notes);
  r.details = operation_json(o);
  if (o.failed()) {
    r.exit_status = 1;
    r.error = run_error(o, c.language, Values::verbatim);  // escaped where it is printed
  } else if (o.outcome == RunOutcome::Partial) {
    r.exit_status = 4;
  }
}

Confirming confirming(const ActionContext& c) { return {c.request.wait_online, c.request.revert_unless_online}; }

void add_line(ActionResult& r, std::string line) {
  r.text = r.text.empty() ? line : r.text + "\n" + line;
  r.notes.push_back(std::move(line));
}

void add_lines(ActionResult& r, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) add_line(r, line);
}

// After the run's own lines: whether RustDesk came online at the new
// server, and the put-back. Not online is the closing line (status 4)
// unless the switch was put back (status 5); a put-back that fails is the
// run's error (status 1). An unknown answer never puts back.
void take_confirmation(const ActionContext& c, ActionResult& r, const ActivationResult& done) {
  if (!c.request.wait_online || !done.run || done.run->failed()) return;
  r.details["confirmation"] = confirmation_json(done.confirmation);
  if (!done.confirmation) return;
  const Confirmation& confirmation = *done.confirmation;
  add_lines(r, confirmation_lines(confirmation, c.language, values_of(c)));
  if (confirmation.state == OnlineState::online) return;
  if (!done.put_back) {
    if (confirmation.state == OnlineState::unknown && c.request.revert_unless_online)
      add_line(r, tr(Msg::not_put_back_unknown, c.language));
    if (r.exit_status == 0) r.exit_status = 4;
    return;
  }
  const PutBack& back = *done.put_back;
  r.details["put_back"] = put_back_json(back);
  if (back.run) add_lines(r, run_lines(*back.run, c.language, values_of(c)));
  if (back.failed()) {
    r.exit_status = 1;
    r.error = put_back_failed_line(back.failure_reason(), c.language, Values::verbatim);
    return;
  }
  add_line(r, put_back_line(back.run->id_server, c.language, values_of(c)));
  if (back.confirmation) add_lines(r, confirmation_lines(*back.confirmation, c.language, values_of(c)));
  r.exit_status = 5;
}

void run_list_backups(ActionContext& c, ActionResult& r) {
  r.text = backup_sets_text(c.m, c.language);
  r.details = backup_sets_json(backup_sets(c.m));
}

void run_public(ActionContext& c, ActionResult& r) {
  CliFront front;
  take_operation(c, r, *use_public_servers(c.m, switch_options(c), front).run);
}

// A set beyond the list was asked for by number: the call is wrong, not the
// machine. Without any set, the undo itself says there is nothing to undo.
void run_undo(ActionContext& c, ActionResult& r) {
  const size_t n = c.request.undo_set;
  if (n > 1) {
    const size_t count = restorable_sets(c.m).size();
    if (n > count)
      throw UsageError(
          worded(Msg::usage_no_such_set, {{"n", std::to_string(n)}, {"count", std::to_string(count)}}));
  }
  CliFront front;
  const ActivationResult done = undo_switch(c.m, SetChoice{n, ""}, switch_options(c), front, confirming(c));
  take_operation(c, r, *done.run);
  // Whoever undoes wants to know where RustDesk ended up.
  const OperationResult& run = *done.run;
  if (!run.failed() && !run.dry_run && writes_any(run.files))
    add_line(r, now_uses_line(run.id_server, c.language, values_of(c)));
  take_confirmation(c, r, done);
}

// A check's report into `r`: the lines, the JSON, status 3
// when a check failed.
void checked_into(const ActionContext& c, const CheckReport& report, ActionResult& r) {
  r.text = check_text(report, c.language, values_of(c));
  r.notes = split_lines(r.text);
  r.details["server_check"] = server_check_json(report);
  if (!report.passed()) r.exit_status = 3;
}

void run_check_servers(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.request, c.settings);
  require_rendezvous_option(profile, c.language);
  checked_into(c, check_entries(c.m, profile), r);
  tell_taken_from_saved(c, profile, r);
}

void switch_custom(ActionContext& c, const Profile& profile, ActionResult& r) {
  Activation activation{profile, !c.request.no_check, std::nullopt, switch_options(c), confirming(c)};
  if (c.request.save_settings) {
    activation.save = settings_to_save(c.m, c.settings, c.settings.language, profile);
    // The language saved is the one the text was asked in, not --json's.
    if (c.request.language) activation.save->language = *c.request.language;
  }
  CliFront front;
  const ActivationResult done = activate_own_servers(c.m, activation, front);
  if (done.refused) throw Error(tr(Msg::missing_rendezvous_option, c.language));
  if (done.saved) c.settings = *activation.save;
  ActionResult checked;
  if (done.check) checked_into(c, *done.check, checked);
  if (done.declined) {
    r = std::move(checked);
    r.action = "custom";
    r.error = tr(Msg::check_failed, c.language);
    return;
  }
  take_operation(c, r, *done.run);
  if (!r.error && done.run->servers) r.details["servers"] = written_servers_json(*done.run->servers);
  take_confirmation(c, r, done);
  if (!checked.text.empty()) {
    r.text = r.text.empty() ? checked.text : checked.text + "\n" + r.text;
    r.notes.insert(r.notes.begin(), checked.notes.begin(), checked.notes.end());
    r.details["server_check"] = checked.details["server_check"];
  }
}

// The own-server action: the profile from the options, else the saved
// entries, switched to once their servers have passed the check.
void run_custom(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.request, c.settings);
  require_rendezvous_option(profile, c.language);
  switch_custom(c, profile, r);
  tell_taken_from_saved(c, profile, r);
}

void run_restart(ActionContext& c, ActionResult& r) {
  CliFront front;
  take_operation(c, r, *restart_runtime(c.m, front).run);
}

constexpr Action ACTIONS[] = {
    {CliAction::Status, "status", "--status", run_status},
    {CliAction::Check, "check", "--check", run_check},
    {CliAction::CheckServers, "check-servers", "--check-servers", run_check_servers},
    {CliAction::ListBackups, "list-backups", "--list-backups", run_list_backups},
    {CliAction::ExportConfig, "export-config", "--export-config", run_export},
    {CliAction::Public, "public", "--public", run_public},
    {CliAction::Custom, "custom", "--custom", run_custom},
    {CliAction::Undo, "undo", "--undo", run_undo},
    {CliAction::Restart, "restart", "--restart", run_restart},
};

// A row per action at its enumerator's place, so a lookup is an index.
constexpr bool rows_in_order() {
  for (size_t i = 0; i < std::size(ACTIONS); ++i)
    if (static_cast<size_t>(ACTIONS[i].id) != i) return false;
  return std::size(ACTIONS) == static_cast<size_t>(CliAction::Restart) + 1;
}
static_assert(rows_in_order(), "one row per action, in the order of CliAction");

}  // namespace

std::span<const Action> action_table() { return ACTIONS; }

const Action& action_row(CliAction action) { return ACTIONS[static_cast<size_t>(action)]; }

}  // namespace zw
