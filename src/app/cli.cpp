#include "app/cli.h"

#include <algorithm>
#include <exception>

#include "common/errors.h"
#include "common/text.h"
#include "config/reading.h"
#include "config/backup_sets.h"
#include "config/switching.h"
#include "config/undo.h"
#include "env/settings.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

const char* const HELP_NAME = "--help";
const char* const HELP_HELP = "show this help message and exit";

std::string metavar(const CliOption& o) {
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
    return line + text + "\n";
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
          {"--public", K::Flag, {}, "remove own server settings and use public RustDesk servers"},
          {"--custom", K::Flag, {}, "activate own server settings"},
          {"--rendezvous", K::Text, {},
           std::string("ID/rendezvous server, for example ") + EXAMPLE_SERVER},
          {"--relay", K::Text, {}, "optional relay server"},
          {"--api", K::Text, {}, "optional API server"},
          {"--key", K::Text, {}, "optional RustDesk server key"},
          {"--save-settings", K::Flag, {}, "save the supplied custom server settings locally"},
          {"--restart", K::Flag, {}, "restart RustDesk"},
          {"--no-restart", K::Flag, {}, "do not restart RustDesk after switching"},
          {"--undo", K::Flag, {}, "undo the last switch (or undo) from its backup set"},
          {"--list-backups", K::Flag, {}, "list the backup sets, newest first"},
          {"--dry-run", K::Flag, {}, "show what --public/--custom/--undo would change"},
          {"--language", K::Text, {"de", "en"}, "CLI output language"},
      },
      "Of several actions only one runs: --status, --list-backups, --public, --custom,\n"
      "--undo, --restart, in this order whatever their order on the command line. Without\n"
      "an action the window opens. Exit status: 0 done, 1 error, 2 wrong options, 4 done\n"
      "but not for every file.\n");
}

namespace {

// The entries from the options where given, else the saved ones. A value
// given empty (--relay "") clears that entry: it was asked for.
Profile given_or_saved(const ParsedArgs& args, const Settings& settings) {
  Profile profile;
  for (const auto& f : PROFILE_FIELDS) {
    const std::string* given = args.value(std::string("--") + f.name);
    profile.*f.member = given ? *given : settings.profile.*f.member;
  }
  return profile;
}

// The options that only mean something together with an action.
const char* const ACTION_MODIFIERS[] = {"--rendezvous", "--relay", "--api", "--key",
                                        "--save-settings", "--no-restart", "--dry-run"};

// The actions, in the order in which the first one given wins.
const char* const ACTIONS[] = {"--status", "--list-backups", "--public", "--custom", "--undo",
                               "--restart"};

const char* chosen_action(const ParsedArgs& args) {
  for (const char* a : ACTIONS)
    if (args.flag(a)) return a;
  return nullptr;
}

const char* forgotten_action(const ParsedArgs& args) {
  for (const char* o : ACTION_MODIFIERS)
    if (args.flag(o) || args.value(o)) return o;
  return nullptr;
}

// The own-server action: the profile from the options, else the saved entries.
SwitchResult run_custom(Machine& m, const ParsedArgs& args, Settings& settings,
                        const std::string& language, bool restart, bool dry_run) {
  const Profile profile = given_or_saved(args, settings);
  require_rendezvous(profile, language);
  if (args.flag("--save-settings") && !dry_run) {
    settings = Settings{language, profile};
    save_settings(m, settings);
  }
  return switch_to_custom(m, profile, restart, language, dry_run);
}

}  // namespace

int run_main(Machine& m, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window, bool console_only) {
  const OptionParser parser = build_parser();
  ParsedArgs parsed;
  try {
    parsed = parser.parse(args);
    const char* action = chosen_action(parsed);
    // From a script, server values without an action would be dropped
    // silently while the window opened somewhere else.
    if (const char* lonely = forgotten_action(parsed); lonely && !action && console_only &&
                                                         !parsed.help)
      throw UsageError(std::string(lonely) +
                       " needs an action: --custom (the actions are --status, --list-backups, "
                       "--public, --custom, --undo, --restart)");
    // A preview of an action that changes nothing, or of a restart, which
    // can't be previewed, would look like a promise.
    if (parsed.flag("--dry-run") && action && !parsed.help &&
        std::string_view(action) != "--public" && std::string_view(action) != "--custom" &&
        std::string_view(action) != "--undo")
      throw UsageError(std::string("--dry-run works with --public, --custom or --undo, not with ") +
                       action);
  } catch (const UsageError& e) {
    output.err(parser.usage() + std::string(APP_NAME) + ": error: " + e.what() + "\n");
    return 2;
  }
  if (parsed.help) {
    output.out(parser.help());
    return 0;
  }
  try {
    Settings settings = load_settings(m);
    const std::string* lang_option = parsed.value("--language");
    const std::string language = lang_option ? *lang_option : settings.language;
    const bool restart = !parsed.flag("--no-restart");
    const bool dry_run = parsed.flag("--dry-run");
    SwitchResult result;
    if (parsed.flag("--status")) {
      result.text = status_text(m, language);
    } else if (parsed.flag("--list-backups")) {
      result.text = backup_sets_text(m, language);
    } else if (parsed.flag("--public")) {
      result = switch_to_public(m, restart, language, dry_run);
    } else if (parsed.flag("--custom")) {
      result = run_custom(m, parsed, settings, language, restart, dry_run);
    } else if (parsed.flag("--undo")) {
      result = undo_last_switch(m, restart, language, dry_run);
    } else if (parsed.flag("--restart")) {
      result.text = restart_rustdesk(m, language);
    } else {
      // The window starts with the values given, not yet saved.
      settings.profile = given_or_saved(parsed, settings);
      return open_window(m, settings);
    }
    output.out(result.text + "\n");
    // Done, but not for every file: scripts must not take it for success.
    return result.outcome == Outcome::Partial ? 4 : 0;
  } catch (const OperationError& e) {
    // What was done before the failure comes first, as the lines of a
    // finished operation would: which files changed, that RustDesk runs again.
    if (!e.notes().empty()) output.out(e.notes() + "\n");
    output.err(std::string("Error: ") + e.what() + "\n");
    return 1;
  } catch (const std::exception& e) {
    output.err(std::string("Error: ") + e.what() + "\n");
    return 1;
  }
}

}  // namespace zw
