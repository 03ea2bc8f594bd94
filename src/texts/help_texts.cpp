/*
 * Builds two pages of plain text for each language while the program starts, one with the help and
 * one with the program's details. Each page is a list of paragraphs that lines() joins into a
 * single string, which the maps then hold under its language. The order of the definitions
 * matters: objects of one file are initialised from top to bottom, so the strings the pages insert
 * have to stand above the maps. The German and the English page of a map are written out
 * separately, and nothing but care keeps their content the same.
 */
#include "texts/texts.h"

#include <initializer_list>
#include <string>

// The help and about texts of the window's Help menu, apart from the text
// table: they are pages, not messages.
namespace zw {
namespace {

// Joins paragraphs into one page by putting a line end after each, so the commas in a caller's
// list decide where lines break. Adjacent literals without a comma are one paragraph, joined by
// the compiler. A comma forgotten between "Zweck" and the sentence after it would therefore still
// compile and glue the heading to the sentence, and a comma too many would break a sentence in the
// middle. Long paragraphs get no line breaks here; wrapping them is left to whatever displays the
// page.
std::string lines(std::initializer_list<std::string> ls) {
  // Starts empty and grows with each paragraph, so an empty list gives an empty page, without even
  // a line end. Nothing is reserved, as the function runs just once per page, four times in all.
  std::string s;
  // The elements of an initializer_list are const, so the line end goes onto a temporary copy and
  // not onto the paragraph itself. An empty paragraph still adds its line end, which is how the ""
  // entries in the pages become blank lines: {"a", "", "b"} turns into "a\n\nb\n".
  for (const auto& l : ls) s += l + "\n";
  // The line end behind the last paragraph stays on, so the help pages end with the website's
  // address and "\n". Code that puts a page together with other text has to reckon with that.
  return s;
}

// Held as a std::string so that the pages can write literal + EXAMPLE + literal: two plain
// literals can't be added with +, but one std::string operand makes the whole chain a std::string.
// The compiler joins adjacent literals before any + is applied, so the several literals that
// follow EXAMPLE in the command line paragraph count as one operand. The definition has to stay
// above HELP_TEXT, which would otherwise read a string that isn't constructed yet.
const std::string EXAMPLE = EXAMPLE_SERVER;
// Used in both maps, in the help as a paragraph of its own and in the about page behind a label,
// as in "Website: " + URL. The second use needs the std::string for its +. Like EXAMPLE it must be
// initialised before the maps that copy it; changing it later in the file's order would break them
// at start, not at compile time.
const std::string URL = APP_URL;

}  // namespace

// The facts in these pages are typed text, not tied to the code they describe. When the wait of 2
// minutes, the limit of 3 seconds, a button's name or an option changes, both languages have to be
// edited here. The pages run in parallel, with the same ten sections in the same order, which
// makes a missing change easy to spot. Names such as %ProgramFiles% are meant to be read and are
// not expanded here, and "\\" shows as one backslash. Another file's static initialiser must not
// read the map, as the order between files isn't fixed.
const std::map<Language, std::string> HELP_TEXT = {
    {Language::German,
     lines({
         APP_NAME,
         "",
         "Zweck",
         "Dieses Werkzeug ändert die lokale RustDesk-Konfiguration auf diesem Windows-Rechner. "
         "Es kann eigene RustDesk-Serverdaten eintragen oder diese Serverdaten entfernen, damit "
         "RustDesk wieder die öffentlichen RustDesk-Server nutzt.",
         "",
         "Wichtige Hinweise",
         "- RustDesk-IDs sind servergebunden. Ein Gerät auf einem eigenen ID-Server wird auf den "
         "öffentlichen Servern nicht gefunden, und umgekehrt.",
         "- Die öffentlichen RustDesk-Server verlangen auf beiden Seiten die Anmeldung bei einem "
         "RustDesk-Konto; dieser Computer ist dann nur erreichbar, wenn er ebenfalls angemeldet "
         "ist. Das ist eine RustDesk-Regel und wird nicht von diesem Werkzeug umgangen.",
         "- Wenn RustDesk als Windows-Dienst installiert ist, muss dieses Programm mit "
         "Administratorrechten laufen. Deshalb erscheint beim Start eine "
         "Windows-Sicherheitsabfrage.",
         "- Vor jeder Änderung wird die betroffene RustDesk-Konfiguration gesichert.",
         "",
         "Eigene Server nutzen",
         "1. ID-/Rendezvous-Server eintragen, zum Beispiel " + EXAMPLE + ".",
         "2. Optional Relay-Server, API-Server und Server-Schlüssel eintragen.",
         "3. \"Eigene Server aktivieren\" drücken.",
         "4. Zuerst werden die Server geprüft. Antwortet einer nicht oder lehnt der ID-Server den "
         "Schlüssel ab, fragt das Programm, ob trotzdem umgeschaltet werden soll.",
         "5. RustDesk wird gestoppt, die Konfiguration wird geschrieben und RustDesk wird wieder "
         "gestartet.",
         "6. Dann wartet das Fenster bis zu 2 Minuten, bis der neue ID-Server RustDesk auf diesem "
         "Rechner als online meldet; die Zeile über dem Protokoll zählt herunter. \"Trotzdem "
         "behalten\" beendet das Warten, \"Jetzt zurückholen\" holt die alten Server zurück. Ist "
         "\"Die alten Server zurückholen…\" angekreuzt, geschieht das ohne Klick, wenn RustDesk "
         "nicht online geht: auch wenn Ihre Verbindung zu diesem Rechner mit dem Neustart abgerissen "
         "ist.",
         "",
         "Server testen",
         "\"Server testen\" prüft die eingetragenen Server, ohne etwas zu ändern: ob der ID-Server "
         "als RustDesk-ID-Server antwortet (mit der Antwortzeit), ob er den Schlüssel annimmt und "
         "ob der Relay-Server zwei Verbindungen mit dem Schlüssel paart und Daten weiterleitet und ob "
         "der API-Server als RustDesk-API-Server antwortet. Jede Prüfung dauert höchstens 3 Sekunden. "
         "Ein ID-Server, der ohne Schlüssel gestartet wurde, nimmt jeden Schlüssel an. Ist RustDesk "
         "installiert, sagt eine letzte Zeile, ob der ID-Server diesen Rechner als online meldet; sie "
         "lässt die Prüfung nie scheitern. Diese Prüfung und das Warten nach einer Umschaltung, bis "
         "RustDesk beim neuen ID-Server online ist, sind der einzige Netzwerkverkehr des Programms, "
         "und er geht nur an die eingetragenen Server.",
         "",
         "Öffentliche Server nutzen",
         "\"Öffentliche Server nutzen\" entfernt eigene Servereinträge aus der "
         "RustDesk-Konfiguration. Andere RustDesk-Daten wie Geräte, Loginstatus oder lokale "
         "Einstellungen bleiben erhalten, soweit RustDesk sie in denselben Dateien speichert.",
         "",
         "Rückgängig machen und Sicherungen",
         "Vor jeder Umschaltung werden die Dateien, die sie ändert, als ein Sicherungssatz "
         "gesichert. \"Aktionen > Letzte Umschaltung rückgängig machen\" stellt die Dateien so "
         "wieder her, wie sie vor der letzten Umschaltung waren, und startet RustDesk neu; vorher "
         "nennt eine Frage die Zeit dieser Umschaltung. \"Aktionen > Sicherungssätze…\" zeigt die "
         "Sicherungssätze, die neuesten zuerst, mit einer Vorschau der Änderungen (der Schlüssel "
         "bleibt verdeckt); \"Zurückholen\" stellt den gewählten Satz wieder her. Die "
         "Kommandozeile kann dasselbe mit --list-backups und --undo N.",
         "",
         "RustDesk-Client",
         "\"Aktionen > RustDesk-Client…\" wählt, welchen RustDesk-Client Zielweiche meint: "
         "seinen Dienst und sein Programm stoppt und startet es, seine Konfigurationsdateien "
         "ändert es. Normalerweise ist das RustDesk selbst. Ein selbst gebauter Client (mit "
         "eigenem Namen) zählt nur, wenn er hier installiert ist: ein Dienst seines Namens führt "
         "…\\NAME.exe --service aus, oder %ProgramFiles%\\NAME\\NAME.exe existiert. Namen "
         "von Windows selbst werden abgelehnt. Die Liste zeigt die gefundenen Clients; ein "
         "abgelehnter Name bleibt im Feld stehen, darunter steht der Grund. Die Wahl wird mit den "
         "Eingaben gespeichert; rechts neben dem aktiven Modus steht, welcher Client gilt.",
         "",
         "Kommandozeile",
         "Mit Optionen aufgerufen, arbeitet das Programm ohne Fenster, zum Beispiel "
         "\"zielweiche --status\", \"zielweiche --custom --rendezvous " + EXAMPLE + "\" oder "
         "\"zielweiche --public\". \"zielweiche --help\" zeigt alle Optionen (mit --json für "
         "Skripte, --app für einen anderen Client), die Exit-Status und Beispiele.",
         "",
         "Lokale Speicherung",
         "Die Eingaben in diesem Programm werden nur lokal unter "
         "%LOCALAPPDATA%\\Kelvora\\Zielweiche gespeichert. Sie werden nicht an Kelvora oder "
         "Ulmbrecht übertragen.",
         "",
         "Webseite",
         URL,
     })},
    {Language::English,
     lines({
         APP_NAME,
         "",
         "Purpose",
         "This tool changes the local RustDesk configuration on this Windows computer. It can "
         "write your own RustDesk server settings or remove those server settings so RustDesk "
         "uses the public RustDesk servers again.",
         "",
         "Important notes",
         "- RustDesk IDs are server-bound. A device registered on a self-hosted ID server is not "
         "found on the public servers, and vice versa.",
         "- RustDesk's public servers require signing in to a RustDesk account on both sides; "
         "this computer can then be reached only when it is signed in too. That is a RustDesk "
         "rule and this tool does not bypass it.",
         "- If RustDesk is installed as a Windows service, this program must run with "
         "administrator rights. Windows will therefore show an elevation prompt when the program "
         "starts.",
         "- Before every change, the affected RustDesk configuration file is backed up.",
         "",
         "Use own servers",
         "1. Enter the ID / rendezvous server, for example " + EXAMPLE + ".",
         "2. Optionally enter relay server, API server and server key.",
         "3. Click \"Activate own servers\".",
         "4. The servers are checked first. If one does not answer, or the ID server rejects the key, "
         "the program asks whether to switch anyway.",
         "5. RustDesk is stopped, the configuration is written, and RustDesk is started again.",
         "6. Then the window waits up to 2 minutes for the new ID server to report RustDesk on this "
         "computer online; the line above the log counts down. \"Keep anyway\" ends the wait, \"Put "
         "back now\" puts the old servers back. With \"Put the old servers back…\" ticked, that "
         "happens without a click when RustDesk does not come online: also when your connection to "
         "this computer dropped with the restart.",
         "",
         "Test servers",
         "\"Test servers\" checks the entered servers without changing anything: whether the ID "
         "server answers as a RustDesk ID server (with its round-trip time), whether it accepts the "
         "key, whether the relay server pairs two connections with the key and passes data on, and "
         "whether the API server answers as a RustDesk API server. Each check takes at most 3 "
         "seconds. An ID server started without a key accepts every key. Where RustDesk is installed, "
         "a last line says whether the ID server reports this computer online; it never fails the "
         "check. This check and the wait after a switch for RustDesk to come online at the new ID "
         "server are the only network traffic the program makes, and it goes only to the servers "
         "entered.",
         "",
         "Use public servers",
         "\"Use public servers\" removes own server entries from the RustDesk configuration. "
         "Other RustDesk data such as peers, login state or local settings is kept as far as "
         "RustDesk stores it in the same files.",
         "",
         "Undo and backups",
         "Before every switch, the files it changes are backed up as one backup set. "
         "\"Actions > Undo last switch\" restores the files as they were before the last switch "
         "and restarts RustDesk; a question first names the time of that switch. "
         "\"Actions > Backups…\" lists the backup sets, newest first, with a preview of the "
         "changes (the key stays masked); \"Restore\" restores the chosen set. On the command "
         "line, --list-backups and --undo N do the same.",
         "",
         "RustDesk client",
         "\"Actions > RustDesk client…\" chooses which RustDesk client Zielweiche means: it stops "
         "and starts that client's service and program and changes its configuration files. "
         "Usually this is RustDesk itself. A custom-built client (with a name of its own) counts "
         "only when it is installed here: a service of its name runs …\\NAME.exe --service, or "
         "%ProgramFiles%\\NAME\\NAME.exe exists. Windows' own names are refused. The list shows "
         "the clients found; a refused name stays in the field with the reason below it. The "
         "choice is saved with the entries; the client in use is shown right of the active mode.",
         "",
         "Command line",
         "Started with options, the program works without a window, for example "
         "\"zielweiche --status\", \"zielweiche --custom --rendezvous " + EXAMPLE + "\" or "
         "\"zielweiche --public\". \"zielweiche --help\" shows every option (with --json for "
         "scripts, --app for another client), the exit statuses and examples.",
         "",
         "Local storage",
         "Entries in this program are saved locally only under "
         "%LOCALAPPDATA%\\Kelvora\\Zielweiche. They are not transmitted to Kelvora or Ulmbrecht.",
         "",
         "Website",
         URL,
     })},
};

// Version, contact, website and the notices file come from the same constants in both languages,
// so only the wording around them can drift apart. The first + of each chain needs a std::string
// on one side, hence the explicit std::string around some operands, while "Webseite: " + URL does
// without. The map is const, so a lookup has to go through at() or find(), as operator[] could
// insert. A language added to the enum compiles without a page here, and at() would then throw
// std::out_of_range.
const std::map<Language, std::string> INFO_TEXT = {
    {Language::German,
     lines({
         APP_NAME,
         std::string("Version ") + APP_VERSION,
         "",
         std::string("Kontakt: ") + CONTACT,
         "Webseite: " + URL,
         "",
         "Dieses Programm wurde für Windows gebaut. Es ändert lokale "
         "RustDesk-Konfigurationsdateien und legt vorher Sicherungen an.",
         "",
         "Anbieter: Ulmbrecht",
         "Kelvora ist eine Projekt- und Sammelbezeichnung der Softwareangebote von Ulmbrecht.",
         "",
         "Zielweiche enthält nlohmann/json, toml++ und die Laufzeitbibliotheken von MinGW-w64 und GCC; "
         "ihre Lizenzen stehen in " + std::string(NOTICES_FILE) + " neben dem Programm.",
     })},
    {Language::English,
     lines({
         APP_NAME,
         std::string("Version ") + APP_VERSION,
         "",
         std::string("Contact: ") + CONTACT,
         "Website: " + URL,
         "",
         "This program was built for Windows. It changes local RustDesk configuration files and "
         "creates backups first.",
         "",
         "Provider: Ulmbrecht",
         "Kelvora is a project and umbrella name for software offerings by Ulmbrecht.",
         "",
         "Zielweiche contains nlohmann/json, toml++ and the runtime libraries of MinGW-w64 and GCC; "
         "their licences are in " + std::string(NOTICES_FILE) + " beside the program.",
     })},
};

}  // namespace zw
