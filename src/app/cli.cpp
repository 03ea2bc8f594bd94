#include "app/cli.h"

#include <algorithm>
#include <exception>

#include "app/results.h"
#include "common/errors.h"
#include "check/server_check.h"
#include "common/text.h"
#include "config/reading.h"
#include "config/backup_sets.h"
#include "config/server_string.h"
#include "env/settings.h"
#include "ops/compliance.h"
#include "ops/runner.h"
#include "ops/status.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "texts/texts.h"

namespace zw {
namespace {

const char* const HELP_NAME = "--help";
const char* const HELP_HELP = "show this help message and exit";

std::string metavar(const CliOption& o) {
  if (!o.metavar.empty()) return o.metavar;
  if (!o.choices.empty()) {
    std::string s = "{";
    for (size_t i = 0; i < o.choices.size(); ++i) s += (i ? "," : "") + o.choices[i];
    return s + "}";
  }
  return ascii_upper(o.name.substr(2));
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", '" : "'") + items[i] + "'";
  return s;
}

// An argument that the parser would take for an option rather than a value.
// A lone "-" and negative numbers are values.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool looks_like_option(const std::string& a) {
  return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
}

}  // namespace

OptionParser::OptionParser(std::string prog, std::string description,
                           std::vector<CliOption> options, std::string epilog)
    : prog_(std::move(prog)),
      description_(std::move(description)),
      epilog_(std::move(epilog)),
      options_(std::move(options)) {}

const CliOption& OptionParser::match(const std::string& given) const {
  static const CliOption help_option{HELP_NAME, CliOption::Kind::Flag, {}, HELP_HELP};
  std::vector<const CliOption*> all = {&help_option};
  for (const auto& o : options_) all.push_back(&o);
  // A full name wins even where it is also the prefix of a longer one.
  for (const CliOption* o : all)
    if (o->name == given) return *o;
  std::vector<const CliOption*> found;
  for (const CliOption* o : all)
    if (o->name.compare(0, given.size(), given) == 0) found.push_back(o);
  if (found.empty()) throw UsageError("unrecognized arguments: " + given);
  if (found.size() > 1) {
    std::string names;
    for (const CliOption* o : found) names += (names.empty() ? "" : ", ") + o->name;
    throw UsageError("ambiguous option: " + given + " could match " + names);
  }
  return *found.front();
}

ParsedArgs OptionParser::parse(const std::vector<std::string>& args) const {
  ParsedArgs parsed;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_ended && a == "--") {
      options_ended = true;
      continue;
    }
    // "/?" and "-?" are how Windows programs are asked for their help.
    if (!options_ended && (a == "/?" || a == "-?")) {
      parsed.help = true;
      return parsed;
    }
    if (options_ended || !looks_like_option(a)) throw UsageError("unrecognized arguments: " + a);
    if (a == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (a.compare(0, 2, "--") != 0 || a.size() == 2) throw UsageError("unrecognized arguments: " + a);
    const size_t eq = a.find('=');
    const std::string given = a.substr(0, eq);
    const CliOption& o = match(given);
    const std::string shown = o.name == HELP_NAME ? "-h/--help" : o.name;
    if (o.kind == CliOption::Kind::Flag) {
      if (eq != std::string::npos)
        throw UsageError("argument " + shown + ": ignored explicit argument '" + a.substr(eq + 1) +
                         "'");
      if (o.name == HELP_NAME) {
        parsed.help = true;
        return parsed;
      }
      if (o.name == "--version") {
        parsed.version = true;
        return parsed;
      }
      parsed.flags.insert(o.name);
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
    } else {
      if (i + 1 >= args.size() || looks_like_option(args[i + 1]))
        throw UsageError("argument " + o.name + ": expected one argument");
      value = args[++i];
    }
    if (!o.choices.empty() &&
        std::find(o.choices.begin(), o.choices.end(), value) == o.choices.end())
      throw UsageError("argument " + o.name + ": invalid choice: '" + value + "' (choose from " +
                       quoted_list(o.choices) + ")");
    parsed.values[o.name] = value;
  }
  return parsed;
}

