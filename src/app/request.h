#pragma once
// The command line as the program reads it: which action, with which options.
// Option names are spelt out only where the arguments are read (request.cpp)
// and in the option list; everything after that uses these fields, so a
// misspelt option doesn't compile.
#include <optional>
#include <string>
#include <vector>

#include "app/option_parser.h"
#include "common/profile.h"
#include "ops/compliance.h"
#include "ops/entries.h"

namespace zw {

// The actions in the order they win when several are given.
enum class CliAction {
  Status, Check, CheckServers, ListBackups, ExportConfig, Public, Custom, Undo, Restart
};

struct CliRequest {
  std::optional<CliAction> action;  // none: the window opens
  // Given beside `action` and outranked by it, so not run (the four that
  // keep their order of precedence).
  std::vector<CliAction> not_run;
  // The server entries given; an empty one was given empty and clears that entry.
  std::optional<std::string> rendezvous, relay, api, key;
  std::optional<Profile> imported;  // from --import-config
  std::optional<CheckWanted> check;
  // The backup set --undo restores, as --list-backups numbers them.
  size_t undo_set = 1;
  bool save_settings = false;
  bool no_restart = false;
  bool no_check = false;
  // --wait-online / --revert-unless-online: the seconds to wait for RustDesk
  // to come online at the new servers (0: not asked), and whether to put
  // the switch back when it doesn't.
  int wait_online = 0;
  bool revert_unless_online = false;
  bool no_saved = false;  // no entry from the saved ones, only those given
  bool dry_run = false;
  bool json = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> app;
  std::optional<Language> language;
};

// Whether an action is one of the four that keep their order of precedence
// (--status, --public, --custom, --restart): given together, only the first
// of them runs.
bool shares_precedence(CliAction action);

// The request for parsed arguments, once they make sense together: throws
// UsageError for what the parser can't see (values with a grammar of their
// own, an action that can't be previewed, options that need an action).
// `console_only`: no window takes server values given without an action.
CliRequest build_request(const ParsedArgs& parsed, bool console_only);

// Whether the arguments ask for JSON, looked for before they are understood:
// a usage error is a result too.
bool wants_json(const std::vector<std::string>& args);

// The language --language names among the arguments, looked for the same way
// (a usage error speaks it); nothing when none names a language.
std::optional<Language> given_language(const std::vector<std::string>& args);

// The entries given, else those from an imported string, else the saved ones
// (none with --no-saved). A value given empty (--relay "") clears that entry:
// it was asked for.
Profile given_or_saved(const CliRequest& request, const Settings& settings);

// The entries given_or_saved takes from the saved ones (neither given nor
// imported, and not empty), as the JSON names them: "rendezvous", "relay",
// "api", "key".
std::vector<std::string> taken_from_saved(const CliRequest& request, const Settings& settings);

}  // namespace zw
