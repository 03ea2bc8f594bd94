/*
 * Holds the complete help pages as ready-made text, one for each of the two languages, looked up
 * by Language. The pages are plain literals: option names, defaults, limits and exit statuses are
 * written out by hand and not taken from the code that parses or returns them. A change to an
 * option therefore has to be made here as well, in both pages, and at each place a page repeats
 * it; status 5, for example, stands both beside --revert-unless-online and in the list of exit
 * statuses.
 */
#include "texts/texts.h"

// The console companion's --help, one page per language: grouped by what a
// reader comes for, with examples, within 79 columns for an 80-column console.
namespace zw {

// The map is const, so a lookup has to use find() or at(); operator[] would not compile, as it may
// insert. Each page is a raw string: line breaks and spaces are printed as typed, the text starts
// right after the opening parenthesis so that no blank line comes first, and it already ends with
// a newline. A closing parenthesis directly followed by a double quote would end the literal
// early, so the text must not contain that pair. When measuring German lines, count characters and
// not bytes, since an umlaut takes two bytes in UTF-8 but one column.
const std::map<Language, std::string> CLI_HELP_TEXT = {
    {Language::German, R"(Aufruf: Zielweiche [AKTION] [OPTIONEN]

Schaltet RustDesk zwischen öffentlichen RustDesk-Servern und eigenen
Serverdaten um. Ohne Aktion öffnet sich das Fenster.

Aktionen (eine je Aufruf; von --status, --public, --custom und --restart
läuft die erste in dieser Reihenfolge):
  --status              den aktiven RustDesk-Servermodus zeigen
  --public              eigene Serverdaten entfernen und die öffentlichen
                        RustDesk-Server nutzen
  --custom              eigene Serverdaten aktivieren (nach der Prüfung
                        ihrer Server)
  --restart             RustDesk neu starten
  --check MODUS         Status 0, wenn RustDesk in diesem Modus ist, sonst 1
                        und warum: public, custom oder custom=HOST[:PORT]
  --online              mit --check custom: nur bestanden, wenn der
                        ID-Server auch diesen Rechner als online meldet
  --check-servers       die angegebenen (sonst die gespeicherten) Server
                        prüfen; ändert nichts
  --list-backups        die Sicherungssätze zeigen, nummeriert ab 1 (der
                        neueste)
  --undo [N]            Sicherungssatz N zurückholen (ohne N: 1, der
                        neueste): die Dateien wie vor dieser Umschaltung
  --export-config       die Server-Konfigurationszeichenkette von RustDesk
                        für die Eingaben ausgeben

Servereingaben (für --custom, --check-servers und --export-config; was
fehlt, kommt aus den gespeicherten Eingaben, und die Ausgabe nennt es):
  --rendezvous HOST     ID-/Rendezvous-Server, zum Beispiel
                        rustdesk.example.com:21116
  --relay HOST          Relay-Server (optional)
  --api URL             API-Server (optional)
  --key KEY             Server-Schlüssel (optional)
  --import-config TEXT  die Eingaben aus einer von RustDesk exportierten
                        Konfigurationszeichenkette (die Optionen oben
                        haben Vorrang)
  --no-saved            nur die hier angegebenen Eingaben nutzen, keine
                        gespeicherten
  --save-settings       die angegebenen Eingaben lokal speichern

Optionen für Skripte:
  --no-restart          RustDesk nach dem Umschalten nicht neu starten
  --no-check            mit --custom: ohne Prüfung der Server umschalten
  --dry-run             zeigen, was --public, --custom oder --undo ändern
                        würden; ändert nichts
  --wait-online [SEKUNDEN]
                        mit --custom oder --undo: bis zu SEKUNDEN (ohne
                        Angabe 60, höchstens 600) warten, bis RustDesk beim
                        neuen ID-Server online ist, und das Ergebnis nennen
  --revert-unless-online [SEKUNDEN]
                        ebenso, und die Umschaltung zurücknehmen, wenn
                        RustDesk dort nicht online geht (Status 5)
  --json                das Ergebnis als ein JSON-Objekt (UTF-8, englisch)
  --quiet               bei Erfolg nichts ausgeben; Fehler schon
  --language {de,en}    Sprache der Ausgabe (sonst die gespeicherte)
  --app NAME            Name eines selbst gebauten RustDesk-Clients (seine
                        Ordner, sein Dienst, sein Programm; sonst RustDesk)
  --version             die Version zeigen
  -h, --help            diese Hilfe zeigen (auch /? und -?)

Exit-Status:
  0  erledigt (ein --check bestanden)
  1  Fehler (ein --check nicht bestanden)
  2  falsche Optionen
  3  eine Serverprüfung schlug fehl (nichts wurde geändert)
  4  erledigt, aber nicht für jede Datei (oder RustDesk ist beim neuen
     Server nicht nachweislich online)
  5  zurückgenommen: RustDesk ging beim neuen Server nicht online

Beispiele:
  Eigene Server (nach ihrer Prüfung) aktivieren und die Eingaben speichern:
    zielweiche --custom --rendezvous rd.example.com --key KEY --save-settings
  Im Erkennungsskript: Status 0 nur, wenn diese eigenen Server aktiv sind
  (ohne --quiet: Intune erkennt eine App nur an Status 0 und einer Ausgabe):
    zielweiche --check custom=rd.example.com
  Zeigen, was die Umstellung auf die öffentlichen Server ändern würde:
    zielweiche --public --dry-run
)"},
    {Language::English, R"(usage: Zielweiche [ACTION] [OPTIONS]

Switch RustDesk between public RustDesk servers and user supplied own server
settings. Without an action the window opens.

Actions (one per call; of --status, --public, --custom and --restart the
first in this order runs):
  --status              show the current RustDesk server mode
  --public              remove own server settings and use public RustDesk
                        servers
  --custom              activate own server settings (once their servers
                        have passed a check)
  --restart             restart RustDesk
  --check MODE          status 0 when RustDesk is in this mode, else status
                        1 and why: public, custom or custom=HOST[:PORT]
  --online              with --check custom: pass only when the ID server
                        also reports this computer online
  --check-servers       check the given (else the saved) servers; changes
                        nothing
  --list-backups        list the backup sets, numbered from 1 (the newest)
  --undo [N]            restore backup set N (default 1, the newest): the
                        files as they were before that switch
  --export-config       print RustDesk's server configuration string for
                        the entries

Server entries (for --custom, --check-servers and --export-config; what is
not given comes from the saved entries, and the output names it):
  --rendezvous HOST     ID/rendezvous server, for example
                        rustdesk.example.com:21116
  --relay HOST          optional relay server
  --api URL             optional API server
  --key KEY             optional RustDesk server key
  --import-config STRING
                        take the entries from a server configuration string
                        exported by RustDesk (the options above win)
  --no-saved            use only the entries given here, not the saved ones
  --save-settings       save the supplied custom server settings locally

Options for scripts:
  --no-restart          do not restart RustDesk after switching
  --no-check            with --custom: switch without checking the servers
  --dry-run             show what --public, --custom or --undo would change;
                        changes nothing
  --wait-online [SECONDS]
                        with --custom or --undo: wait up to SECONDS (default
                        60, at most 600) for RustDesk to come online at the
                        new ID server, and say whether it did
  --revert-unless-online [SECONDS]
                        the same, and put the switch back when RustDesk does
                        not come online there (status 5)
  --json                print the result as one JSON object (UTF-8, English)
  --quiet               print nothing on success; errors still go to
                        standard error
  --language {de,en}    CLI output language (default: the saved one)
  --app NAME            application name of a custom-built RustDesk client
                        (its folders, service and program; default RustDesk)
  --version             show the version and exit
  -h, --help            show this help message and exit (also /? and -?)

Exit statuses:
  0  done (a --check passed)
  1  error (a --check failed)
  2  wrong options
  3  a server check failed (nothing was changed)
  4  done, but not for every file (or RustDesk not shown online at the new
     server)
  5  switched back: RustDesk did not come online at the new server

Examples:
  Activate own servers (once they have passed the check) and save them:
    zielweiche --custom --rendezvous rd.example.com --key KEY --save-settings
  In a detection script: status 0 only when these own servers are active
  (without --quiet: Intune detects an app only by status 0 and some output):
    zielweiche --check custom=rd.example.com
  See what switching to the public servers would change:
    zielweiche --public --dry-run
)"},
};

}  // namespace zw