std::string OptionParser::usage() const {
  const std::string head = "usage: " + prog_;
  const size_t width = 79;
  std::vector<std::string> items = {"[-h]"};
  for (const auto& o : options_)
    items.push_back("[" + o.name + (o.kind == CliOption::Kind::Text ? " " + metavar(o) : "") + "]");
  std::string out = head;
  size_t column = out.size();
  for (const auto& item : items) {
    if (column + 1 + item.size() > width) {
      out += "\n" + std::string(head.size(), ' ');
      column = head.size();
    }
    out += " " + item;
    column += 1 + item.size();
  }
  return out + "\n";
}

std::string OptionParser::help() const {
  const size_t column = 24;
  auto row = [&](const std::string& left, const std::string& text) {
    std::string line = "  " + left;
    if (line.size() + 2 <= column)
      line += std::string(column - line.size(), ' ');
    else
      line += "\n" + std::string(column, ' ');
    // The text wraps at word boundaries to fit an 80-column console.
    const size_t width = 79;
    size_t used = column;
    bool first = true;
    for (const std::string& word : split_words(text)) {
      if (!first && used + 1 + word.size() > width) {
        line += "\n" + std::string(column, ' ');
        used = column;
        first = true;
      }
      if (!first) {
        line += ' ';
        ++used;
      }
      line += word;
      used += word.size();
      first = false;
    }
    return line + "\n";
  };
  std::string out = usage() + "\n" + description_ + "\n\noptions:\n";
  out += row("-h, --help", HELP_HELP);
  for (const auto& o : options_)
    out += row(o.name + (o.kind == CliOption::Kind::Text ? " " + metavar(o) : ""), o.help);
  if (!epilog_.empty()) out += "\n" + epilog_;
  return out;
}

// The option help and the usage errors stay English whatever --language says:
// they are what scripts and their authors read before a language is settled
// (a usage error comes before the settings are loaded), and the option names
// they explain are English too.
OptionParser build_parser() {
  using K = CliOption::Kind;
  return OptionParser(
      APP_NAME,
      "Switch RustDesk between public RustDesk servers and user supplied own server settings.",
      {
          {"--status", K::Flag, {}, "show the current RustDesk server mode"},
          {"--check-servers", K::Flag, {},
           "check the given (else the saved) servers, one line each; changes nothing"},
          {"--check", K::Text, {},
           "status 0 and one line when RustDesk is in this mode, else status 1 and why: public, "
           "custom or custom=HOST[:PORT]; changes nothing",
           "MODE"},
          {"--export-config", K::Flag, {},
           "print RustDesk's server configuration string for the given or saved entries"},
          {"--public", K::Flag, {}, "remove own server settings and use public RustDesk servers"},
          {"--custom", K::Flag, {}, "activate own server settings"},
          {"--rendezvous", K::Text, {},
           std::string("ID/rendezvous server, for example ") + EXAMPLE_SERVER},
          {"--relay", K::Text, {}, "optional relay server"},
          {"--api", K::Text, {}, "optional API server"},
          {"--key", K::Text, {}, "optional RustDesk server key"},
          {"--import-config", K::Text, {},
           "take the entries from a server configuration string exported by RustDesk (the "
           "options above win)",
           "STRING"},
          {"--save-settings", K::Flag, {}, "save the supplied custom server settings locally"},
          {"--restart", K::Flag, {}, "restart RustDesk"},
          {"--no-restart", K::Flag, {}, "do not restart RustDesk after switching"},
          {"--no-check", K::Flag, {}, "with --custom: switch without checking the servers first"},
          {"--undo", K::Flag, {}, "undo the last switch (or undo) from its backup set"},
          {"--list-backups", K::Flag, {}, "list the backup sets, newest first"},
          {"--dry-run", K::Flag, {}, "show what --public/--custom/--undo would change"},
          {"--app", K::Text, {},
           "application name of a custom-built RustDesk client (its folders, service and "
           "program; default RustDesk)",
           "NAME"},
          {"--language", K::Text, {"de", "en"}, "CLI output language"},
          {"--json", K::Flag, {},
           "print the result as one JSON object (UTF-8, English, whatever --language says)"},
          {"--quiet", K::Flag, {}, "print nothing on success; errors still go to standard error"},
          {"--version", K::Flag, {}, "show the version and exit"},
      },
      "Of several actions only one runs: --status, --check, --check-servers,\n"
      "--list-backups, --export-config, --public, --custom, --undo, --restart, in this\n"
      "order whatever their order on the command line. Without an action the window\n"
      "opens. /? and -? show this help. --dry-run shows what --public, --custom or\n"
      "--undo would change and changes nothing.\n\n"
      "The server check asks the ID server RustDesk's own questions: does it answer as\n"
      "a RustDesk ID server, does it accept the key (an ID server started without a\n"
      "key accepts every key); relay and API servers must take a connection. Each\n"
      "server gets 3 seconds. --custom runs it first and changes nothing when a check\n"
      "fails.\n\n"
      "Exit status: 0 done (a --check passed), 1 error (a --check failed), 2 wrong\n"
      "options, 3 a server check failed (nothing changed), 4 done but not for every\n"
      "file.\n");
}

