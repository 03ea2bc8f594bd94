/*
 * Turns a text identifier and a language into the text to show, by indexing one compile-time table
 * that holds the German and the English text of each identifier side by side. A row's position
 * equals its identifier's number, so a lookup searches nothing and no map is built at start-up.
 * That match is proved while compiling, which is what lets the lookup read the table without a
 * test of its own. The included .inc files continue the same array, so their rows fall under the
 * same order and the same proof. Nothing here changes at run time, so lookups need no set-up call
 * and may run on several threads at once.
 */
#include "texts/texts.h"

#include <iterator>
#include <utility>

namespace zw {
namespace {

// One row of the table. The lookup goes by position and doesn't read id; it is there so that the
// compile-time check can compare it with the row's index. Both pointers refer to string literals,
// which live as long as the program, so nothing frees them. A row written with only two values
// still fits this struct, but leaves en null, and the check then rejects it. Names in braces, such
// as {time} in the undo_confirm row, are ordinary characters here: whoever renames one in one
// language has to rename it in the other and wherever it is filled in.
struct Entry {
  Msg id;
  const char* de;
  const char* en;
};

// One row per entry, both languages side by side, so a missing translation
// shows up in review rather than at run time.
constexpr Entry ENTRIES[] = {
    // Main window
    {Msg::window_title, "Zielweiche " ZW_APP_VERSION, "Zielweiche " ZW_APP_VERSION},
    {Msg::title, "Zielweiche", "Zielweiche"},
    {Msg::language_name, "Deutsch", "English"},
    {Msg::subtitle,
     "Schaltet RustDesk zwischen öffentlichen RustDesk-Servern und eigenen Serverdaten um.",
     "Switches RustDesk between public RustDesk servers and your own server settings."},
    {Msg::language, "Sprache:", "Language:"},
    {Msg::active_mode, "Aktiver Modus:", "Active mode:"},
    {Msg::custom_group, "Eigene RustDesk-Server", "Own RustDesk servers"},
    {Msg::rendezvous, "ID-/Rendezvous-Server:", "ID / rendezvous server:"},
    {Msg::relay, "Relay-Server (optional):", "Relay server (optional):"},
    {Msg::api, "API-Server (optional):", "API server (optional):"},
    {Msg::key, "Server-Schlüssel (optional):", "Server key (optional):"},
    {Msg::activate_custom, "Eigene Server aktivieren", "Activate own servers"},
    {Msg::activate_public, "Öffentliche Server nutzen", "Use public servers"},
    {Msg::save, "Eingaben lokal speichern", "Save entries locally"},
    {Msg::restart, "RustDesk neu starten", "Restart RustDesk"},
    {Msg::status, "Aktualisieren", "Refresh"},
    {Msg::log, "Protokoll", "Log"},
    {Msg::actions_menu, "Aktionen", "Actions"},
    {Msg::reload, "Status neu laden", "Reload status"},
    {Msg::quit, "Beenden", "Exit"},
    {Msg::help_menu, "Hilfe", "Help"},
    {Msg::open_help, "Hilfe öffnen", "Open help"},
    {Msg::open_info, "Info", "About"},
    {Msg::open_website, "Webseite öffnen", "Open website"},
    {Msg::tooltip_custom,
     "Die eingetragenen eigenen Serverdaten schreiben und RustDesk neu starten",
     "Write the entered own server settings and restart RustDesk"},
    {Msg::tooltip_public,
     "Eigene Serverdaten entfernen und RustDesk über öffentliche RustDesk-Server nutzen",
     "Remove own server settings and use the public RustDesk servers"},
    {Msg::tooltip_save, "Servereingaben nur in dieser App speichern, ohne RustDesk zu ändern",
     "Save the server entries in this app only, without changing RustDesk"},
    {Msg::tooltip_restart, "RustDesk-Dienst und RustDesk-GUI neu starten",
     "Restart the RustDesk service and RustDesk GUI"},
    {Msg::tooltip_status, "Konfiguration erneut lesen", "Read the configuration again"},
    {Msg::settings_saved, "Eingaben wurden lokal gespeichert.", "Entries were saved locally."},
    // Help and About windows
    {Msg::help_title, "Hilfe", "Help"},
    {Msg::info_title, "Info", "About"},
    {Msg::close, "Schließen", "Close"},
    // Mode detection and status report
    {Msg::path_mode, "Modus", "mode"},
    {Msg::public_mode, "Öffentliche RustDesk-Server", "Public RustDesk servers"},
    {Msg::custom_mode, "Eigene Serverdaten", "Own server settings"},
    {Msg::partial_mode, "Konfiguration teilweise nicht lesbar", "Configuration partly unreadable"},
    {Msg::admin_rights, "Administratorrechte", "Administrator rights"},
    {Msg::admin_yes, "ja", "yes"},
    {Msg::admin_no, "nein", "no"},
    {Msg::user_config, "Benutzer-Konfiguration", "User configuration"},
    {Msg::service_config, "Dienst-Konfiguration", "Service configuration"},
    {Msg::rustdesk_exe, "RustDesk EXE", "RustDesk EXE"},
    {Msg::not_found, "nicht automatisch gefunden", "not found automatically"},
    {Msg::not_readable, "nicht lesbar", "not readable"},
    // Rewriting
    {Msg::missing_server, "Bitte mindestens den ID-/Rendezvous-Server eintragen.",
     "Please enter at least the ID / rendezvous server."},
    {Msg::options_not_editable,
     "die Optionen-Tabelle der Datei ist in einer Form geschrieben, die dieses Werkzeug nicht "
     "bearbeitet",
     "the file's options table is written in a form this tool does not edit"},
    // Backups and writing
    {Msg::admin_warn,
     "Warnung: Ohne Administratorrechte kann die RustDesk-Dienstkonfiguration gesperrt sein.",
     "Warning: without administrator rights, the RustDesk service configuration may be locked."},
    {Msg::changed, "Konfiguration geändert", "Configuration changed"},
    {Msg::backup, "Sicherung", "backup"},
    {Msg::created, "Konfiguration neu geschrieben", "Configuration newly written"},
    {Msg::change_failed, "Konfiguration konnte nicht geändert werden",
     "Configuration could not be changed"},
    // Switching
    {Msg::custom_done, "Eigene RustDesk-Server wurden aktiviert.",
     "Own RustDesk servers were activated."},
    {Msg::public_done, "Öffentliche RustDesk-Server wurden aktiviert.",
     "Public RustDesk servers were activated."},
    // Service and process control
    {Msg::service_stopped, "RustDesk-Dienst wurde gestoppt.", "RustDesk service was stopped."},
    {Msg::service_already_stopped, "RustDesk-Dienst war bereits gestoppt.",
     "RustDesk service was already stopped."},
    {Msg::service_stop_pending,
     "RustDesk-Dienst wurde zum Stoppen aufgefordert, ist aber noch nicht als gestoppt gemeldet.",
     "RustDesk service was asked to stop but is not yet reported as stopped."},
    {Msg::service_stop_failed, "RustDesk-Dienst konnte nicht sauber gestoppt werden",
     "RustDesk service could not be stopped cleanly"},
    {Msg::processes_killed, "RustDesk-Prozesse wurden beendet.",
     "RustDesk processes were terminated."},
    {Msg::service_started, "RustDesk-Dienst wurde gestartet.", "RustDesk service was started."},
    {Msg::service_already_running, "RustDesk-Dienst lief bereits.",
     "RustDesk service was already running."},
    {Msg::service_start_pending,
     "RustDesk-Dienst wurde gestartet, ist aber noch nicht als laufend gemeldet.",
     "RustDesk service was started but is not yet reported as running."},
    {Msg::service_start_failed, "RustDesk-Dienst konnte nicht sauber gestartet werden",
     "RustDesk service could not be started cleanly"},
    {Msg::gui_started, "RustDesk-GUI wurde gestartet", "RustDesk GUI was started"},
    {Msg::exe_not_found, "wurde nicht automatisch gefunden.", "was not found automatically."},
    // What RustDesk reads
    {Msg::rustdesk_cannot_read, "RustDesk kann diese Datei nicht lesen",
     "RustDesk cannot read this file"},
    {Msg::options_ignored, "RustDesk ignoriert ihre Optionen-Tabelle",
     "RustDesk ignores its options table"},
    {Msg::result_unreadable, "RustDesk könnte die geänderte Datei nicht lesen",
     "RustDesk could not read the changed file"},
    {Msg::result_mismatch, "RustDesk würde aus der geänderten Datei andere Server lesen",
     "RustDesk would read other servers from the changed file"},
    // Runtime problems that don't end an operation
    {Msg::processes_not_killed, "RustDesk-Prozesse konnten nicht sicher beendet werden",
     "RustDesk processes could not be ended for certain"},
    {Msg::gui_not_started, "RustDesk-GUI wurde nicht gestartet", "RustDesk GUI was not started"},
    {Msg::machine_busy,
     "Auf diesem Rechner läuft gerade eine andere Umschaltung oder ein Neustart von RustDesk; "
     "nach 30 Sekunden Warten wurde nichts geändert.",
     "Another switch or restart of RustDesk is running on this machine; after waiting 30 "
     "seconds, nothing was changed."},
    // Results of a switch
    {Msg::unchanged, "Konfiguration unverändert", "Configuration unchanged"},
    {Msg::nothing_to_change,
     "Nichts zu ändern: Jede Konfigurationsdatei hat diese Einstellungen bereits. RustDesk wurde "
     "nicht gestoppt.",
     "Nothing to change: every configuration file already has these settings. RustDesk was not "
     "stopped."},
    {Msg::partial_warning,
     "Warnung: Nicht jede Konfigurationsdatei wurde geändert, daher nutzt RustDesk womöglich noch "
     "die alten Server. Bitte prüfen",
     "Warning: not every configuration file was changed, so RustDesk may still use the old "
     "servers. Please check"},
    {Msg::servers_written, "Geschriebene Server", "Servers written"},
    {Msg::relay_word, "Relay", "relay"},
    {Msg::key_set, "Schlüssel gesetzt", "key set"},
    {Msg::no_restart_warning,
     "Warnung: RustDesk läuft und behält seine alten Einstellungen, bis es neu startet; es kann "
     "sie dabei wieder in die Dateien schreiben.",
     "Warning: RustDesk is running and keeps its old settings until it restarts; it may write "
     "them back over the files."},
    // What the status adds
    {Msg::service_label, "RustDesk-Dienst", "RustDesk service"},
    {Msg::service_missing, "nicht installiert", "not installed"},
    {Msg::state_running, "läuft", "running"},
    {Msg::state_stopped, "gestoppt", "stopped"},
    {Msg::state_unknown, "unbekannt", "unknown"},
    {Msg::servers_in_use, "Server in Gebrauch", "Servers in use"},
    {Msg::no_rustdesk,
     "RustDesk scheint auf diesem Rechner nicht installiert zu sein (kein Dienst, kein Programm, "
     "keine Konfiguration).",
     "RustDesk does not seem to be installed on this computer (no service, no program, no "
     "configuration)."},
    // Window state
    {Msg::step_restarting, "RustDesk wird neu gestartet …", "Restarting RustDesk …"},
    {Msg::close_while_busy,
     "Ein Vorgang läuft noch. Ein Abbruch jetzt könnte RustDesk gestoppt zurücklassen.\n\n"
     "Soll das Fenster geschlossen werden, sobald der Vorgang beendet ist?",
     "An operation is still running. Stopping it now could leave RustDesk stopped.\n\n"
     "Close the window as soon as the operation has finished?"},
    // Backups, the last result, and entries that differ from RustDesk's
    {Msg::open_backups, "Sicherungsordner öffnen", "Open backup folder"},
    {Msg::no_backups, "Es gibt noch keine Sicherungen.", "There are no backups yet."},
    {Msg::result_declined, "Nicht umgeschaltet: Sie haben Nein gewählt", "Not switched: you chose No"},
    {Msg::result_partial, "; nicht für jede Datei (siehe Protokoll)", "; not for every file (see the log)"},
    {Msg::result_failed, "{action} fehlgeschlagen: ", "{action} failed: "},
    {Msg::entries_not_active, "Die Eingaben sind noch nicht aktiv.", "These entries are not active yet."},
    // The server check: one line per server, "<server> <target>: <result>"
    {Msg::check_rendezvous, "ID-Server", "ID server"},
    {Msg::check_key, "Schlüssel", "Key"},
    {Msg::check_relay, "Relay-Server", "Relay server"},
    {Msg::check_api, "API-Server", "API server"},
    {Msg::check_id_server, "antwortet als RustDesk-ID-Server", "answers as a RustDesk ID server"},
    {Msg::check_relay_forwards, "leitet Daten weiter", "passes data on"},
    {Msg::check_relay_key_rejected, "hat die Verbindung sofort geschlossen: Er hat einen anderen Schlüssel",
     "closed the connection at once: it has a different key"},
    {Msg::check_relay_needs_key, "hat die Verbindung sofort geschlossen: Er verlangt den Schlüssel des Servers",
     "closed the connection at once: it needs the server's key"},
    {Msg::check_relay_no_forward, "nimmt Verbindungen an, leitet aber innerhalb von 3 Sekunden keine Daten weiter",
     "takes connections, but passes no data on within 3 seconds"},
    {Msg::check_not_relay, "antwortet, aber nicht als RustDesk-Relay-Server",
     "answers, but not as a RustDesk relay server"},
    {Msg::check_api_answers, "antwortet als RustDesk-API-Server", "answers as a RustDesk API server"},
    {Msg::check_api_status, "antwortet mit dem HTTP-Status", "answers with HTTP status"},
    {Msg::check_not_api, "antwortet, aber nicht als RustDesk-API-Server",
     "answers, but not as a RustDesk API server"},
    {Msg::check_certificate, "das Zertifikat des Servers wird nicht anerkannt",
     "the server's certificate is not accepted"},
    {Msg::check_key_accepted, "vom ID-Server angenommen", "accepted by the ID server"},
    {Msg::check_key_rejected, "vom ID-Server abgelehnt: Er hat einen anderen Schlüssel",
     "rejected by the ID server: it has a different key"},
    {Msg::check_key_unclear, "die Antwort des ID-Servers nimmt ihn weder an, noch lehnt sie ihn ab",
     "the ID server's answer neither accepts nor rejects it"},
    {Msg::check_key_skipped, "nicht geprüft, weil der ID-Server nicht als solcher antwortet",
     "not checked, as the ID server does not answer as one"},
    {Msg::check_key_form,
     "Warnung: nicht die übliche Form eines RustDesk-Schlüssels (44 Zeichen, Base64 von 32 Bytes)",
     "warning: not the usual form of a RustDesk key (44 characters, the base64 form of 32 bytes)"},
    {Msg::check_not_found, "Name nicht gefunden", "name not found"},
    {Msg::check_refused, "Verbindung abgelehnt", "connection refused"},
    {Msg::check_timed_out, "keine Antwort innerhalb von 3 Sekunden", "no answer within 3 seconds"},
    {Msg::check_not_rustdesk, "antwortet, aber nicht als RustDesk-ID-Server",
     "answers, but not as a RustDesk ID server"},
    {Msg::check_closed, "hat die Verbindung ohne Antwort geschlossen",
     "closed the connection without an answer"},
    {Msg::check_connect_failed, "Verbindung fehlgeschlagen", "connection failed"},
    {Msg::check_not_checked, "nicht geprüft", "not checked"},
    {Msg::problem_space, "der Eintrag enthält ein Leerzeichen", "the entry contains a space"},
    {Msg::problem_no_host, "kein Servername", "no server name"},
    {Msg::problem_bad_port, "der Port muss eine Zahl von 1 bis 65535 sein",
     "the port must be a number from 1 to 65535"},
    {Msg::problem_bad_brackets, "eine IPv6-Adresse steht so: [Adresse] oder [Adresse]:Port",
     "an IPv6 address is written [address] or [address]:port"},
    {Msg::problem_bad_character, "ein Zeichen, das kein Servername enthält",
     "a character no server name contains"},
    {Msg::problem_not_ascii,
     "ein Name in anderer Schrift: bitte seine ASCII-Form (xn--…) angeben, wie sie der "
     "DNS-Anbieter zeigt",
     "a name in another script: please give its ASCII form (xn--...), as the DNS provider shows "
     "it"},
    {Msg::problem_no_scheme, "die URL muss mit http:// oder https:// beginnen",
     "the URL must begin with http:// or https://"},
    {Msg::check_failed,
     "Die Serverprüfung ist fehlgeschlagen; es wurde nichts geändert. Bitte die Eingaben "
     "prüfen (oder ohne Prüfung umschalten: --no-check).",
     "The server check failed; nothing was changed. Please check the entries (or switch without "
     "the check: --no-check)."},
    {Msg::check_ask_anyway,
     "Die Serverprüfung ist fehlgeschlagen:\n\n{lines}\n\nMit Servern, die nicht antworten "
     "oder den Schlüssel ablehnen, ist dieser Rechner über RustDesk womöglich nicht mehr "
     "erreichbar.\n\nTrotzdem auf diese Server umschalten?",
     "The server check failed:\n\n{lines}\n\nWith servers that don't answer or reject the key, "
     "this computer may no longer be reachable through RustDesk.\n\nSwitch to these servers "
     "anyway?"},
    {Msg::check_servers, "Server testen", "Test servers"},
    {Msg::tooltip_check,
     "Prüfen, ob die eingetragenen Server antworten und den Schlüssel annehmen, ohne etwas zu "
     "ändern. Ein ohne Schlüssel gestarteter ID-Server nimmt jeden Schlüssel an.",
     "Check whether the entered servers answer and accept the key, without changing anything. "
     "An ID server started without a key accepts every key."},
    // The compliance check
    {Msg::compliance_passed, "Prüfung bestanden", "Check passed"},
    {Msg::compliance_failed, "Prüfung nicht bestanden", "Check failed"},
    {Msg::compliance_no_config, "keine RustDesk-Konfiguration vorhanden",
     "no RustDesk configuration found"},
    {Msg::compliance_other_server, "nennt einen anderen ID-Server:", "names another ID server:"},
    // RustDesk's server configuration string in the window
    {Msg::paste_config, "Serverkonfiguration einfügen", "Paste server configuration"},
    {Msg::copy_config, "Serverkonfiguration kopieren", "Copy server configuration"},
    {Msg::config_pasted,
     "Serverkonfiguration in die Felder übernommen (noch nicht aktiviert)",
     "Server configuration put into the fields (not activated yet)"},
    {Msg::config_copied, "Serverkonfiguration in die Zwischenablage kopiert",
     "Server configuration copied to the clipboard"},
    {Msg::config_not_usable, "Die Zwischenablage enthält keine brauchbare Serverkonfiguration",
     "The clipboard holds no usable server configuration"},
    // Backup sets, undo, preview and history
    {Msg::action_custom, "eigene Server", "own servers"},
    {Msg::action_public, "öffentliche Server", "public servers"},
    {Msg::action_undo, "rückgängig", "undo"},
    {Msg::no_backup_sets, "Es gibt keine Sicherungssätze.", "There are no backup sets."},
    {Msg::first_backups, "Erste Sicherungen (vor der ersten Änderung durch Zielweiche)",
     "First backups (before Zielweiche first changed the file)"},
    {Msg::trail_failed, "Hinweis: Verlauf konnte nicht geschrieben werden",
     "Note: the history could not be written"},
    {Msg::undo_menu, "Letzte Umschaltung rückgängig machen", "Undo last switch"},
    {Msg::undo_confirm, "Die Umschaltung vom {time} rückgängig machen?", "Undo the switch of {time}?"},
    {Msg::undo_confirm_note,
     "RustDesk wird dafür beendet und wieder gestartet. Der jetzige Stand wird vorher gesichert.",
     "RustDesk is stopped and started again for it. The current state is backed up first."},
    {Msg::restored, "Wiederhergestellt", "Restored"},
    {Msg::removed_again, "Entfernt (gab es vor der Umschaltung nicht)",
     "Removed (did not exist before the switch)"},
    {Msg::edited_since, "hatte sich seit der Umschaltung geändert", "had changed since the switch"},
    {Msg::no_backup_set, "Es gibt keine Umschaltung, die rückgängig gemacht werden kann.",
     "There is no switch to undo."},
    {Msg::dry_run_stop, "RustDesk würde beendet und wieder gestartet.",
     "RustDesk would be stopped and started again."},
    {Msg::dry_run_no_stop, "RustDesk würde nicht beendet.", "RustDesk would not be stopped."},
    {Msg::dry_run_note, "Probelauf: nichts wurde geändert.", "Dry run: nothing was changed."},
    {Msg::only_line_ends, "Nur Zeilenenden oder Byte-Order-Mark ändern sich",
     "Only line ends or the byte-order mark change"},
    {Msg::set_not_recorded,
     "Warnung: diese Umschaltung kann nicht rückgängig gemacht werden: ihr Sicherungssatz "
     "konnte nicht vermerkt werden",
     "Warning: this switch cannot be undone: its backup set could not be recorded"},
    {Msg::retention_failed, "Hinweis: Alte Sicherungen konnten nicht aufgeräumt werden",
     "Note: old backups could not be cleaned up"},
    {Msg::would_remove, "Würde entfernt (gab es vor der Umschaltung nicht)",
     "Would be removed (did not exist before the switch)"},
    {Msg::servers_public, "öffentlich", "public"},
    {Msg::one_file, "1 Datei", "1 file"},
    {Msg::files_count, "{n} Dateien", "{n} files"},
    {Msg::restored_from, "Aus der Sicherung vom {time} zurückgeholt (angelegt vor: {action})",
     "Restored from the backup of {time} (made before: {action})"},
    {Msg::would_restore, "Würde Satz {n} zurückholen: die Sicherung vom {time} (angelegt vor: {action})",
     "Would restore set {n}: the backup of {time} (made before: {action})"},
    {Msg::kept_in, "der bisherige Stand liegt in", "what was there is kept in"},
    {Msg::set_gone, "Diesen Sicherungssatz gibt es nicht (mehr); die Liste zeigt die vorhandenen.",
     "That backup set is not there (any more); the list shows those there are."},
    {Msg::backups_menu, "Sicherungssätze …", "Backups …"},
    {Msg::backups_title, "Sicherungssätze", "Backup sets"},
    {Msg::backups_list, "Sätze (1 ist der neueste):", "Sets (1 is the newest):"},
    {Msg::backups_preview, "Vorschau: was das Zurückholen ändern würde",
     "Preview: what restoring it would change"},
    {Msg::restore_button, "Zurückholen", "Restore"},
    {Msg::restore_confirm, "Die Sicherung vom {time} (angelegt vor: {action}) zurückholen?",
     "Restore the backup of {time} (made before: {action})?"},
    {Msg::restore_while_busy,
     "Im Hauptfenster läuft noch ein Vorgang. Die Sicherung kann zurückgeholt werden, sobald er beendet ist.",
     "An operation is still running in the main window. The backup can be restored once it has finished."},
    {Msg::app_name_label, "RustDesk-Client:", "RustDesk client:"},
    {Msg::invalid_app_name,
     "Das ist kein Name eines RustDesk-Clients (nur Buchstaben, Ziffern, '-', '_' und '.'; "
     "nicht leer, nicht '.' oder '..'):",
     "That is no RustDesk client's name (letters, digits, '-', '_' and '.' only; not empty, "
     "not '.' or '..'):"},
    {Msg::confirm_restart,
     "RustDesk jetzt neu starten?\n\nDienst und Programm von RustDesk werden beendet und wieder "
     "gestartet. Eine Verbindung über RustDesk, vielleicht diese, bricht dabei kurz ab.",
     "Restart RustDesk now?\n\nRustDesk's service and program are stopped and started again. "
     "A connection through RustDesk, perhaps this one, drops for a moment."},
    {Msg::confirm_public,
     "RustDesk auf die öffentlichen Server umstellen?\n\nDie eigenen Serverdaten werden aus den "
     "Dateien von RustDesk entfernt, und RustDesk startet neu. Eine Verbindung über RustDesk, "
     "vielleicht diese, bricht dabei kurz ab.",
     "Switch RustDesk to the public servers?\n\nThe own server settings are removed from "
     "RustDesk's files and RustDesk restarts. A connection through RustDesk, perhaps this one, "
     "drops for a moment."},
    {Msg::missing_rendezvous_option,
     "Kein ID-/Rendezvous-Server angegeben: --rendezvous HOST[:PORT] angeben (oder einen mit "
     "--save-settings speichern).",
     "No ID / rendezvous server given: add --rendezvous HOST[:PORT] (or save one with "
     "--save-settings)."},
    {Msg::taken_from_saved, "Aus den gespeicherten Eingaben übernommen:",
     "Taken from the saved entries:"},
    {Msg::key_word, "Schlüssel", "key"},
    // The window's last-result line and busy line
    {Msg::result_check_passed, "Serverprüfung bestanden ({n} von {total})", "Server check passed ({n} of {total})"},
    {Msg::result_check_failed, "Serverprüfung fehlgeschlagen: {reason}", "Server check failed: {reason}"},
    {Msg::result_custom, "Auf eigene Server umgeschaltet ({subject})", "Switched to own servers ({subject})"},
    {Msg::result_public, "Auf öffentliche Server umgeschaltet", "Switched to public servers"},
    {Msg::result_undo, "Rückgängig gemacht: die Umschaltung vom {subject}", "Undone: the switch of {subject}"},
    {Msg::result_restart, "RustDesk neu gestartet", "RustDesk restarted"},
    {Msg::result_restarted_too, "; RustDesk neu gestartet", "; RustDesk restarted"},
    {Msg::result_nothing, "Nichts geändert: Die Dateien hatten diese Server schon",
     "Nothing changed: the files already had these servers"},
    {Msg::run_custom, "Umschaltung auf eigene Server ({subject})", "Switch to own servers ({subject})"},
    {Msg::run_public, "Umschaltung auf öffentliche Server", "Switch to public servers"},
    {Msg::run_undo, "Rückgängigmachen der Umschaltung vom {subject}", "Undo of the switch of {subject}"},
    {Msg::run_restart, "Neustart von RustDesk", "Restart of RustDesk"},
    {Msg::step_checking, "Server werden geprüft (bis zu {seconds} s) …", "Checking servers (up to {seconds} s) …"},
    {Msg::step_switching, "RustDesk wird beendet, die Dateien geschrieben, RustDesk gestartet …",
     "Stopping RustDesk, writing the files, starting RustDesk …"},
    {Msg::step_undoing, "RustDesk wird beendet, die Dateien zurückgeholt, RustDesk gestartet …",
     "Stopping RustDesk, restoring the files, starting RustDesk …"},
    {Msg::time_limit_passed, "{program} wurde nicht innerhalb von {seconds} Sekunden fertig und wurde beendet.",
     "{program} did not finish within {seconds} seconds and was ended."},
    // A run that ended between stopping RustDesk and starting it again
    {Msg::interrupted_run, "RustDesk wurde von einem abgebrochenen Lauf angehalten zurückgelassen",
     "RustDesk was left stopped by an interrupted run"},
    {Msg::started_again, "es wurde wieder gestartet.", "it was started again."},
    {Msg::starts_again_next,
     "die nächste Umschaltung, Rückgängig oder der Neustart von RustDesk startet es wieder",
     "the next switch, undo or restart of RustDesk starts it again"},
    {Msg::stopped_record_failed,
     "Hinweis: Vermerk für einen abgebrochenen Lauf konnte nicht geschrieben werden",
     "Note: the note for an interrupted run could not be written"},
    {Msg::saved_app_not_client,
     "Warnung: kein solcher RustDesk-Client ist hier installiert, es gilt RustDesk; gespeichert war",
     "Warning: no such RustDesk client is installed here, so RustDesk is meant; the saved name was"},
    {Msg::app_not_installed, "Hier ist kein RustDesk-Client dieses Namens installiert",
     "No RustDesk client of this name is installed here"},
    // The choice of the RustDesk client
    {Msg::client_menu, "RustDesk-Client…", "RustDesk client…"},
    {Msg::client_title, "RustDesk-Client", "RustDesk client"},
    {Msg::client_intro,
     "Der Client bestimmt, welchen RustDesk-Dienst und welches Programm Zielweiche stoppt und "
     "startet und wessen Konfigurationsdateien es ändert. Die Liste zeigt die Clients, die auf "
     "diesem Computer installiert sind; ein selbst gebauter Client kann auch mit Namen eingetragen "
     "werden.",
     "The client decides which RustDesk service and program Zielweiche stops and starts, and "
     "whose configuration files it changes. The list shows the clients installed on this "
     "computer; a custom-built client can also be entered by name."},
    {Msg::tooltip_client, "RustDesk selbst oder ein auf diesem Computer installierter, selbst gebauter Client",
     "RustDesk itself, or a custom-built client installed on this computer"},
    {Msg::client_use, "Diesen Client verwenden", "Use this client"},
    {Msg::cancel, "Abbrechen", "Cancel"},
    {Msg::client_changed, "Verwendeter RustDesk-Client: {name}", "RustDesk client in use: {name}"},
    {Msg::per_user_lock,
     "Hinweis: Ohne Administratorrechte hält die Sperre nur andere Läufe dieses Benutzers fern, "
     "nicht die eines Administrators.",
     "Note: without administrator rights, the lock keeps out only this user's other runs, not "
     "an administrator's."},
    // A custom-built client's built-in settings (custom.txt)
    {Msg::built_in_source, "aus den eingebauten Einstellungen des Clients",
     "from the client's built-in settings"},
    {Msg::built_in_defaults, "Der Client hat eingebaute Standardserver",
     "The client has built-in default servers"},
    {Msg::built_in_keeps, "RustDesk verwendet weiterhin", "RustDesk keeps using"},
    {Msg::built_in_servers, "in diesen Client sind seine Server eingebaut",
     "this client has its servers built in"},
    {Msg::built_in_key, "den eingebauten Schlüssel", "the built-in key"},
    {Msg::public_sign_in,
     "Die öffentlichen RustDesk-Server verlangen auf beiden Seiten die Anmeldung bei einem "
     "RustDesk-Konto; dieser Computer ist dann nur erreichbar, wenn er ebenfalls angemeldet ist.",
     "RustDesk's public servers require signing in to a RustDesk account on both sides; this "
     "computer can then be reached only when it is signed in too."},
#include "texts/machine_texts.inc"
#include "texts/usage_texts.inc"
};

// Every identifier has its row, in the order of the enumeration, so a
// lookup is an index and a forgotten or misplaced row doesn't compile.
constexpr bool rows_in_order() {
  // Compares each row's identifier with its index. If the subtitle row (number 3) were dropped,
  // the language row (number 4) would move to index 3, and 4 != 3 ends the loop with false; a
  // doubled row fails in the same way at its second copy. The null tests have to come before the
  // tests of the first character: reading through a null pointer isn't allowed in a constant
  // expression, so with the order reversed a missing text would make the evaluation itself an
  // error instead of giving false. An empty text fails because its first character is the
  // terminating zero.
  for (size_t i = 0; i < std::size(ENTRIES); ++i)
    if (static_cast<size_t>(ENTRIES[i].id) != i || !ENTRIES[i].de || !ENTRIES[i].en ||
        !*ENTRIES[i].de || !*ENTRIES[i].en)
      return false;
  // Catches what the loop can't see: rows missing at the end. Without the last row, each remaining
  // one still sits at its own index and the loop passes, but the table then has one row fewer than
  // COUNT. The comparison relies on COUNT being the last enumerator and on the enumerators having
  // no explicit values, so that they number 0, 1, 2 and so on and COUNT equals how many stand
  // before it. COUNT itself gets no row: one added for it at the end would pass the loop, but make
  // the table one row too long here.
  return std::size(ENTRIES) == static_cast<size_t>(Msg::COUNT);
}
// Runs the check during compilation, so it costs nothing at run time. A new text needs an
// enumerator in Msg and a row at the same place in the table or in the .inc file that holds its
// neighbours; doing only one of the two stops the build here. The message is the same for a wrong
// order, a missing row and an empty text, and doesn't say which row is meant. Swapped languages or
// differing names in braces pass, as the check doesn't look into the wording. A row inserted in
// the middle shifts the numbers after it, so they identify a text only within one build.
static_assert(rows_in_order(), "one row per text identifier, in enumeration order");

}  // namespace

// Returns a string of its own on each call, so the caller may fill in or append to the result
// without touching the table. Names in braces come back as they stand; replacing them is the
// caller's part. The language is an argument and isn't remembered here: after a change of
// language, strings fetched earlier keep their old wording until the caller asks for them again.
std::string tr(Msg id, Language language) {
  // Precondition: id is one of the named texts, not COUNT, whose number is one past the last row;
  // the index isn't tested here. The cast is needed because a scoped enumeration doesn't convert
  // to an integer by itself. For Msg::language_name, the third enumerator, the index is 2, which
  // is the row with "Deutsch" and "English". The reference avoids copying the row.
  const Entry& e = ENTRIES[static_cast<size_t>(id)];
  // German is the fallback here just as in language_from_code: a code such as "fr" becomes
  // Language::German there and picks de here. With Msg::close, English gives "Close" and German
  // "Schließen". The return builds a std::string from the chosen pointer, which must not be null;
  // the compile-time check guarantees that, and also that the result is not empty. A third
  // language would need a further column in Entry, a further test in rows_in_order and a case
  // here, or it would silently show German.
  return language == Language::English ? e.en : e.de;
}

}  // namespace zw
