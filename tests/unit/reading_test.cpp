#include <gtest/gtest.h>

#include "common/errors.h"
#include "config/reading.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::TestMachine;
using std::nullopt;
using Opt = std::optional<std::string>;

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

TEST(Grammar, KeyLines) {
  using KV = std::optional<std::pair<std::string, std::string>>;
  struct Case { std::string line; KV reading; Opt removal; } cases[] = {
      {"key = 'v'", KV{{"key", "'v'"}}, "key"},
      {"  custom-rendezvous-server='h'  ", KV{{"custom-rendezvous-server", "'h'  "}},
       "custom-rendezvous-server"},
      {"\tKey_1 \t=\t x", KV{{"Key_1", "x"}}, "Key_1"},
      // Only white space after "=": the last white space character is the raw value.
      {"key =  \t", KV{{"key", "\t"}}, "key"},
      {"key =\xC2\xA0", KV{{"key", "\xC2\xA0"}}, "key"},
      // Nothing after "=": no key line for reading, but one for removal.
      {"key =", nullopt, "key"},
      {"key", nullopt, nullopt},
      {"= v", nullopt, nullopt},
      {"# key = v", nullopt, nullopt},
      {"options.key = 'v'", nullopt, nullopt},
      {"\"key\" = 'v'", nullopt, nullopt},
      {"k\xC3\xA4y = v", nullopt, nullopt},
      {"[options]", nullopt, nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_line_for_reading(c.line), c.reading) << c.line;
    EXPECT_EQ(key_name(c.line), c.removal) << c.line;
  }
}

