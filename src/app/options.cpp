#include "app/options.h"

#include <string>

#include "texts/texts.h"

namespace zw {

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

}  // namespace zw
