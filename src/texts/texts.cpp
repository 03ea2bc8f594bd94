#include "texts/texts.h"

#include <initializer_list>
#include <utility>

namespace zw {
namespace {

struct Entry {
  const char* key;
  const char* de;
  const char* en;
};

// One row per entry, both languages side by side, so a missing translation
// shows up in review rather than at run time.
const Entry ENTRIES[] = {
    // Main window
    {"window_title", "Zielweiche " ZW_APP_VERSION, "Zielweiche " ZW_APP_VERSION},
    {"title", "Zielweiche", "Zielweiche"},
    {"language_name", "Deutsch", "English"},
    {"subtitle",
     "Schaltet RustDesk zwischen öffentlichen RustDesk-Servern und eigenen Serverdaten um.",
     "Switches RustDesk between public RustDesk servers and your own server settings."},
    {"language", "Sprache:", "Language:"},
    {"active_mode", "Aktiver Modus:", "Active mode:"},
    {"custom_group", "Eigene RustDesk-Server", "Own RustDesk servers"},
    {"rendezvous", "ID-/Rendezvous-Server:", "ID / rendezvous server:"},
    {"relay", "Relay-Server (optional):", "Relay server (optional):"},
    {"api", "API-Server (optional):", "API server (optional):"},
    {"key", "Server-Schlüssel (optional):", "Server key (optional):"},
    {"activate_custom", "Eigene Server aktivieren", "Activate own servers"},
    {"activate_public", "Öffentliche Server nutzen", "Use public servers"},
    {"save", "Eingaben lokal speichern", "Save entries locally"},
    {"restart", "RustDesk neu starten", "Restart RustDesk"},
    {"status", "Status", "Status"},
    {"log", "Protokoll", "Log"},
    {"actions_menu", "Aktionen", "Actions"},
    {"reload", "Status neu laden", "Reload status"},
    {"quit", "Beenden", "Exit"},
    {"help_menu", "Hilfe", "Help"},
    {"open_help", "Hilfe öffnen", "Open help"},
    {"open_info", "Info", "About"},
    {"open_website", "Webseite öffnen", "Open website"},
    {"tooltip_custom",
     "Die eingetragenen eigenen Serverdaten schreiben und RustDesk neu starten",
     "Write the entered own server settings and restart RustDesk"},
    {"tooltip_public",
     "Eigene Serverdaten entfernen und RustDesk über öffentliche RustDesk-Server nutzen",
     "Remove own server settings and use the public RustDesk servers"},
    {"tooltip_save", "Servereingaben nur in dieser App speichern, ohne RustDesk zu ändern",
     "Save the server entries in this app only, without changing RustDesk"},
    {"tooltip_restart", "RustDesk-Dienst und RustDesk-GUI neu starten",
     "Restart the RustDesk service and RustDesk GUI"},
    {"tooltip_status", "Konfiguration erneut lesen", "Read the configuration again"},
    {"settings_saved", "Eingaben wurden lokal gespeichert.", "Entries were saved locally."},
    // Help and About windows
    {"help_title", "Hilfe", "Help"},
    {"info_title", "Info", "About"},
    {"close", "Schließen", "Close"},
    // Mode detection and status report
    {"path_mode", "Modus", "mode"},
    {"public_mode", "Öffentliche RustDesk-Server", "Public RustDesk servers"},
    {"custom_mode", "Eigene Serverdaten", "Own server settings"},
    {"partial_mode", "Konfiguration teilweise nicht lesbar", "Configuration partly unreadable"},
    {"admin_rights", "Administratorrechte", "Administrator rights"},
    {"admin_yes", "ja", "yes"},
    {"admin_no", "nein", "no"},
    {"user_config", "Benutzer-Konfiguration", "User configuration"},
    {"service_config", "Dienst-Konfiguration", "Service configuration"},
    {"rustdesk_exe", "RustDesk EXE", "RustDesk EXE"},
    {"not_found", "nicht automatisch gefunden", "not found automatically"},
    {"not_readable", "nicht lesbar", "not readable"},
    // Rewriting
    {"missing_server", "Bitte mindestens den ID-/Rendezvous-Server eintragen.",
     "Please enter at least the ID / rendezvous server."},
    {"options_not_editable",
     "die Optionen-Tabelle der Datei ist in einer Form geschrieben, die dieses Werkzeug nicht "
     "bearbeitet",
     "the file's options table is written in a form this tool does not edit"},
    // Backups and writing
    {"admin_warn",
     "Warnung: Ohne Administratorrechte kann die RustDesk-Dienstkonfiguration gesperrt sein.",
     "Warning: without administrator rights, the RustDesk service configuration may be locked."},
    {"changed", "Konfiguration geändert", "Configuration changed"},
    {"backup", "Sicherung", "backup"},
    {"created", "Konfiguration neu geschrieben", "Configuration newly written"},
    {"change_failed", "Konfiguration konnte nicht geändert werden",
     "Configuration could not be changed"},
    // Switching
    {"custom_done", "Eigene RustDesk-Server wurden aktiviert.",
     "Own RustDesk servers were activated."},
    {"public_done", "Öffentliche RustDesk-Server wurden aktiviert.",
     "Public RustDesk servers were activated."},
    // Service and process control
    {"service_stopped", "RustDesk-Dienst wurde gestoppt.", "RustDesk service was stopped."},
    {"service_already_stopped", "RustDesk-Dienst war bereits gestoppt.",
     "RustDesk service was already stopped."},
    {"service_stop_pending",
     "RustDesk-Dienst wurde zum Stoppen aufgefordert, ist aber noch nicht als gestoppt gemeldet.",
     "RustDesk service was asked to stop but is not yet reported as stopped."},
    {"service_stop_failed", "RustDesk-Dienst konnte nicht sauber gestoppt werden",
     "RustDesk service could not be stopped cleanly"},
    {"processes_killed", "RustDesk-Prozesse wurden beendet.",
     "RustDesk processes were terminated."},
    {"service_started", "RustDesk-Dienst wurde gestartet.", "RustDesk service was started."},
    {"service_already_running", "RustDesk-Dienst lief bereits.",
     "RustDesk service was already running."},
    {"service_start_pending",
     "RustDesk-Dienst wurde gestartet, ist aber noch nicht als laufend gemeldet.",
     "RustDesk service was started but is not yet reported as running."},
    {"service_start_failed", "RustDesk-Dienst konnte nicht sauber gestartet werden",
     "RustDesk service could not be started cleanly"},
    {"gui_started", "RustDesk-GUI wurde gestartet", "RustDesk GUI was started"},
    {"exe_not_found", "rustdesk.exe wurde nicht automatisch gefunden.",
     "rustdesk.exe was not found automatically."},
};

TextTable build_texts() {
  TextTable t;
  for (const Entry& e : ENTRIES) {
    t["de"].emplace(e.key, e.de);
    t["en"].emplace(e.key, e.en);
  }
  return t;
}

std::string lines(std::initializer_list<std::string> ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\n";
  return s;
}

const std::string EXAMPLE = EXAMPLE_SERVER;
const std::string URL = APP_URL;

}  // namespace

const TextTable TEXTS = build_texts();

std::string normalize_language(std::string_view language) {
  return language == "en" ? "en" : "de";
}

std::string tr_in(const TextTable& table, std::string_view key, std::string_view language) {
  const std::string k(key);
  for (const std::string& lang : {normalize_language(language), std::string("de")}) {
    auto texts = table.find(lang);
    if (texts == table.end()) continue;
    if (auto it = texts->second.find(k); it != texts->second.end()) return it->second;
  }
  return k;
}

std::string tr(std::string_view key, std::string_view language) {
  return tr_in(TEXTS, key, language);
}

const std::map<std::string, std::string> HELP_TEXT = {
    {"de",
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
         "- Die öffentlichen RustDesk-Server können einen kostenlosen Login über Google, GitHub "
         "oder andere Anbieter verlangen. Das ist eine RustDesk-Regel und wird nicht von diesem "
         "Werkzeug umgangen.",
         "- Wenn RustDesk als Windows-Dienst installiert ist, muss dieses Programm mit "
         "Administratorrechten laufen. Deshalb erscheint beim Start eine "
         "Windows-Sicherheitsabfrage.",
         "- Vor jeder Änderung wird die betroffene RustDesk-Konfiguration gesichert.",
         "",
         "Eigene Server nutzen",
         "1. ID-/Rendezvous-Server eintragen, zum Beispiel " + EXAMPLE + ".",
         "2. Optional Relay-Server, API-Server und Server-Schlüssel eintragen.",
         "3. \"Eigene Server aktivieren\" drücken.",
         "4. RustDesk wird gestoppt, die Konfiguration wird geschrieben und RustDesk wird wieder "
         "gestartet.",
         "",
         "Öffentliche Server nutzen",
         "\"Öffentliche Server nutzen\" entfernt eigene Servereinträge aus der "
         "RustDesk-Konfiguration. Andere RustDesk-Daten wie Geräte, Loginstatus oder lokale "
         "Einstellungen bleiben erhalten, soweit RustDesk sie in denselben Dateien speichert.",
         "",
         "Lokale Speicherung",
         "Die Eingaben in diesem Programm werden nur lokal unter "
         "%LOCALAPPDATA%\\Kelvora\\Zielweiche gespeichert. Sie werden nicht an Kelvora oder "
         "Ulmbrecht übertragen.",
         "",
         "Webseite",
         URL,
     })},
    {"en",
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
         "- The public RustDesk servers may require a free login via Google, GitHub or other "
         "providers. That is a RustDesk rule and this tool does not bypass it.",
         "- If RustDesk is installed as a Windows service, this program must run with "
         "administrator rights. Windows will therefore show an elevation prompt when the program "
         "starts.",
         "- Before every change, the affected RustDesk configuration file is backed up.",
         "",
         "Use own servers",
         "1. Enter the ID / rendezvous server, for example " + EXAMPLE + ".",
         "2. Optionally enter relay server, API server and server key.",
         "3. Click \"Activate own servers\".",
         "4. RustDesk is stopped, the configuration is written, and RustDesk is started again.",
         "",
         "Use public servers",
         "\"Use public servers\" removes own server entries from the RustDesk configuration. "
         "Other RustDesk data such as peers, login state or local settings is kept as far as "
         "RustDesk stores it in the same files.",
         "",
         "Local storage",
         "Entries in this program are saved locally only under "
         "%LOCALAPPDATA%\\Kelvora\\Zielweiche. They are not transmitted to Kelvora or Ulmbrecht.",
         "",
         "Website",
         URL,
     })},
};

const std::map<std::string, std::string> INFO_TEXT = {
    {"de",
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
     })},
    {"en",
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
     })},
};

}  // namespace zw
