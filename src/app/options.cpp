/*
 * Builds the parser for the command line and its help from one table of options. The table fixes
 * what each option is called, how it takes a value and what the help says of it. What the options
 * mean together is settled later, when build_request looks them up in the parsed arguments by
 * name, so a name changed here has to change there and in the action table as well. The order of
 * the rows shapes the help only; which action wins follows the action table.
 */
#include "app/options.h"

#include <string>

#include "texts/texts.h"

namespace zw {

// The option texts are the words of the English --help page
// (texts/cli_help.cpp), which a test holds to them.
OptionParser build_parser() {
  using K = CliOption::Kind;
  // A row holds the name, the kind, the values allowed (empty braces where the list sets no
  // limit), the help and a word for the value. A Maybe can stand alone: --undo by itself leaves
  // undo_set at 1, --undo 3 makes it 3. Defaults and limits named in the help are only words;
  // request.cpp applies the real ones. wants_json and given_language accept shortened names from
  // --j and --la on, so a new option that starts with either would make those short forms
  // ambiguous.
  return OptionParser(
      APP_NAME,
      "Switch RustDesk between public RustDesk servers and user supplied own server settings.",
      {
          {"--status", K::Flag, {}, "show the current RustDesk server mode"},
          {"--check-servers", K::Flag, {},
           "check the given (else the saved) servers; changes nothing"},
          {"--check", K::Text, {},
           "status 0 when RustDesk is in this mode, else status 1 and why: public, custom or "
           "custom=HOST[:PORT]",
           "MODE"},
          {"--online", K::Flag, {},
           "with --check custom: pass only when the ID server also reports this computer online"},
          {"--export-config", K::Flag, {},
           "print RustDesk's server configuration string for the entries"},
          {"--public", K::Flag, {}, "remove own server settings and use public RustDesk servers"},
          {"--custom", K::Flag, {}, "activate own server settings"},
          {"--rendezvous", K::Text, {},
           std::string("ID/rendezvous server, for example ") + EXAMPLE_SERVER, "HOST"},
          {"--relay", K::Text, {}, "optional relay server", "HOST"},
          {"--api", K::Text, {}, "optional API server", "URL"},
          {"--key", K::Text, {}, "optional RustDesk server key", "KEY"},
          {"--import-config", K::Text, {},
           "take the entries from a server configuration string exported by RustDesk (the "
           "options above win)",
           "STRING"},
          {"--no-saved", K::Flag, {}, "use only the entries given here, not the saved ones"},
          {"--save-settings", K::Flag, {}, "save the supplied custom server settings locally"},
          {"--restart", K::Flag, {}, "restart RustDesk"},
          {"--no-restart", K::Flag, {}, "do not restart RustDesk after switching"},
          {"--no-check", K::Flag, {}, "with --custom: switch without checking the servers"},
          {"--wait-online", K::Maybe, {},
           "with --custom or --undo: wait up to SECONDS (default 60, at most 600) for RustDesk to "
           "come online at the new ID server, and say whether it did",
           "SECONDS"},
          {"--revert-unless-online", K::Maybe, {},
           "the same, and put the switch back when RustDesk does not come online there (status 5)",
           "SECONDS"},
          {"--undo", K::Maybe, {},
           "restore backup set N (default 1, the newest): the files as they were before that "
           "switch",
           "N"},
          {"--list-backups", K::Flag, {}, "list the backup sets, numbered from 1 (the newest)"},
          {"--dry-run", K::Flag, {}, "show what --public, --custom or --undo would change; changes nothing"},
          {"--app", K::Text, {},
           "application name of a custom-built RustDesk client (its folders, service and "
           "program; default RustDesk)",
           "NAME"},
          {"--language", K::Text, {"de", "en"}, "CLI output language"},
          {"--json", K::Flag, {},
           "print the result as one JSON object (UTF-8, English)"},
          {"--quiet", K::Flag, {}, "print nothing on success; errors still go to standard error"},
          {"--version", K::Flag, {}, "show the version and exit"},
      });
}

}  // namespace zw
