#include "app/request.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "app/actions.h"
#include "common/errors.h"
#include "common/text.h"
#include "ops/client.h"
#include "ops/entries.h"
#include "ops/flow.h"

namespace zw {
namespace {

std::optional<std::string> text_of(const ParsedArgs& parsed, const char* name) {
  const std::string* value = parsed.value(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The action that runs, and those given beside it that it outranks. Any
// other action given beside another would silently not run (a compliance
// check that never ran reads as "compliant"): a usage error.
void choose_action(const ParsedArgs& parsed, CliRequest& r) {
  std::vector<const Action*> given;
  for (const Action& a : action_table())
    if (parsed.flag(a.option) || parsed.value(a.option)) given.push_back(&a);
  if (given.empty()) return;
  for (const Action* a : given) {
    if (shares_precedence(a->id) || given.size() == 1) continue;
    const Action* other = given.front() == a ? given[1] : given.front();
    throw UsageError(worded(Msg::usage_two_actions, {{"first", other->option}, {"second", a->option}}));
  }
  r.action = given.front()->id;
  for (size_t i = 1; i < given.size(); ++i) r.not_run.push_back(given[i]->id);
}

// 1 to CONFIRM_SECONDS_MAX whole seconds.
int seconds_in(const char* option, const std::string& n) {
  const bool digits = !n.empty() && n.size() <= 4 && n.find_first_not_of("0123456789") == std::string::npos;
  const int seconds = digits ? std::stoi(n) : 0;
  if (seconds < 1 || seconds > CONFIRM_SECONDS_MAX)
    throw UsageError(worded(Msg::usage_invalid_seconds, {{"option", option}, {"value", n}}));
  return seconds;
}

// The one place that reads options by name. Values with a grammar of their
// own are checked as they are read, --app first, so the first wrong one is
// the one named.
CliRequest read_request(const ParsedArgs& parsed) {
  CliRequest r;
  choose_action(parsed, r);
  r.rendezvous = text_of(parsed, "--rendezvous");
  r.relay = text_of(parsed, "--relay");
  r.api = text_of(parsed, "--api");
  r.key = text_of(parsed, "--key");
  r.save_settings = parsed.flag("--save-settings");
  r.no_restart = parsed.flag("--no-restart");
  r.no_check = parsed.flag("--no-check");
  r.no_saved = parsed.flag("--no-saved");
  r.dry_run = parsed.flag("--dry-run");
  r.json = parsed.flag("--json");
  r.quiet = parsed.flag("--quiet");
  r.help = parsed.help;
  r.version = parsed.version;
  if (const auto code = text_of(parsed, "--language")) r.language = language_from_code(*code);
  r.app = text_of(parsed, "--app");
  if (r.app && !is_client_name(*r.app))
    throw UsageError(worded(Msg::usage_invalid_app, {{"name", *r.app}}));
  if (const auto check = text_of(parsed, "--check")) {
    r.check = parse_check(*check);
    if (!r.check)
      throw UsageError(worded(Msg::usage_invalid_check, {{"value", *check}}));
  }
  // Only own servers have an ID server to ask.
  if (parsed.flag("--online")) {
    if (!r.check || r.check->mode != Mode::Custom) throw UsageError(worded(Msg::usage_online_needs));
    r.check->online = true;
  }
  if (const auto n = text_of(parsed, "--undo")) {
    const bool digits = !n->empty() && n->find_first_not_of("0123456789") == std::string::npos;
    if (!digits || n->find_first_not_of('0') == std::string::npos)
      throw UsageError(worded(Msg::usage_invalid_set, {{"value", *n}}));
    // Far beyond any list, and never read past what a size holds.
    r.undo_set = n->size() > 9 ? SIZE_MAX : std::stoul(*n);
  }
  // The revert's own time wins; either one alone is the wait.
  for (const char* option : {"--wait-online", "--revert-unless-online"}) {
    if (!parsed.flag(option) && !parsed.value(option)) continue;
    if (!r.wait_online) r.wait_online = CONFIRM_SECONDS;
    if (const auto n = text_of(parsed, option)) r.wait_online = seconds_in(option, *n);
  }
  r.revert_unless_online = parsed.flag("--revert-unless-online") || parsed.value("--revert-unless-online");
  if (const auto text = text_of(parsed, "--import-config")) {
    try {
      r.imported = import_server_string(*text);
    } catch (const Error& e) {
      throw UsageError(worded_with(Msg::usage_import_config, "reason", wording_of(e)));
    }
  }
  return r;
}

std::string action_list() {
  std::string s;
  for (const Action& a : action_table()) s += (s.empty() ? "" : ", ") + std::string(a.option);
  return s;
}

// An option given, under the name its usage error shows.
using Given = std::pair<const char*, bool>;

template <size_t N>
const char* first_given(const Given (&options)[N]) {
  for (const auto& [name, given] : options)
    if (given) return name;
  return nullptr;
}

// Options that only mean something together with another.
void check_combinations(const CliRequest& r, bool console_only) {
  // A preview of an action that changes nothing, or of a restart, which
  // can't be previewed, would look like a promise.
  if (r.action && r.dry_run && !r.help && *r.action != CliAction::Public &&
      *r.action != CliAction::Custom && *r.action != CliAction::Undo)
    throw UsageError(worded(Msg::usage_dry_run_with, {{"option", action_row(*r.action).option}}));
  // Waiting for RustDesk to come online needs a run that starts it again on
  // the servers it switches to.
  if (r.wait_online) {
    const char* option = r.revert_unless_online ? "--revert-unless-online" : "--wait-online";
    const Given stoppers[] = {{"--dry-run", r.dry_run}, {"--no-restart", r.no_restart}};
    if (const char* other = first_given(stoppers))
      throw UsageError(worded(Msg::usage_confirm_with, {{"option", option}, {"other", other}}));
    if (!r.action || (*r.action != CliAction::Custom && *r.action != CliAction::Undo))
      throw UsageError(worded(Msg::usage_confirm_needs, {{"option", option}}));
  }
  if (r.action || r.help || r.version) return;
  // Those that mean nothing for the window either.
  const Given output_modifiers[] = {{"--json", r.json}, {"--quiet", r.quiet}};
  if (const char* lonely = first_given(output_modifiers))
    throw UsageError(worded(Msg::usage_needs_action, {{"option", lonely}, {"actions", action_list()}}));
  const Given action_modifiers[] = {
      {"--rendezvous", r.rendezvous.has_value()}, {"--relay", r.relay.has_value()},
      {"--api", r.api.has_value()},               {"--key", r.key.has_value()},
      {"--import-config", r.imported.has_value()}, {"--save-settings", r.save_settings},
      {"--no-restart", r.no_restart},             {"--no-check", r.no_check},
      {"--no-saved", r.no_saved},                 {"--dry-run", r.dry_run}};
  // From a script, server values without an action would be dropped
  // silently while the window opened somewhere else.
  if (const char* lonely = first_given(action_modifiers); lonely && console_only)
    throw UsageError(worded(Msg::usage_needs_custom, {{"option", lonely}, {"actions", action_list()}}));
}

}  // namespace

// The four original actions keep their order of precedence, which scripts
// rely on.
bool shares_precedence(CliAction a) {
  return a == CliAction::Status || a == CliAction::Public || a == CliAction::Custom ||
         a == CliAction::Restart;
}

CliRequest build_request(const ParsedArgs& parsed, bool console_only) {
  if (parsed.help) {
    // The help wins over everything else given; only its language is read.
    CliRequest help;
    help.help = true;
    if (const std::string* code = parsed.value("--language")) help.language = language_from_code(*code);
    return help;
  }
  CliRequest request = read_request(parsed);
  check_combinations(request, console_only);
  return request;
}

bool wants_json(const std::vector<std::string>& args) {
  const std::string json = "--json";
  for (const auto& a : args) {
    if (a == "--") break;
    if (a.size() >= 3 && json.compare(0, a.size(), a) == 0) return true;
  }
  return false;
}

std::optional<Language> given_language(const std::vector<std::string>& args) {
  const std::string option = "--language";
  std::optional<Language> found;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") break;
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    // "--la" is the shortest prefix the parser takes for it (--list-backups).
    if (name.size() < 4 || option.compare(0, name.size(), name) != 0) continue;
    const std::string value = eq != std::string::npos ? a.substr(eq + 1)
                              : i + 1 < args.size()   ? args[++i]
                                                      : "";
    // The last one wins, as in the parser; a wrong one names no language.
    for (Language l : {Language::German, Language::English})
      if (value == language_code(l)) found = l;
  }
  return found;
}

Profile given_or_saved(const CliRequest& request, const Settings& settings) {
  const Profile none;
  const Profile& base = request.imported ? *request.imported : request.no_saved ? none : settings.profile;
  Profile profile;
  profile.rendezvous = request.rendezvous.value_or(base.rendezvous);
  profile.relay = request.relay.value_or(base.relay);
  profile.api = request.api.value_or(base.api);
  profile.key = request.key.value_or(base.key);
  return profile;
}

std::vector<std::string> taken_from_saved(const CliRequest& request, const Settings& settings) {
  std::vector<std::string> taken;
  if (request.imported || request.no_saved) return taken;
  const Profile& saved = settings.profile;
  const std::pair<const std::optional<std::string>*, const std::string*> fields[] = {
      {&request.rendezvous, &saved.rendezvous}, {&request.relay, &saved.relay},
      {&request.api, &saved.api}, {&request.key, &saved.key}};
  const char* const names[] = {"rendezvous", "relay", "api", "key"};
  for (size_t i = 0; i < std::size(fields); ++i)
    if (!*fields[i].first && !trim(*fields[i].second).empty()) taken.push_back(names[i]);
  return taken;
}

}  // namespace zw
