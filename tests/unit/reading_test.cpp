/*
 * Pins down how RustDesk configuration text is read and turned into a mode and a status text. The
 * first tests feed single lines and whole TOML texts to the parsing functions; later ones put
 * files on a fake machine, scan them and compare the report as the user would see it. Data runs
 * from text to view, from view to mode, and from the modes of several files to one effective mode.
 * The status tests add the service state, rights and paths, so a change in parsing can show up
 * there too.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "config/reading.h"
#include "env/locations.h"
#include "ops/status.h"
#include "fakes.h"
#include "texts/status_text.h"
#include "texts/note.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::TestMachine;
using std::nullopt;
using Opt = std::optional<std::string>;

// The name runs from the first bracket to the first closing one, so [[peers]] gives "[peers" and
// []options] gives nothing because its name is empty. Text after the closing bracket is ignored.
// Names come back trimmed and in lower case, unlike in RustDesk's own view below, where [Options]
// is a different table.
TEST(Grammar, TableHeaders) {
  struct Case { std::string line; Opt name; } cases[] = {
      {"[options]", "options"},
      {"  [options] # note", "options"},
      {"[ Options ]", "options"},
      {"[options.extra]", "options.extra"},
      {"[[peers]]", "[peers"},
      {"[socks]x", "socks"},
      {"\xE3\x80\x80[options]\xC2\xA0", "options"},
      {"[]", nullopt},
      {"[]options]", nullopt},
      {"[options", nullopt},
      {"options]", nullopt},
      {"# [options]", nullopt},
      {"", nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(table_header_name(c.line), c.name) << c.line;
}

// Only bare ASCII keys followed by an equals sign count. Dotted, quoted and non-ASCII keys give no
// name, so a caller that goes by key_name leaves such lines alone. Case is kept: Key_1 stays
// Key_1.
TEST(Grammar, KeyLinesForRemoval) {
  struct Case { std::string line; Opt key; } cases[] = {
      {"key = 'v'", "key"},
      {"  custom-rendezvous-server='h'  ", "custom-rendezvous-server"},
      {"\tKey_1 \t=\t x", "Key_1"},
      {"key =", "key"},
      {"key", nullopt},
      {"= v", nullopt},
      {"# key = v", nullopt},
      {"options.key = 'v'", nullopt},
      {"\"key\" = 'v'", nullopt},
      {"k\xC3\xA4y = v", nullopt},
      {"[options]", nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_name(c.line), c.key) << c.line;
}

// What RustDesk reads, table by table, from the forms TOML allows.
TEST(RustDeskView, ServerValuesAsRustDeskReadsThem) {
  using Map = std::map<std::string, std::string>;
  // Extraction returns only the server-related keys, which is why "other" is missing from the
  // first result. RustDesk takes options as a table of strings, so one number or sub-table in it
  // drops the whole table, while broken TOML empties the top values as well. The texts with NUL
  // bytes carry an explicit length (27 and 12 bytes), since a plain literal would end at its first
  // NUL.
  struct Case { const char* name; std::string text; Map top, options; } cases[] = {
      {"plain", "rendezvous_server = 'a'\nrelay_server = \"r\"\n[options]\nkey = 'K'\nother = 'x'\n",
       {{"rendezvous_server", "a"}, {"relay_server", "r"}}, {{"key", "K"}}},
      {"byte-order mark and CR LF", "\xEF\xBB\xBFrendezvous_server = 'a'\r\n[options]\r\n",
       {{"rendezvous_server", "a"}}, {}},
      {"escapes decoded", "[options]\nrelay-server = \"r\\u0041#\\\"\" # note\n", {},
       {{"relay-server", "rA#\""}}},
      {"quoted table name", "[\"options\"]\ncustom-rendezvous-server = 'h'\n", {},
       {{"custom-rendezvous-server", "h"}}},
      {"dotted keys", "options.custom-rendezvous-server = 'h'\noptions.key = 'K'\n", {},
       {{"custom-rendezvous-server", "h"}, {"key", "K"}}},
      {"inline table", "options = { api-server = 'http://a', \"key\" = 'K' }\n", {},
       {{"api-server", "http://a"}, {"key", "K"}}},
      {"capitals are another table", "[Options]\ncustom-rendezvous-server = 'h'\n", {}, {}},
      {"a sub-table empties options", "[options]\nkey = 'K'\n[options.extra]\nx = 'y'\n", {}, {}},
      {"a number empties options", "[options]\nkey = 'K'\nx = 1\n", {}, {}},
      {"top keys below a table", "[socks]\nrendezvous_server = 'a'\n", {}, {}},
      {"not TOML", "rendezvous_server = 'a'\n[options\n", {}, {}},
      {"a second options table", "[options]\nkey = 'a'\n[options]\nkey = 'b'\n", {}, {}},
      {"NUL byte", std::string("rendezvous_server = 'a'\n#\0\n", 27), {}, {}},
      {"UTF-16", std::string("\xFF\xFEr\0=\0'\0a\0'\0", 12), {}, {}},
      {"invalid UTF-8", "rendezvous_server = 'a\xFF'\n", {}, {}},
  };
  for (const auto& c : cases) {
    // The view keeps the two maps apart: a dotted or inline options entry must land in the same
    // map as one below an [options] header.
    const ServerValues v = extract_server_values(c.text);
    EXPECT_EQ(v.top, c.top) << c.name;
    EXPECT_EQ(v.options, c.options) << c.name;
  }
  // Two grades of failure: a syntax error makes the whole view unreadable, while a non-string
  // option only fills options_problem and leaves the top-level keys usable. An empty text is a
  // readable file without settings.
  EXPECT_FALSE(rustdesk_view("[options\n").readable());
  EXPECT_NE(rustdesk_view("[options]\nx = 1").options_problem, "");
  EXPECT_TRUE(rustdesk_view("").readable());
}

TEST(Mode, PublicMarkers) {
  // Blank values count as public because nothing is set. Otherwise the host decides, after spaces,
  // scheme, port and case are set aside: RS-NY.RustDesk.COM:21116 is public since it lies below
  // rustdesk.com.
  for (const char* v : {"", "  ", "rs-ny.rustdesk.com", "RS-NY.RustDesk.COM:21116",
                        "https://admin.rustdesk.com", " rustdesk.com "})
    EXPECT_TRUE(is_public_server_value(v)) << v;
  // Containing the word is not enough: rustdesk.example.com belongs to example.com.
  for (const char* v : {"192.0.2.10", "rustdesk.example.com", "rust-desk.com"})
    EXPECT_FALSE(is_public_server_value(v)) << v;
}

TEST(Mode, DetectMode) {
  const Mode P = Mode::Public, C = Mode::Custom;
  // Top-level values are weighed by whether they name a public host, but a non-blank server option
  // means Custom even if it names one, as custom-api-server shows. A key by itself changes
  // nothing. Options that RustDesk would drop or can't read don't count, so those files come out
  // as Public.
  struct Case { const char* name; std::string text; Mode mode; } cases[] = {
      {"empty", "", P},
      {"only the key option", "[options]\nkey = 'abc'", P},
      {"public top-level value", "rendezvous_server = 'rs-ny.rustdesk.com:21116'", P},
      {"public plus own relay",
       "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nrelay_server = '192.0.2.20'", C},
      {"empty quoted top value", "rendezvous_server = ''", P},
      {"own top value", "rendezvous_server = '192.0.2.10'", C},
      {"custom-rendezvous-server", "[options]\ncustom-rendezvous-server = 'h'", C},
      {"custom option naming a public host",
       "[options]\ncustom-api-server = 'https://admin.rustdesk.com'", C},
      {"relay-server", "[options]\nrelay-server = 'relay.example'", C},
      {"api-server", "[options]\napi-server = 'http://api.example'", C},
      {"blank options", "[options]\ncustom-rendezvous-server = ' '\nrelay-server = ''", P},
      {"dotted options key", "options.custom-rendezvous-server = 'h'", C},
      {"quoted options header", "[\"options\"]\ncustom-rendezvous-server = 'h'", C},
      {"inline options table", "options = {custom-rendezvous-server = 'h'}", C},
      {"commented option", "[options]\n# custom-rendezvous-server = 'h'", P},
      {"options dropped for a sub-table",
       "[options]\ncustom-rendezvous-server = 'h'\n[options.extra]\na = 'b'", P},
      {"not readable by RustDesk", "[options]\ncustom-rendezvous-server = 'h'\n[", P},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_mode(rustdesk_view(c.text)), c.mode) << c.name;
}

TEST(Mode, LabelsAndCodes) {
  EXPECT_EQ(mode_label(Mode::Custom, Language::English), "Own server settings");
  EXPECT_EQ(mode_label(Mode::Partial, Language::German), "Konfiguration teilweise nicht lesbar");
  EXPECT_EQ(mode_label(Mode::Public, Language::English), "Public RustDesk servers");
  // Codes take no language, so they stay the same whatever the user's language is.
  EXPECT_EQ(mode_code(Mode::Public), "public");
  EXPECT_EQ(mode_code(Mode::Custom), "custom");
  EXPECT_EQ(mode_code(Mode::Partial), "partial");
}

// The three places a configuration can lie, on one fake machine. The order of the members matters:
// they are initialized from top to bottom, and the paths are worked out from t, which therefore
// has to come first.
struct Files {
  TestMachine t;
  std::string user = rustdesk_config_file(t.env);
  std::string service = rustdesk_service_config_file(t.env);
  std::string program_data = t.file("ProgramData/RustDesk/config/RustDesk2.toml");
};

const char* OWN = "[options]\ncustom-rendezvous-server = '192.0.2.10'\n";
// Names a public host with a port and has an empty options table, so it reads as Public.
const char* PUBLIC_FILE = "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n[options]\n";

TEST(Mode, EffectiveModeOverAllCandidates) {
  {
    Files f;
    // With no file anywhere, the result is Public rather than an error.
    EXPECT_EQ(effective_mode(scan_config_files(f.t.machine)), Mode::Public);
    f.t.write(f.user, PUBLIC_FILE);
    f.t.write(f.program_data, OWN);
    // One file with own servers outweighs the public one, whichever place it lies in.
    EXPECT_EQ(effective_mode(scan_config_files(f.t.machine)), Mode::Custom);
  }
  {
    // A byte-order mark doesn't hide the first key.
    Files f;
    f.t.write(f.user, std::string("\xEF\xBB\xBF") + "rendezvous_server = '192.0.2.10'\r\n");
    EXPECT_EQ(effective_mode(scan_config_files(f.t.machine)), Mode::Custom);
  }
  // Failing to read the service's copy and failing to find out whether it exists must have the
  // same effect: the file counts as unknown, not as absent.
  for (const char* failing : {"read", "exists"}) {
    Files f;
    f.t.write(f.user, OWN);
    f.t.write(f.service, PUBLIC_FILE);
    f.t.fs.fail(failing, "ServiceProfiles");
    // A Custom file that was read settles the answer; the unreadable one couldn't change it.
    EXPECT_EQ(effective_mode(scan_config_files(f.t.machine)), Mode::Custom) << failing;
    f.t.write(f.user, PUBLIC_FILE);
    // Now all that could be read is public, but the unreadable copy might hold own servers, so
    // Public would claim too much.
    EXPECT_EQ(effective_mode(scan_config_files(f.t.machine)), Mode::Partial) << failing;
  }
}

TEST(Status, NoRustDeskAtAllIsSaid) {
  Files f;
  // Has to be set: a service the test doesn't mention is reported as unknown, as the German
  // listing below shows.
  f.t.services.set("RustDesk", ServiceState::Kind::Missing);
  // Compares the whole text, so an added, dropped or reordered line fails here. As none of the
  // three files exists, no list of files follows.
  EXPECT_EQ(status_text(status_report(f.t.machine).shown, Language::English),
            "mode: Public RustDesk servers\n"
            "Administrator rights: yes\n"
            "User configuration: " + f.user + "\n"
            "Service configuration: " + f.service + "\n"
            "RustDesk EXE: not found automatically\n"
            "Settings: " + settings_file(f.t.env) + "\n"
            "RustDesk service: not installed\n"
            "Servers in use: Public RustDesk servers\n" +
            tr(Msg::no_rustdesk, Language::English));
}

// The servers in use come from the service's copy when the service is
// installed (RustDesk's window takes its settings from there), else from the
// user's; a service that can't be asked may well be installed. The state comes
// from the service manager: the status starts no process.
TEST(Status, ServersInUseComeFromTheCopyThatCounts) {
  using Kind = ServiceState::Kind;
  // Known states get a word in the user's language; one without a translation, such as
  // PAUSE_PENDING, is passed on as it is.
  struct Case { const char* name; ServiceState service; std::string state, servers; } cases[] = {
      {"service running", {Kind::Known, "RUNNING"}, "running", "ID service.example, relay r.example"},
      {"service stopped", {Kind::Known, "STOPPED"}, "stopped", "ID service.example, relay r.example"},
      {"service pausing", {Kind::Known, "PAUSE_PENDING"}, "PAUSE_PENDING",
       "ID service.example, relay r.example"},
      {"service can't be asked", {Kind::Unknown, ""}, "unknown", "ID service.example, relay r.example"},
      {"no service", {Kind::Missing, ""}, "not installed", "ID user.example"},
  };
  for (const auto& c : cases) {
    // A new machine for each case, because the lists of services asked and processes started would
    // otherwise carry over.
    Files f;
    f.t.write(f.user, "[options]\ncustom-rendezvous-server = 'user.example'\n");
    f.t.write(f.service, "[options]\ncustom-rendezvous-server = 'service.example'\n"
                         "relay-server = 'r.example'\n");
    f.t.services.states["RustDesk"] = c.service;
    const StatusReport r = status_report(f.t.machine);
    // The line breaks on both sides make the whole line match, not just its beginning.
    EXPECT_NE(status_text(r.shown, Language::English).find("\nRustDesk service: " + c.state + "\n"), std::string::npos) << c.name << status_text(r.shown, Language::English);
    EXPECT_NE(status_text(r.shown, Language::English).find("\nServers in use: " + c.servers + "\n"), std::string::npos) << c.name << status_text(r.shown, Language::English);
    // Cuts the ID server out of the expected text: for "ID service.example, relay r.example" the
    // comma is at 18, so 15 characters from position 3 are taken. Without a comma npos - 3 is
    // still huge, and substr stops at the end, giving "user.example".
    EXPECT_EQ(r.server_in_effect, c.servers.substr(3, c.servers.find(',') - 3)) << c.name;
    // Asked exactly once, and about no other service.
    EXPECT_EQ(f.t.services.asked, std::vector<std::string>{"RustDesk"}) << c.name;
    EXPECT_TRUE(f.t.proc.calls.empty()) << c.name;
  }
}

TEST(Status, ListsEachExistingFileWithItsModeOrFailure) {
  Files f;
  const std::string exe = f.t.file("Program Files/RustDesk/rustdesk.exe");
  f.t.write(exe, "");
  f.t.write(f.user, OWN);
  f.t.write(f.service, PUBLIC_FILE);
  // The added sub-table makes RustDesk drop the options, so this file is listed as public despite
  // its own server.
  f.t.write(f.program_data, std::string(OWN) + "[options.extra]\n");
  f.t.fs.fail("read", "ServiceProfiles", "Zugriff verweigert (5)");
  f.t.rights.admin = false;
  // The mode weighs all files and finds the user's own server, while the servers in use follow the
  // service's copy, since an unknown service may be installed. The literal is split after \x96
  // because the f that follows would be read as another hex digit.
  EXPECT_EQ(status_text(status_report(f.t.machine).shown, Language::German),
            "Modus: Eigene Serverdaten\n"
            "Administratorrechte: nein\n"
            "Benutzer-Konfiguration: " + f.user + "\n"
            "Dienst-Konfiguration: " + f.service + "\n"
            "RustDesk EXE: " + exe + "\n"
            "Settings: " + settings_file(f.t.env) + "\n"
            "RustDesk-Dienst: unbekannt\n"
            "Server in Gebrauch: Öffentliche RustDesk-Server\n"
            "- " + f.user + ": Eigene Serverdaten\n"
            "- " + f.service + ": nicht lesbar (Zugriff verweigert (5))\n"
            "- " + f.program_data + ": \xC3\x96" "ffentliche RustDesk-Server (RustDesk ignoriert "
            "ihre Optionen-Tabelle: options.extra is not a string)");
}

TEST(Status, AFileRustDeskCannotReadCountsAsPublicAndSaysWhy) {
  Files f;
  // The unclosed last line spoils the whole file, including the valid option above it.
  f.t.write(f.user, "[options]\ncustom-rendezvous-server = 'own'\n[options\n");
  const std::string status = status_text(status_report(f.t.machine).shown, Language::English);
  // rfind from position 0 can match only at the very start, so this checks the first line.
  EXPECT_EQ(status.rfind("mode: Public RustDesk servers\n", 0), 0u) << status;
  EXPECT_NE(status.find("- " + f.user + ": Public RustDesk servers (RustDesk cannot read this file: "),
            std::string::npos)
      << status;
}

TEST(Status, MissingVariablesTravelUp) {
  Files f;
  // Erased only after Files has worked out its paths, so the error comes from the report itself.
  f.t.env.vars.erase("APPDATA");
  try {
    status_text(status_report(f.t.machine).shown, Language::English);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "APPDATA is not set.");
  }
}

}  // namespace
}  // namespace zw