namespace {

// What every action gets: the machine, the options, the saved settings and
// the language of its text ("en" under --json).
struct ActionContext {
  Machine& m;
  const ParsedArgs& args;
  Settings& settings;
  std::string language;
  bool restart;
  std::optional<Profile> imported;  // from --import-config
};

// The entries from the options where given, else from an imported string,
// else the saved ones. A value given empty (--relay "") clears that entry: it
// was asked for.
Profile given_or_saved(const ParsedArgs& args, const Settings& settings,
                       const std::optional<Profile>& imported) {
  Profile profile;
  for (const auto& f : PROFILE_FIELDS) {
    const std::string* given = args.value(std::string("--") + f.name);
    profile.*f.member = given ? *given : (imported ? *imported : settings.profile).*f.member;
  }
  return profile;
}

// The options that only mean something together with an action.
const char* const ACTION_MODIFIERS[] = {"--rendezvous",    "--relay",      "--api",
                                        "--key",           "--import-config", "--save-settings",
                                        "--no-restart",    "--no-check",     "--dry-run"};
// Those that mean nothing for the window either.
const char* const OUTPUT_MODIFIERS[] = {"--json", "--quiet"};

template <size_t N>
const char* first_given(const ParsedArgs& args, const char* const (&names)[N]) {
  for (const char* o : names)
    if (args.flag(o) || args.value(o)) return o;
  return nullptr;
}

void run_status(ActionContext& c, ActionResult& r) {
  const StatusReport report = status_report(c.m, c.language);
  r.text = report.text;
  r.details = status_json(report);
}

void run_check(ActionContext& c, ActionResult& r) {
  const CheckWanted wanted = *parse_check(*c.args.value("--check"));
  const CheckResult result = check_machine(c.m, wanted, c.language);
  r.text = result.line;
  r.notes = {result.line};
  r.details = check_json(wanted, result);
  // A "no" is status 1 without an error, and its reason goes to the error
  // stream: Intune takes "status 0 and some output" for present, and a
  // detection script that loses the status must not turn a "no" into a "yes".
  r.exit_status = result.passed ? 0 : 1;
  r.text_to_error_stream = !result.passed;
}

void run_export(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.args, c.settings, c.imported);
  require_rendezvous(profile, c.language);
  r.text = encode_server_string(profile);
  r.details["config"] = r.text;
  r.details["servers"] = servers_json(profile);
}

bool dry_run(const ActionContext& c) { return c.args.flag("--dry-run"); }

SwitchOptions switch_options(const ActionContext& c) { return {c.restart, dry_run(c)}; }

// Takes a run's result as it stands, also when it failed part-way: what was
// done before the failure comes first, as the lines of a finished run would.
void take_operation(ActionResult& r, const OperationResult& o) {
  r.text = o.text();
  r.notes = o.lines();
  r.details = operation_json(o);
  if (o.failed()) {
    r.exit_status = 1;
    r.error = o.error;
  } else if (o.outcome == RunOutcome::Partial) {
    r.exit_status = 4;
  }
}

