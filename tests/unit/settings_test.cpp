#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors.h"
#include "env/locations.h"
#include "env/settings.h"
#include "fakes.h"

namespace zw {
namespace {

using test::TestMachine;

Settings with(std::map<std::string, std::string> changes) {
  Settings s = default_settings();
  for (auto& [k, v] : changes) s[k] = v;
  return s;
}

TEST(Settings, LoadTakesOnlyStringMembersOfTheFiveKeys) {
  struct Case {
    const char* name;
    std::string file;  // "" = no file
    Settings expected;
  } cases[] = {
      {"no file", "", default_settings()},
      {"all five",
       R"({"language": "en", "rendezvous": "r", "relay": "l", "api": "a", "key": "k"})",
       {{"language", "en"}, {"rendezvous", "r"}, {"relay", "l"}, {"api", "a"}, {"key", "k"}}},
      {"foreign language, number, string",
       R"({"language": "fr", "rendezvous": 5, "relay": "relay.example"})",
       with({{"relay", "relay.example"}})},
      {"language in capitals", R"({"language": "EN"})", default_settings()},
      {"null, bool and object values", R"({"api": null, "key": true, "relay": {"a": "b"}})",
       default_settings()},
      {"extra member", R"({"extra": "x", "key": "k"})", with({{"key", "k"}})},
      {"byte-order mark", "\xEF\xBB\xBF{\"rendezvous\": \"r\"}", with({{"rendezvous", "r"}})},
      {"umlauts and escapes", R"({"key": "\u00e4\"\\ \u00fc"})",
       with({{"key", "\xC3\xA4\"\\ \xC3\xBC"}})},
      {"array", R"(["en"])", default_settings()},
      {"empty file", "\n", default_settings()},
      {"not JSON", "language=en", default_settings()},
      {"trailing garbage", R"({"language": "en"} x)", default_settings()},
      {"invalid UTF-8", "{\"language\": \"en\", \"key\": \"\xFF\"}", default_settings()},
      {"invalid UTF-8 outside strings", "{\"language\": \"en\"}\xC0", default_settings()},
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
  t.fs.fail("read", "settings.json");
  EXPECT_EQ(load_settings(t.machine), default_settings());
  TestMachine u;
  u.fs.fail("exists", "settings.json");
  EXPECT_EQ(load_settings(u.machine), default_settings());
}

TEST(Settings, LoadWithoutAnyLocalFolderFails) {
  TestMachine t;
  t.env.vars.erase("LOCALAPPDATA");
  t.env.vars.erase("APPDATA");
  EXPECT_THROW(load_settings(t.machine), Error);
}

TEST(Settings, SaveWritesTheExactFileFormat) {
  TestMachine t;
  save_settings(t.machine, {{"rendezvous", "192.0.2.10:21116"}, {"language", "de"}});
  EXPECT_EQ(t.read(settings_file(t.env)),
            "{\n"
            "  \"language\": \"de\",\n"
            "  \"rendezvous\": \"192.0.2.10:21116\",\n"
            "  \"relay\": \"\",\n"
            "  \"api\": \"\",\n"
            "  \"key\": \"\"\n"
            "}\n");

  // Non-ASCII as itself; only quote, backslash and control characters escaped;
  // keys beyond the five dropped.
  save_settings(t.machine, {{"language", "en"},
                            {"relay", "r\xC3\xA9lais \xE2\x82\xAC /"},
                            {"api", "a\"b\\c"},
                            {"key", "t\tn\nc\x01" "d\x7F"},
                            {"extra", "x"}});
  EXPECT_EQ(t.read(settings_file(t.env)),
            "{\n"
            "  \"language\": \"en\",\n"
            "  \"rendezvous\": \"\",\n"
            "  \"relay\": \"r\xC3\xA9lais \xE2\x82\xAC /\",\n"
            "  \"api\": \"a\\\"b\\\\c\",\n"
            "  \"key\": \"t\\tn\\nc\\u0001d\x7F\"\n"
            "}\n");
}

TEST(Settings, SaveThenLoadGivesTheSameEntries) {
  TestMachine t;
  t.env.vars["LOCALAPPDATA"] = "";  // settings below APPDATA, folder created on the way
  const Settings s = {{"language", "en"}, {"rendezvous", "h\xC3\xB6st:21116"}, {"relay", " r "},
                      {"api", "https://api.example"}, {"key", "ab+/="}};
  save_settings(t.machine, s);
  EXPECT_TRUE(t.exists(t.file("Roaming/Kelvora/Zielweiche/settings.json")));
  EXPECT_EQ(load_settings(t.machine), s);
}

TEST(Settings, InvalidUtf8IsNeverWrittenToTheFile) {
  TestMachine t;
  save_settings(t.machine, {{"language", "en"}, {"key", "a\xFF" "b"}});
  const Settings loaded = load_settings(t.machine);
  EXPECT_EQ(loaded.at("language"), "en");
  EXPECT_EQ(loaded.at("key"), "a\xEF\xBF\xBD" "b");
}

TEST(Settings, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  TestMachine t;
  save_settings(t.machine, with({{"rendezvous", "old"}}));
  const std::string path = settings_file(t.env);
  const std::string before = t.read(path);
  t.fs.fail("replace", "settings.json", "disk full");
  try {
    save_settings(t.machine, with({{"rendezvous", "new"}}));
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(t.read(path), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(settings_dir(t.env))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(Settings, IsAdminAsksTheMachine) {
  TestMachine t;
  EXPECT_TRUE(is_admin(t.machine));
  t.rights.admin = false;
  EXPECT_FALSE(is_admin(t.machine));
}

}  // namespace
}  // namespace zw
