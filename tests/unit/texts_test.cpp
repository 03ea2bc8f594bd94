#include <gtest/gtest.h>

#include "common/text.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The table's completeness is checked when it compiles; what is left is
// that each text is shown in the language asked for, and well-formed.
TEST(Texts, EveryTextInBothLanguagesGermanForAnythingButEnglish) {
  for (int i = 0; i < static_cast<int>(Msg::COUNT); ++i) {
    const Msg id = static_cast<Msg>(i);
    for (const char* lang : {"de", "en"}) EXPECT_TRUE(is_valid_utf8(tr(id, lang))) << i;
    for (const char* other : {"fr", "", "EN"}) EXPECT_EQ(tr(id, other), tr(id, "de")) << i;
  }
  EXPECT_EQ(tr(Msg::key, "de"), "Server-Schl\xC3\xBCssel (optional):");
  EXPECT_EQ(tr(Msg::key, "en"), "Server key (optional):");
  EXPECT_EQ(tr(Msg::window_title, "en"), std::string("Zielweiche ") + APP_VERSION);
  EXPECT_EQ(tr(Msg::busy, "en"), "Please wait, working on RustDesk \xE2\x80\xA6");
}

TEST(Texts, NormalizeLanguageKeepsOnlyEnglish) {
  EXPECT_EQ(normalize_language("en"), "en");
  for (const char* other : {"de", "", "fr", "EN", "en "}) EXPECT_EQ(normalize_language(other), "de");
}

std::vector<std::string> text_lines(const std::string& text) {
  EXPECT_EQ(text.back(), '\n');
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

TEST(Texts, HelpAndAboutHaveTheSameShapeInBothLanguages) {
  for (const char* lang : {"de", "en"}) {
    const auto help = text_lines(HELP_TEXT.at(lang));
    ASSERT_EQ(help.size(), 29u) << lang;
    EXPECT_EQ(help.front(), APP_NAME);
    EXPECT_EQ(help.back(), APP_URL);
    EXPECT_NE(help[12].find(std::string(EXAMPLE_SERVER) + "."), std::string::npos) << help[12];
    for (size_t i : {1, 4, 10, 17, 20, 23, 26}) EXPECT_EQ(help[i], "") << lang << " line " << i;

    const auto info = text_lines(INFO_TEXT.at(lang));
    ASSERT_EQ(info.size(), 10u) << lang;
    EXPECT_EQ(info[1], std::string("Version ") + APP_VERSION);
    EXPECT_NE(info[3].find(CONTACT), std::string::npos);
    EXPECT_NE(info[4].find(APP_URL), std::string::npos);
  }
  EXPECT_EQ(text_lines(HELP_TEXT.at("de"))[14], "3. \"Eigene Server aktivieren\" dr\xC3\xBC" "cken.");
  EXPECT_EQ(text_lines(HELP_TEXT.at("en"))[14], "3. Click \"Activate own servers\".");
}

}  // namespace
}  // namespace zw
