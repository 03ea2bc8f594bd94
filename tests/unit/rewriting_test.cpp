/*
 * Checks the rewriting of RustDesk's TOML settings text, in which the servers stand both as
 * top-level keys and in the [options] table. insert_custom_server_settings removes the server
 * lines found and writes those of a profile; public_server_config just removes them. Both take the
 * whole text and return a new one, so the tests compare complete strings, blank lines included.
 * The cases cover quoting, default ports, forms of the options table, values that span lines, and
 * texts that must be refused because the result would not be valid TOML. The last test ties the
 * two functions together: removing the servers before inserting new ones must change nothing.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "config/rewriting.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Passes the values on as they are, spaces included, so that trimming is left to the code under
// test. Left-out entries are empty, and an empty relay, API or key writes no line.
Profile profile(std::string rendezvous, std::string relay = "", std::string api = "",
                std::string key = "") {
  return {rendezvous, relay, api, key};
}

// Names a server at the top level and in [options], with the quotes and order of a settings file.
// Other keys stand around those lines, so a test sees whether they survive in place.
const char* const RUSTDESK_FILE =
    "#local settings\n"
    "rendezvous_server = '198.51.100.7:21116'\n"
    "nat_type = 1\n"
    "serial = 0\n"
    "\n"
    "[options]\n"
    "custom-rendezvous-server = '198.51.100.7'\n"
    "local-ip-addr = '192.168.1.20'\n";

TEST(Rewriting, WorkedExample) {
  EXPECT_EQ(insert_custom_server_settings(RUSTDESK_FILE, profile("192.0.2.10:21116", "192.0.2.20")),
            "#local settings\n"
            "rendezvous_server = \"192.0.2.10:21116\"\n"
            "relay_server = \"192.0.2.20\"\n"
            "\n"
            "nat_type = 1\n"
            "serial = 0\n"
            "\n"
            "[options]\n"
            "custom-rendezvous-server = \"192.0.2.10\"\n"
            "custom-relay-server = \"192.0.2.20\"\n"
            "relay-server = \"192.0.2.20\"\n"
            "local-ip-addr = '192.168.1.20'");
  // The old server lines go from both places, and nothing is put in their place, not even a blank
  // line after the comment.
  EXPECT_EQ(public_server_config(RUSTDESK_FILE),
            "#local settings\n"
            "nat_type = 1\n"
            "serial = 0\n"
            "\n"
            "[options]\n"
            "local-ip-addr = '192.168.1.20'");
}

TEST(Rewriting, AllEntriesInRustDesksOrder) {
  // Spaces and tabs around each entry are trimmed before it is written. The key appears only in
  // [options], and the API address is the same in all three places. The relay loses its own
  // default port, 21117, in the options.
  EXPECT_EQ(insert_custom_server_settings(
                "[options]\n", profile(" h.example:21116 ", "r.example:21117 ",
                                       " https://api.example", " abc=\t")),
            "rendezvous_server = \"h.example:21116\"\n"
            "relay_server = \"r.example:21117\"\n"
            "api_server = \"https://api.example\"\n"
            "\n"
            "[options]\n"
            "custom-rendezvous-server = \"h.example\"\n"
            "custom-relay-server = \"r.example\"\n"
            "relay-server = \"r.example\"\n"
            "custom-api-server = \"https://api.example\"\n"
            "api-server = \"https://api.example\"\n"
            "key = \"abc=\"");
}

TEST(Rewriting, TomlQuoteKeepsEveryValueValid) {
  struct Case { std::string in, out; } cases[] = {
      {"host", "\"host\""},
      {"a\\b\"c", "\"a\\\\b\\\"c\""},
      {"\t\n\r\b\f", "\"\\t\\n\\r\\b\\f\""},
      {std::string("x\0y", 3) + "\x1F\x7F", "\"x\\u0000y\\u001F\\u007F\""},
      {"\xC3\xA4 \xE2\x80\xA8", "\"\xC3\xA4 \xE2\x80\xA8\""},  // printable beyond ASCII stays
      {"a\xFF", "\"a\xEF\xBF\xBD\""},                          // never invalid UTF-8
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toml_quote(c.in), c.out) << c.in;
}

TEST(Rewriting, OptionHostDropsOnlyTheDefaultPort) {
  // The port goes only if it equals the default passed in, so 21117 stays beside 21116 and the
  // other way round. Spaces around the value are trimmed. A bracketed IPv6 address and a URL are
  // returned whole, port included.
  struct Case { std::string value, port, host; } cases[] = {
      {"192.0.2.10:21116", "21116", "192.0.2.10"},
      {" 192.0.2.10:21116 ", "21116", "192.0.2.10"},
      {"host:31116", "21116", "host:31116"},
      {"host:21117", "21116", "host:21117"},
      {"relay:21117", "21117", "relay"},
      {"relay:21116", "21117", "relay:21116"},
      {"host", "21116", "host"},
      {"[2001:db8::1]:21116", "21116", "[2001:db8::1]:21116"},
      {"http://host:21116", "21116", "http://host:21116"},
      {":21116", "21116", ""},
      {"", "21116", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(option_host(c.value, c.port), c.host) << c.value;

  // An entry with a port but no host isn't treated as missing: the top level gets it as given, and
  // the option is written with an empty value.
  EXPECT_EQ(insert_custom_server_settings("", profile(":21116")),
            "rendezvous_server = \":21116\"\n\n[options]\ncustom-rendezvous-server = \"\"");
}

TEST(Rewriting, SmallTexts) {
  // Each text goes through both functions. If nothing but server keys was there, the public form
  // is a bare [options] header instead of an empty text, whereas a remaining comment or other key
  // is enough without it. Line ends given as \r\n come out as \n. The new options table goes to
  // the end if the text has none.
  struct Case { std::string in, custom, pub; } cases[] = {
      {"", "rendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"", "[options]"},
      {"rendezvous_server = 'x'\r\nrelay_server = 'y'\r\n",
       "rendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"", "[options]"},
      {"[options]\nkey = 'abc'",
       "rendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"", "[options]"},
      // Leading comments: the new keys follow them, then one empty line.
      {"# a\n# b\n\n  \nx = 1\n",
       "# a\n# b\nrendezvous_server = \"h\"\n\nx = 1\n\n[options]\ncustom-rendezvous-server = \"h\"",
       "# a\n# b\n\nx = 1"},
      {"# only a comment",
       "# only a comment\nrendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"",
       "# only a comment"},
      // Keys of other tables and commented-out keys aren't server keys.
      {"# rendezvous_server = 'x'\n[options.extra]\nkey = 'k'\n[socks]\nrelay_server = 'y'\n",
       "# rendezvous_server = 'x'\nrendezvous_server = \"h\"\n\n[options.extra]\nkey = 'k'\n"
       "[socks]\nrelay_server = 'y'\n\n[options]\ncustom-rendezvous-server = \"h\"",
       "# rendezvous_server = 'x'\n[options.extra]\nkey = 'k'\n[socks]\nrelay_server = 'y'"},
      // Quoted keys are the same keys.
      {"\"rendezvous_server\" = 'x'\n[options]\n'key' = 'k'\n\"relay-server\" = 'r'\nz = 1",
       "rendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"\nz = 1",
       "[options]\nz = 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(insert_custom_server_settings(c.in, profile("h")), c.custom) << c.in;
    EXPECT_EQ(public_server_config(c.in), c.pub) << c.in;
  }
}

TEST(Rewriting, EveryFormOfTheOptionsHeaderIsTheOneTable) {
  // The header line is kept exactly as written, with its spaces and its note.
  struct Case { std::string header; bool same_table; } cases[] = {
      {"[options]", true},
      {"[options] # note", true},
      {"  [ options ]\t", true},
      // TOML names are case-sensitive: RustDesk never reads [Options].
      {"[ Options ]", false},
  };
  for (const auto& c : cases) {
    const std::string in = "a = 1\n\n" + c.header + "\nkey = 'old'\nb = 'x'";
    const std::string out = insert_custom_server_settings(in, profile("h"));
    if (c.same_table) {
      EXPECT_EQ(out, "rendezvous_server = \"h\"\n\na = 1\n\n" + c.header +
                         "\ncustom-rendezvous-server = \"h\"\nb = 'x'");
    } else {
      // [ Options ] loses its server key too, but it isn't the table RustDesk reads, so the new
      // lines go into a new [options] at the end.
      EXPECT_EQ(out, "rendezvous_server = \"h\"\n\na = 1\n\n" + c.header +
                         "\nb = 'x'\n\n[options]\ncustom-rendezvous-server = \"h\"");
    }
  }
}

TEST(Rewriting, RefusesWhatItCannotEditValidly) {
  // In each text the new lines would clash with something there. A dotted options.other, an inline
  // table or [[options]] already defines options, so an [options] header would define it again. A
  // sub-table or dotted key named like a server key makes a table of a name that needs a string.
  // In the last text an appended table would become part of the open string.
  const char* refused[] = {
      "options.other = 'x'\n",
      "options = { key = 'x' }\n",
      "\"options\" . 'x' = 1\n",
      "[[options]]\nx = 1\n",
      "[options.custom-rendezvous-server]\nx = 1\n",
      "rendezvous_server.x = 1\n",
      "[rendezvous_server]\n",
      "[options]\ncustom-rendezvous-server.x = 1\n",
      "[options]\nkey.x = 1\n",
      "a = '''\nnever closed\n",
  };
  for (const char* in : refused) {
    try {
      // The profile has a key because "key.x = 1" collides only with a new key line.
      insert_custom_server_settings(in, profile("h", "", "", "k"));
      ADD_FAILURE() << "not refused: " << in;
    } catch (const UneditableOptionsError& e) {
      EXPECT_EQ(e.what(), tr(Msg::options_not_editable, Language::English));
    }
  }
  // Allowed: a sub-table of options, a dotted key that no new line collides
  // with, an unclosed string after the table that takes the new lines.
  const char* allowed[] = {
      "[options.extra]\nx = 1\n",
      "[options]\nkey.x = 1\n",
      "[options]\na = '''\nnever closed\n",
  };
  // This profile has no key, so "key.x = 1", refused above, is now accepted.
  for (const char* in : allowed) EXPECT_NO_THROW(insert_custom_server_settings(in, profile("h")));
}

// RustDesk reads `["options"]` and dotted `options.` keys as its options
// table, so they are where its servers are found and written.
TEST(Rewriting, QuotedOptionsHeaderAndDottedServerKeys) {
  // A quoted header is the same table. It is kept in its own spelling, and no second [options] is
  // added.
  EXPECT_EQ(insert_custom_server_settings("[\"options\"]\nkey = 'old'\nx = '1'\n",
                                          profile("h", "", "", "k")),
            "rendezvous_server = \"h\"\n\n[\"options\"]\ncustom-rendezvous-server = \"h\"\n"
            "key = \"k\"\nx = '1'");
  // Both dotted lines are server keys and are removed. Nothing defines options after that, so a
  // normal [options] header can be added, unlike with options.other above.
  EXPECT_EQ(insert_custom_server_settings("options.key = 'x'\noptions.relay-server = 'r'\n",
                                          profile("h")),
            "rendezvous_server = \"h\"\n\n[options]\ncustom-rendezvous-server = \"h\"");
  // A statement is left over, so no empty [options] header is added.
  EXPECT_EQ(public_server_config("options.key = 'x'\nrendezvous_server = 'y'\nother = 1"),
            "other = 1");
  EXPECT_EQ(public_server_config("[ \"options\" ] # note\ncustom-rendezvous-server = 'h'\na = 'b'"),
            "[ \"options\" ] # note\na = 'b'");
}

TEST(Rewriting, ValuesSpanningLinesAreData) {
  // Lines in this text that look like keys or headers are partly inside strings and lists. Taking
  // lines one at a time would remove "rendezvous_server = 'not a key'" from the note or put new
  // options below the header inside it. The real relay_server spans three lines and the real key
  // two, and those must go as a whole.
  const std::string in =
      "note = '''\n"
      "rendezvous_server = 'not a key'\n"
      "\n"
      "\n"
      "[options]\n"
      "'''\n"
      "relay_server = \"\"\"\n"
      "two\n"
      "lines\"\"\"\n"
      "list = [\n"
      "  [1, 2],\n"
      "  'api_server = 1',\n"
      "]\n"
      "[options]\n"
      "key = '''\n"
      "k'''\n"
      "x = 'y'";
  // What stays above the real header: the note with both its blank lines and its false header,
  // then the list. Of the relay's value no line may remain, or the text would no longer be valid
  // TOML.
  const std::string kept_top =
      "note = '''\n"
      "rendezvous_server = 'not a key'\n"
      "\n"
      "\n"
      "[options]\n"
      "'''\n"
      "list = [\n"
      "  [1, 2],\n"
      "  'api_server = 1',\n"
      "]\n";
  EXPECT_EQ(public_server_config(in), kept_top + "[options]\nx = 'y'");
  // The new top-level lines go before the note, as there is no leading comment. The new option
  // goes below the real header, not the one inside the string.
  EXPECT_EQ(insert_custom_server_settings(in, profile("h")),
            "rendezvous_server = \"h\"\n\n" + kept_top +
                "[options]\ncustom-rendezvous-server = \"h\"\nx = 'y'");
}

// Of a run of blank lines between statements only the first stays, none at
// the start or the end; blank lines inside a multi-line value are data. A
// text without an options table gets one, after a blank line.
TEST(Rewriting, BlankLines) {
  // The first blank line of a run stays as it is, so the tab in the first case survives. Blank
  // lines at the end of the text go even when a string was left open.
  struct Case { const char* in; const char* out; } cases[] = {
      {"\n \na\n\t\n\nb\n\n", "a\n\t\nb"},
      {" ", "[options]"},
      {"x = '''\n\n\n'''\n\n", "x = '''\n\n\n'''"},
      {"[options]\nx = '''\na\n\n ", "[options]\nx = '''\na"},  // never closed: the end goes
  };
  for (const auto& c : cases) EXPECT_EQ(public_server_config(c.in), c.out) << c.in;

  const Profile p = profile("h");
  const std::string top = "rendezvous_server = \"h\"\n\n";
  const std::string option = "\ncustom-rendezvous-server = \"h\"";
  EXPECT_EQ(insert_custom_server_settings("a = 1", p), top + "a = 1\n\n[options]" + option);
  EXPECT_EQ(insert_custom_server_settings("[options] # x\na = 1", p),
            top + "[options] # x" + option + "\na = 1");
  // The only header here is inside a string, so it doesn't count and a new table is added at the
  // end.
  EXPECT_EQ(insert_custom_server_settings("s = '''\n[options]\n'''", p),
            top + "s = '''\n[options]\n'''\n\n[options]" + option);
}

TEST(Rewriting, MissingRendezvousIsTheOnlyError) {
  for (const Language lang : {Language::English, Language::German}) {
    // A rendezvous entry of nothing but white space counts as missing, and a relay doesn't make up
    // for it.
    const Profile p = profile(" \t ", "relay");
    try {
      insert_custom_server_settings("options.key = 1", p);
      ADD_FAILURE();
    } catch (const UneditableOptionsError&) {
      // Caught before the general Error, so that the wrong error can't be taken for the expected
      // one.
      ADD_FAILURE() << "the missing entry comes first";
    } catch (const Error& e) {
      // The same error gives its text in either language, so it is compared in both.
      EXPECT_EQ(message_in(e, lang), tr(Msg::missing_server, lang));
    }
  }
  // The same error comes for an empty text and a profile with no entries at all.
  try {
    insert_custom_server_settings("", Profile{});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(message_in(e, Language::German), tr(Msg::missing_server, Language::German));
  }
}

TEST(Rewriting, TransformsAreIdempotent) {
  // These texts hold what could grow or move on a second pass: a byte order mark with \r\n, runs
  // of blank lines, a table differing from [options] in case, a header inside a string, and a text
  // of comments only.
  const std::string fixtures[] = {
      RUSTDESK_FILE,
      "",
      "\xEF\xBB\xBF# c\r\n\r\nrendezvous_server = 'x'\r\n[socks]\r\nproxy = 'p'\r\n",
      "[[peers]]\nid = '1'\n[options]   # note\nkey = 'old'\n\n\n[ Options ]\nkey = 'o'\n",
      "a = '''\n\n\n[options]\nkey = 'in string'\n'''\n  \n# tail\n",
      "# only\n#comments",
  };
  // The first profile has a port that isn't the default and characters that must be escaped or
  // trimmed, so a second pass meets quoted values. The second leaves three entries out.
  const Profile profiles[] = {profile("h:1", "r", "a\"p\\i", "k\n"), profile("x")};
  for (const auto& text : fixtures) {
    const std::string pub = public_server_config(text);
    // Removing servers from a text without servers changes nothing.
    EXPECT_EQ(public_server_config(pub), pub) << text;
    for (const auto& p : profiles) {
      const std::string custom = insert_custom_server_settings(text, p);
      // The second pass removes the lines and blank lines of the first and writes them again in
      // the same place. If the added blank line weren't taken into account, the text would grow
      // with each switch.
      EXPECT_EQ(insert_custom_server_settings(custom, p), custom) << text;
      // Whatever servers the text named, the own-server form is the same.
      EXPECT_EQ(insert_custom_server_settings(pub, p), custom) << text;
    }
  }
}

}  // namespace
}  // namespace zw
