#pragma once
// Control and menu IDs of the main window, the text windows and the Backups
// window. The window
// tests drive the real window through these, so they live in one place.
// IDOK (1) and IDCANCEL (2) are left to the dialog manager: Enter in an entry
// field sends IDOK, which nothing answers, so a stray Enter never switches.

namespace zw::ids {

// Main window: labels and fields.
inline constexpr int TITLE = 1001;
inline constexpr int LANGUAGE_LABEL = 1002;
inline constexpr int LANGUAGE_CHOICE = 1003;
// In the mode row, at the right: which RustDesk client the window means.
inline constexpr int CLIENT_IN_USE = 1042;
inline constexpr int SUBTITLE = 1004;
inline constexpr int ACTIVE_MODE_LABEL = 1005;
inline constexpr int MODE = 1006;
inline constexpr int CUSTOM_GROUP = 1007;
// Under the group: the entries differ from what RustDesk has.
inline constexpr int ENTRIES_NOTE = 1008;
inline constexpr int RENDEZVOUS_LABEL = 1010;
inline constexpr int RENDEZVOUS = 1011;
inline constexpr int RELAY_LABEL = 1012;
inline constexpr int RELAY = 1013;
inline constexpr int API_LABEL = 1014;
inline constexpr int API = 1015;
inline constexpr int KEY_LABEL = 1016;
inline constexpr int KEY = 1017;

// Main window: buttons.
inline constexpr int ACTIVATE_CUSTOM = 1020;
inline constexpr int ACTIVATE_PUBLIC = 1021;
inline constexpr int SAVE = 1022;
inline constexpr int RESTART = 1023;
inline constexpr int STATUS_BUTTON = 1024;
inline constexpr int CHECK_SERVERS = 1025;
// Under the button row: the put-back choice, and while a switch waits for
// RustDesk to come online, the two answers that end the wait.
inline constexpr int PUT_BACK_CHOICE = 1026;
inline constexpr int KEEP_ANYWAY = 1027;
inline constexpr int PUT_BACK_NOW = 1028;

// Main window: status panel, log and the busy indicator.
inline constexpr int STATUS_FRAME = 1030;
inline constexpr int STATUS = 1031;
inline constexpr int LOG_LABEL = 1032;
inline constexpr int LOG = 1033;
inline constexpr int BUSY_TEXT = 1034;
inline constexpr int BUSY_BAR = 1035;
// The sign and words of how the last action ended, left of the busy indicator.
inline constexpr int RESULT_ICON = 1036;
inline constexpr int RESULT_TEXT = 1037;

// Menu items (the menu commands arrive as WM_COMMAND like the buttons).
inline constexpr int MENU_RELOAD = 1101;
inline constexpr int MENU_RESTART = 1102;
inline constexpr int MENU_QUIT = 1103;
inline constexpr int MENU_HELP = 1104;
inline constexpr int MENU_INFO = 1105;
inline constexpr int MENU_WEBSITE = 1106;
inline constexpr int MENU_BACKUPS = 1107;
inline constexpr int MENU_CHECK = 1108;
inline constexpr int MENU_PASTE_CONFIG = 1109;
inline constexpr int MENU_COPY_CONFIG = 1110;
inline constexpr int MENU_UNDO = 1111;
inline constexpr int MENU_BACKUP_SETS = 1112;
inline constexpr int MENU_CLIENT = 1120;

// The caption and the entry of each server entry, in the order of
// PROFILE_FIELDS (rendezvous, relay, API, key).
struct FieldRow { int label, entry; };
inline constexpr FieldRow FIELD_ROWS[] = {
    {RENDEZVOUS_LABEL, RENDEZVOUS}, {RELAY_LABEL, RELAY}, {API_LABEL, API}, {KEY_LABEL, KEY}};

// The button row, left to right; the last one stands at the right edge.
inline constexpr int BUTTON_ROW[] = {ACTIVATE_CUSTOM, CHECK_SERVERS, ACTIVATE_PUBLIC, SAVE, RESTART, STATUS_BUTTON};

// The RustDesk client dialog.
inline constexpr int CLIENT_INTRO = 1301;
inline constexpr int CLIENT_LABEL = 1302;
inline constexpr int CLIENT_CHOICE = 1303;
inline constexpr int CLIENT_REASON = 1304;
inline constexpr int CLIENT_USE = 1305;
inline constexpr int CLIENT_CANCEL = 1306;

// Text windows (Help, About).
inline constexpr int TEXT_BODY = 1201;
inline constexpr int TEXT_WEBSITE = 1202;
inline constexpr int TEXT_CLOSE = 1203;
// About's button that opens the third-party notices.
inline constexpr int TEXT_EXTRA = 1204;

// The Backups window.
inline constexpr int BACKUPS_LIST_LABEL = 1301;
inline constexpr int BACKUPS_LIST = 1302;
inline constexpr int BACKUPS_PREVIEW_LABEL = 1303;
inline constexpr int BACKUPS_PREVIEW = 1304;
inline constexpr int BACKUPS_RESTORE = 1305;
inline constexpr int BACKUPS_CLOSE = 1306;
inline constexpr int BACKUPS_LIST_HEADER = 1307;  // the columns' headers over the list

}  // namespace zw::ids
