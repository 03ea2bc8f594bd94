#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fakes.h"

namespace zw {
namespace {

using test::TestMachine;

// The defaults with some entries changed, by their names in the file.
Settings with(std::map<std::string, std::string> changes) {
  Settings s;
  for (auto& [k, v] : changes) {
    if (k == "language") s.language = language_from_code(v);
    if (k == "app") s.app = v;
    // PROFILE_FIELDS pairs each name with a pointer to a member, so the four server entries need
    // no branches of their own. A name that matches nothing changes nothing, so a typing error in
    // a test would go unnoticed here.
    for (const auto& f : PROFILE_FIELDS)
      if (k == f.name) s.profile.*f.member = v;
  }
  return s;
}

TEST(Settings, LoadTakesOnlyTheMembersOfTheSevenKeysInTheirTypes) {
  struct Case {
    const char* name;
    std::string file;  // "" = no file
    Settings expected;
  } cases[] = {
      {"no file", "", Settings{}},
      {"all five",
       R"({"language": "en", "rendezvous": "r", "relay": "l", "api": "a", "key": "k"})",
       {Language::English, {"r", "l", "a", "k"}}},
      {"foreign language, number, string",
       R"({"language": "fr", "rendezvous": 5, "relay": "relay.example"})",
       with({{"relay", "relay.example"}})},
      {"language in capitals", R"({"language": "EN"})", Settings{}},
      {"null, bool and object values", R"({"api": null, "key": true, "relay": {"a": "b"}})",
       Settings{}},
      {"a custom-built client", R"({"app": "ACME-Remote", "key": "k"})",
       with({{"app", "ACME-Remote"}, {"key", "k"}})},
      {"an app name that can't be a client's", R"({"app": "..\\Other", "key": "k"})",
       with({{"key", "k"}})},
      {"an empty app name", R"({"app": ""})", Settings{}},
      {"extra member", R"({"extra": "x", "key": "k"})", with({{"key", "k"}})},
      // The window's put-back choice is a boolean; anything else keeps it on.
      {"put-back choice off", R"({"put_back_unless_online": false})", {Language::German, {}, "RustDesk", false}},
      {"put-back choice as a string", R"({"put_back_unless_online": "false"})", Settings{}},
      {"byte-order mark", "\xEF\xBB\xBF{\"rendezvous\": \"r\"}", with({{"rendezvous", "r"}})},
      {"umlauts and escapes", R"({"key": "\u00e4\"\\ \u00fc"})",
       with({{"key", "\xC3\xA4\"\\ \xC3\xBC"}})},
      {"array", R"(["en"])", Settings{}},
      {"empty file", "\n", Settings{}},
      {"not JSON", "language=en", Settings{}},
      {"trailing garbage", R"({"language": "en"} x)", Settings{}},
      {"invalid UTF-8", "{\"language\": \"en\", \"key\": \"\xFF\"}", Settings{}},
      {"invalid UTF-8 outside strings", "{\"language\": \"en\"}\xC0", Settings{}},
  };
  for (const auto& c : cases) {
    TestMachine t;
    const std::string path = settings_file(t.env);
    if (!c.file.empty()) t.write(path, c.file);
    EXPECT_EQ(load_settings(t.machine), c.expected) << c.name;
  }
}

TEST(Settings, UnreadableFileLoadsAsDefaults) {
  TestMachine t;
  t.write(settings_file(t.env), R"({"language": "en"})");
  // Makes the fake file system fail this operation on this file. The file holds "en", which is not
  // the default, so a result equal to the defaults shows that its content was not used.
  t.fs.fail("read", "settings.json");
  EXPECT_EQ(load_settings(t.machine), Settings{});
  TestMachine u;
  u.fs.fail("exists", "settings.json");
  EXPECT_EQ(load_settings(u.machine), Settings{});
}

TEST(Settings, LoadWithoutAnyLocalFolderFails) {
  TestMachine t;
  t.env.vars.erase("LOCALAPPDATA");
  t.env.vars.erase("APPDATA");
  // Unlike an unreadable file this is not covered up by defaults, since there is no path to load
  // from or save to later.
  EXPECT_THROW(load_settings(t.machine), Error);
}

TEST(Settings, SaveWritesTheExactFileFormat) {
  TestMachine t;
  save_settings(t.machine, with({{"rendezvous", "192.0.2.10:21116"}}));
  EXPECT_EQ(t.read(settings_file(t.env)),
            "{\n"
            "  \"language\": \"de\",\n"
            "  \"put_back_unless_online\": true,\n"
            "  \"rendezvous\": \"192.0.2.10:21116\",\n"
            "  \"relay\": \"\",\n"
            "  \"api\": \"\",\n"
            "  \"key\": \"\",\n"
            "  \"app\": \"RustDesk\"\n"
            "}\n");

  // Non-ASCII as itself; only quote, backslash and control characters escaped.
  save_settings(t.machine, {Language::English, {"", "r\xC3\xA9lais \xE2\x82\xAC /", "a\"b\\c",
                                   "t\tn\nc\x01" "d\x7F"}});
  EXPECT_EQ(t.read(settings_file(t.env)),
            "{\n"
            "  \"language\": \"en\",\n"
            "  \"put_back_unless_online\": true,\n"
            "  \"rendezvous\": \"\",\n"
            "  \"relay\": \"r\xC3\xA9lais \xE2\x82\xAC /\",\n"
            "  \"api\": \"a\\\"b\\\\c\",\n"
            "  \"key\": \"t\\tn\\nc\\u0001d\x7F\",\n"
            "  \"app\": \"RustDesk\"\n"
            "}\n");
}

TEST(Settings, SaveThenLoadGivesTheSameEntries) {
  TestMachine t;
  t.env.vars["LOCALAPPDATA"] = "";  // settings below APPDATA, folder created on the way
  const Settings s = {Language::English, {"h\xC3\xB6st:21116", " r ", "https://api.example", "ab+/="},
                      "ACME-Remote", false};
  save_settings(t.machine, s);
  EXPECT_TRUE(t.exists(t.file("Roaming/Kelvora/Zielweiche/settings.json")));
  EXPECT_EQ(load_settings(t.machine), s);
}

TEST(Settings, InvalidUtf8IsNeverWrittenToTheFile) {
  TestMachine t;
  save_settings(t.machine, with({{"language", "en"}, {"key", "a\xFF" "b"}}));
  // The bad byte comes back as U+FFFD, the replacement character. Written as it was, it would make
  // the whole file invalid, and the next load would drop the language along with the key.
  EXPECT_EQ(load_settings(t.machine), with({{"language", "en"}, {"key", "a\xEF\xBF\xBD" "b"}}));
}

TEST(Settings, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  TestMachine t;
  save_settings(t.machine, with({{"rendezvous", "old"}}));
  const std::string path = settings_file(t.env);
  const std::string before = t.read(path);
  // Fails the last step, in which the finished new content takes the place of the old file.
  t.fs.fail("replace", "settings.json", "disk full");
  try {
    save_settings(t.machine, with({{"rendezvous", "new"}}));
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(t.read(path), before);
  size_t files = 0;
  // Counts whatever is in the folder, so a leftover temporary file would be noticed under any
  // name.
  for (const auto& entry : std::filesystem::directory_iterator(settings_dir(t.env))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace zw