void run_list_backups(ActionContext& c, ActionResult& r) {
  r.text = backup_sets_text(c.m, c.language);
  r.details = backup_sets_json(read_backup_sets(c.m));
}

void run_public(ActionContext& c, ActionResult& r) {
  take_operation(r, switch_to_public(c.m, switch_options(c), c.language));
}

void run_undo(ActionContext& c, ActionResult& r) {
  take_operation(r, undo_last_switch(c.m, switch_options(c), c.language));
}

// Checks the servers of `profile` into `r`: the lines, the JSON, status 3
// when a check failed.
void check_into(ActionContext& c, const Profile& profile, ActionResult& r) {
  const CheckReport report = check_servers(c.m, profile, c.language);
  r.text = report.text();
  r.notes = split_lines(r.text);
  r.details["server_check"] = server_check_json(report);
  if (!report.passed()) r.exit_status = 3;
}

void run_check_servers(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.args, c.settings, c.imported);
  require_rendezvous(profile, c.language);
  check_into(c, profile, r);
}

// The own-server action: the profile from the options, else the saved
// entries, switched to once their servers have passed the check.
void run_custom(ActionContext& c, ActionResult& r) {
  const Profile profile = given_or_saved(c.args, c.settings, c.imported);
  require_rendezvous(profile, c.language);
  ActionResult checked;
  if (!c.args.flag("--no-check")) {
    check_into(c, profile, checked);
    if (checked.exit_status != 0) {
      r = std::move(checked);
      r.action = "custom";
      r.error = tr(Msg::check_failed, c.language);
      return;
    }
  }
  if (c.args.flag("--save-settings") && !dry_run(c)) {
    c.settings = Settings{c.settings.language, profile, c.m.env.app_name()};
    // The language saved is the one the text was asked in, not --json's.
    if (const std::string* l = c.args.value("--language")) c.settings.language = *l;
    save_settings(c.m, c.settings);
  }
  take_operation(r, switch_to_custom(c.m, profile, switch_options(c), c.language));
  if (!r.error) r.details["servers"] = servers_json(profile);
  if (!checked.text.empty()) {
    r.text = r.text.empty() ? checked.text : checked.text + "\n" + r.text;
    r.notes.insert(r.notes.begin(), checked.notes.begin(), checked.notes.end());
    r.details["server_check"] = checked.details["server_check"];
  }
}

void run_restart(ActionContext& c, ActionResult& r) {
  take_operation(r, restart_rustdesk(c.m, c.language));
}

// The actions in the order they win when several are given. The name is the
// "action" member of the JSON result.
struct Action {
  const char* option;
  const char* name;
  void (*run)(ActionContext&, ActionResult&);
};
const Action ACTIONS[] = {
    {"--status", "status", run_status},   {"--check", "check", run_check},
    {"--check-servers", "check-servers", run_check_servers},
    {"--list-backups", "list-backups", run_list_backups},
    {"--export-config", "export-config", run_export},
    {"--public", "public", run_public},   {"--custom", "custom", run_custom},
    {"--undo", "undo", run_undo},         {"--restart", "restart", run_restart},
};

const Action* chosen_action(const ParsedArgs& args) {
  for (const Action& a : ACTIONS)
    if (args.flag(a.option) || args.value(a.option)) return &a;
  return nullptr;
}

std::string action_list() {
  std::string s;
  for (const Action& a : ACTIONS) s += (s.empty() ? "" : ", ") + std::string(a.option);
  return s;
}

// Whether the arguments ask for JSON, looked for before they are understood:
// a usage error is a result too.
bool wants_json(const std::vector<std::string>& args) {
  const std::string json = "--json";
  for (const auto& a : args) {
    if (a == "--") break;
    if (a.size() >= 3 && json.compare(0, a.size(), a) == 0) return true;
  }
  return false;
}