TEST(Grammar, ParseTomlValue) {
  struct Case { std::string raw, value; } cases[] = {
      {"'198.51.100.7:21116'", "198.51.100.7:21116"},
      {"\"h\"  # comment", "h"},
      {"\"a#b\"", "\"a"},            // cut at "#": the opening quote has no partner
      {"''", ""},
      {"\"\"", ""},
      {"\t", ""},
      {"' x '", "x"},
      {"'", "'"},
      {"'a\"", "'a\""},
      {"\"a\\\"b\"", "a\\\"b"},      // no escape sequences interpreted
      {"1", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_toml_value(c.raw), c.value) << c.raw;
}

TEST(Grammar, ExtractServerValuesFollowsTables) {
  const std::string text =
      "\xEF\xBB\xBF" "bom_key = 1\n"
      "rendezvous_server = 'first'\r\n"
      "rendezvous_server = 'second'\r"
      "relay_server = 'r1'\n"
      "relay_server =\n"  // nothing after "=": the earlier value stays
      "api_server = \"\"\n"
      "key = 'top-level key is no server key'\n"
      "[options.extra]\n"
      "custom-rendezvous-server = 'extra'\n"
      "[ Options ] # the options table\n"
      "custom-rendezvous-server = 'own'\n"
      "relay-server = 'relay.own'\n"
      "# custom-api-server = 'commented'\n"
      "key = 'K'\n"
      "other = 'x'\n"
      "rendezvous_server = 'in options'\n"
      "[]\n"
      "api-server = 'still options'\n"
      "[[peers]]\n"
      "custom-relay-server = 'peer'\n";
  const ServerValues v = extract_server_values(text);
  EXPECT_EQ(v.top, (std::map<std::string, std::string>{
                       {"rendezvous_server", "second"}, {"relay_server", "r1"}, {"api_server", ""}}));
  EXPECT_EQ(v.options, (std::map<std::string, std::string>{{"custom-rendezvous-server", "own"},
                                                            {"relay-server", "relay.own"},
                                                            {"key", "K"},
                                                            {"api-server", "still options"}}));
}

TEST(Grammar, OnlyLfCrLfAndCrEndLines) {
  // Were VT, FF or U+2028 line ends, the second half would be a key line.
  for (const char* sep : {"\v", "\f", "\xE2\x80\xA8", "\xC2\x85", "\x1C"}) {
    const std::string text = std::string("nat_type = 1") + sep + "rendezvous_server = 'own.example'";
    EXPECT_TRUE(extract_server_values(text).top.empty()) << int(sep[0]);
    EXPECT_EQ(detect_mode_code(text), "public");
  }
}

TEST(Mode, PublicMarkers) {
  for (const char* v : {"", "  ", "rs-ny.rustdesk.com", "RS-NY.RustDesk.COM:21116",
                        "https://admin.rustdesk.com", " rustdesk.com "})
    EXPECT_TRUE(is_public_server_value(v)) << v;
  for (const char* v : {"192.0.2.10", "rustdesk.example.com", "rust-desk.com"})
    EXPECT_FALSE(is_public_server_value(v)) << v;
}

TEST(Mode, DetectModeCode) {
  struct Case { const char* name; std::string text, mode; } cases[] = {
      {"empty", "", "public"},
      {"only the key option", "[options]\nkey = 'abc'", "public"},
      {"public top-level value", "rendezvous_server = 'rs-ny.rustdesk.com:21116'", "public"},
      {"public plus own relay",
       "rendezvous_server = 'rs-ny.rustdesk.com:21116'\nrelay_server = '192.0.2.20'", "custom"},
      {"empty quoted top value", "rendezvous_server = ''", "public"},
      {"own top value", "rendezvous_server = '192.0.2.10'", "custom"},
      {"own top value cut by comment", "rendezvous_server = \"own#x\"", "custom"},
      {"custom-rendezvous-server", "[options]\ncustom-rendezvous-server = 'h'", "custom"},
      {"custom option naming a public host",
       "[options]\ncustom-api-server = 'https://admin.rustdesk.com'", "custom"},
      {"relay-server", "[options]\nrelay-server = 'relay.example'", "custom"},
      {"api-server", "[options]\napi-server = 'http://api.example'", "custom"},
      {"blank options", "[options]\ncustom-rendezvous-server = ' '\nrelay-server = ''", "public"},
      {"custom option outside options", "[options.extra]\ncustom-rendezvous-server = 'h'",
       "public"},
      {"dotted top-level key", "options.custom-rendezvous-server = 'h'", "public"},
      {"commented option", "[options]\n# custom-rendezvous-server = 'h'", "public"},
      {"top key below a table", "[socks]\nrendezvous_server = '192.0.2.10'", "public"},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_mode_code(c.text), c.mode) << c.name;
}

TEST(Mode, Labels) {
  EXPECT_EQ(mode_label("custom", "en"), "Own server settings");
  EXPECT_EQ(mode_label("partial", "de"), "Konfiguration teilweise nicht lesbar");
  EXPECT_EQ(mode_label("public", "en"), "Public RustDesk servers");
  EXPECT_EQ(mode_label("anything", "de"), "\xC3\x96" "ffentliche RustDesk-Server");
}

struct Files {
  TestMachine t;
  std::string user = rustdesk_config_file(t.env);
  std::string service = rustdesk_service_config_file(t.env);
  std::string program_data = t.file("ProgramData/RustDesk/config/RustDesk2.toml");
};

const char* OWN = "[options]\ncustom-rendezvous-server = '192.0.2.10'\n";
const char* PUBLIC = "rendezvous_server = 'rs-ny.rustdesk.com:21116'\n[options]\n";

TEST(Mode, EffectiveModeOverAllCandidates) {
  {
    Files f;
    EXPECT_EQ(detect_effective_mode_code(f.t.machine), "public");
    f.t.write(f.user, PUBLIC);
    f.t.write(f.program_data, OWN);
    EXPECT_EQ(detect_effective_mode_code(f.t.machine), "custom");
  }
  {
    // A byte-order mark doesn't hide the first key.
    Files f;
    f.t.write(f.user, std::string("\xEF\xBB\xBF") + "rendezvous_server = '192.0.2.10'\r\n");
    EXPECT_EQ(detect_effective_mode_code(f.t.machine), "custom");
  }
  for (const char* failing : {"read", "exists"}) {
    Files f;
    f.t.write(f.user, OWN);
    f.t.write(f.service, PUBLIC);
    f.t.fs.fail(failing, "ServiceProfiles");
    EXPECT_EQ(detect_effective_mode_code(f.t.machine), "custom") << failing;
    f.t.write(f.user, PUBLIC);
    EXPECT_EQ(detect_effective_mode_code(f.t.machine), "partial") << failing;
  }
}

TEST(Status, NoFilesGivesSixLines) {
  Files f;
  EXPECT_EQ(status_text(f.t.machine, "en"),
            "mode: Public RustDesk servers\n"
            "Administrator rights: yes\n"
            "User configuration: " + f.user + "\n"
            "Service configuration: " + f.service + "\n"
            "RustDesk EXE: not found automatically\n"
            "Settings: " + settings_file(f.t.env));
}

TEST(Status, ListsEachExistingFileWithItsModeOrFailure) {
  Files f;
  const std::string exe = f.t.file("Program Files/RustDesk/rustdesk.exe");
  f.t.write(exe, "");
  f.t.write(f.user, OWN);
  f.t.write(f.service, PUBLIC);
  f.t.write(f.program_data, PUBLIC);
  f.t.fs.fail("read", "ServiceProfiles", "Zugriff verweigert (5)");
  f.t.rights.admin = false;
  EXPECT_EQ(status_text(f.t.machine, "de"),
            "Modus: Eigene Serverdaten\n"
            "Administratorrechte: nein\n"
            "Benutzer-Konfiguration: " + f.user + "\n"
            "Dienst-Konfiguration: " + f.service + "\n"
            "RustDesk EXE: " + exe + "\n"
            "Settings: " + settings_file(f.t.env) + "\n"
            "- " + f.user + ": Eigene Serverdaten\n"
            "- " + f.service + ": nicht lesbar (Zugriff verweigert (5))\n"
            "- " + f.program_data + ": \xC3\x96" "ffentliche RustDesk-Server");
}

TEST(Status, MissingVariablesTravelUp) {
  Files f;
  f.t.env.vars.erase("APPDATA");
  try {
    status_text(f.t.machine, "en");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "APPDATA is not set.");
  }
}

TEST(Reading, UserConfig) {
  Files f;
  EXPECT_EQ(read_user_config(f.t.machine), "");
  f.t.write(f.user, "\xEF\xBB\xBFk = '\xFE'\n");
  EXPECT_EQ(read_user_config(f.t.machine), "k = '\xEF\xBF\xBD'\n");
  f.t.fs.fail("read", "RustDesk2.toml");
  EXPECT_THROW(read_user_config(f.t.machine), IoError);
}

}  // namespace
}  // namespace zw