// Checks what the parser can't: values with a grammar of their own, and
// options that need an action. Returns the imported entries.
std::optional<Profile> check_usage(const ParsedArgs& parsed, bool console_only) {
  if (const std::string* app = parsed.value("--app"); app && !is_valid_app_name(*app))
    throw UsageError("argument --app: invalid name: '" + *app +
                     "' (letters, digits, '-', '_' and '.' only; not '.' or '..')");
  if (const std::string* check = parsed.value("--check"); check && !parse_check(*check))
    throw UsageError("argument --check: invalid value: '" + *check +
                     "' (choose from 'public', 'custom', 'custom=HOST[:PORT]')");
  std::optional<Profile> imported;
  if (const std::string* text = parsed.value("--import-config")) {
    try {
      imported = decode_server_string(*text);
    } catch (const Error& e) {
      throw UsageError(std::string("argument --import-config: ") + e.what());
    }
  }
  // A preview of an action that changes nothing, or of a restart, which
  // can't be previewed, would look like a promise.
  if (const Action* a = chosen_action(parsed); a && parsed.flag("--dry-run") && !parsed.help) {
    const std::string_view name = a->option;
    if (name != "--public" && name != "--custom" && name != "--undo")
      throw UsageError(std::string("--dry-run works with --public, --custom or --undo, not with ") +
                       a->option);
  }
  if (chosen_action(parsed) || parsed.help || parsed.version) return imported;
  if (const char* lonely = first_given(parsed, OUTPUT_MODIFIERS))
    throw UsageError(std::string(lonely) + " needs an action (the actions are " + action_list() +
                     ")");
  // From a script, server values without an action would be dropped
  // silently while the window opened somewhere else.
  if (const char* lonely = first_given(parsed, ACTION_MODIFIERS); lonely && console_only)
    throw UsageError(std::string(lonely) + " needs an action: --custom (the actions are " +
                     action_list() + ")");
  return imported;
}

// The result on standard output (JSON, or the human text unless --quiet
// silences a success) and any error on the error stream.
void print_result(Output& output, const ActionResult& r, bool json, bool quiet) {
  if (json)
    output.out(result_json(r));
  else if (!r.text.empty() && r.text_to_error_stream)
    output.err(r.text + "\n");
  else if (!r.text.empty() && !(quiet && r.exit_status == 0))
    output.out(r.text + "\n");
  if (r.error) output.err(std::string("Error: ") + *r.error + "\n");
}

}  // namespace

int run_main(Machine& m, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window, bool console_only) {
  const OptionParser parser = build_parser();
  const bool json = wants_json(args);
  ParsedArgs parsed;
  std::optional<Profile> imported;
  try {
    parsed = parser.parse(args);
    imported = check_usage(parsed, console_only);
  } catch (const UsageError& e) {
    output.err(parser.usage() + std::string(APP_NAME) + ": error: " + e.what() + "\n");
    if (json) {
      ActionResult r;
      r.exit_status = 2;
      r.error = e.what();
      output.out(result_json(r));
    }
    return 2;
  }
  if (parsed.help) {
    output.out(parser.help());
    return 0;
  }
  if (parsed.version) {
    output.out(std::string(APP_NAME) + " " + APP_VERSION + "\n");
    return 0;
  }
  const Action* action = chosen_action(parsed);
  ActionResult result;
  result.action = action ? action->name : "";
  try {
    Settings settings = load_settings(m);
    const std::string* lang_option = parsed.value("--language");
    // The JSON never depends on the language: its notes and errors are English.
    const std::string language = json ? "en" : lang_option ? *lang_option : settings.language;
    // The client whose files, service and program everything below means.
    if (const std::string* app = parsed.value("--app")) settings.app = *app;
    m.env.set_app_name(settings.app);
    if (!action) {
      // The window starts with the values given, not yet saved.
      settings.profile = given_or_saved(parsed, settings, imported);
      return open_window(m, settings);
    }
    ActionContext context{m, parsed, settings, language, !parsed.flag("--no-restart"), imported};
    action->run(context, result);
  } catch (const std::exception& e) {
    result.exit_status = 1;
    result.text.clear();
    result.notes.clear();
    result.error = e.what();
  }
  print_result(output, result, json, parsed.flag("--quiet"));
  return result.exit_status;
}

}  // namespace zw
