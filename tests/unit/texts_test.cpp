#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/text.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The table's completeness is checked when it compiles; what is left is
// that each text is shown in the language asked for, and well-formed.
TEST(Texts, EveryTextInBothLanguages) {
  for (int i = 0; i < static_cast<int>(Msg::COUNT); ++i) {
    const Msg id = static_cast<Msg>(i);
    for (const Language lang : {Language::German, Language::English}) EXPECT_TRUE(is_valid_utf8(tr(id, lang))) << i;
  }
  EXPECT_EQ(tr(Msg::key, Language::German), "Server-Schl\xC3\xBCssel (optional):");
  EXPECT_EQ(tr(Msg::key, Language::English), "Server key (optional):");
  EXPECT_EQ(tr(Msg::window_title, Language::English), std::string("Zielweiche ") + APP_VERSION);
  EXPECT_EQ(tr(Msg::step_restarting, Language::English), "Restarting RustDesk\xE2\x80\xA6");
}

constexpr const char* TEXT_NAMES[] = {
#define ZW_TEXT(id, de, en) #id,
#include "texts/texts.def"
#undef ZW_TEXT
};

std::set<std::string> fields_of(std::string_view text) {
  std::set<std::string> fields;
  for (size_t open = 0; (open = text.find('{', open)) != std::string_view::npos; ++open)
    if (const size_t close = text.find_first_of("{}", open + 1);
        close != std::string_view::npos && text[close] == '}')
      fields.emplace(text.substr(open + 1, close - open - 1));
  return fields;
}

// A field only one language names is left standing in the other, or its
// value is missing there.
TEST(Texts, BothLanguagesNameTheSameFields) {
  for (size_t i = 0; i < std::size(TEXT_NAMES); ++i) {
    const Msg id = static_cast<Msg>(i);
    EXPECT_EQ(fields_of(tr(id, Language::German)), fields_of(tr(id, Language::English))) << TEXT_NAMES[i];
  }
  EXPECT_EQ(fields_of(tr(Msg::restored_from, Language::German)), (std::set<std::string>{"time", "action"}));
}

// One ellipsis, as Windows writes it in its menus and progress lines: U+2026,
// right after the word it ends (one that stands for the start of a path
// begins a word), in every text and both languages.
TEST(Texts, OneEllipsisStyle) {
  const std::string ellipsis = "\xE2\x80\xA6";
  auto expect_one_style = [&](const std::string& text, const std::string& name) {
    EXPECT_EQ(text.find("..."), std::string::npos) << name;
    for (size_t at = text.find(" " + ellipsis); at != std::string::npos; at = text.find(" " + ellipsis, at + 1)) {
      const size_t after = at + 1 + ellipsis.size();
      EXPECT_TRUE(after < text.size() && std::string(" \n\")").find(text[after]) == std::string::npos)
          << name << ": " << text.substr(at > 20 ? at - 20 : 0, 30);
    }
  };
  for (size_t i = 0; i < std::size(TEXT_NAMES); ++i)
    for (const Language lang : {Language::German, Language::English})
      expect_one_style(tr(static_cast<Msg>(i), lang), TEXT_NAMES[i]);
  for (const auto& [lang, text] : HELP_TEXT) expect_one_style(text, "help");
  for (const auto& [lang, text] : INFO_TEXT) expect_one_style(text, "about");
  for (const auto& [lang, text] : CLI_HELP_TEXT) expect_one_style(text, "--help");
  EXPECT_EQ(tr(Msg::backups_menu, Language::English), "Backups" + ellipsis);
  EXPECT_EQ(tr(Msg::client_menu, Language::German), "RustDesk-Client" + ellipsis);
}

TEST(Texts, FillReplacesTheFieldsItKnowsAndLeavesTheRest) {
  struct Case {
    std::string_view text;
    std::vector<Field> fields;
    std::string_view filled;
  };
  const Case cases[] = {
      {"Undo the switch of {time}?", {{"time", "2026-07-07 09:05"}}, "Undo the switch of 2026-07-07 09:05?"},
      // A translation without the field, or with one nobody fills.
      {"Undo the last switch?", {{"time", "09:05"}}, "Undo the last switch?"},
      {"Restore {time} ({action})?", {{"time", "09:05"}}, "Restore 09:05 ({action})?"},
      {"{n} of {n}", {{"n", "3"}}, "3 of 3"},
      // A value is not read again for fields, whatever order they come in.
      {"{a}, {b}", {{"a", "{b}"}, {"b", "{a}"}}, "{b}, {a}"},
      {"{lines}", {{"lines", "{"}}, "{"},
      {"{{n}} {n {x} n}", {{"n", "1"}}, "{1} {n {x} n}"},
      {"", {{"n", "1"}}, ""},
      {"{n}", {}, "{n}"},
      {"{}", {{"", "empty"}}, "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(fill(c.text, c.fields), c.filled) << c.text;
}

TEST(Texts, OnlyEnglishsCodeIsEnglish) {
  // The code is matched exactly: "EN" and "en " already fall back to German, as does an empty one.
  EXPECT_EQ(language_from_code("en"), Language::English);
  for (const char* other : {"de", "", "fr", "EN", "en "}) EXPECT_EQ(language_from_code(other), Language::German) << other;
  for (const Language lang : {Language::German, Language::English})
    EXPECT_EQ(language_from_code(language_code(lang)), lang);
}

// The text must not be empty and has to end in a line break; anything after the last one would be
// dropped. "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> text_lines(const std::string& text) {
  EXPECT_EQ(text.back(), '\n');
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

TEST(Texts, HelpAndAboutHaveTheSameShapeInBothLanguages) {
  // Paragraph for paragraph: a heading, its text, an empty line between.
  const auto german_help = text_lines(HELP_TEXT.at(Language::German));
  for (const Language lang : {Language::German, Language::English}) {
    const auto help = text_lines(HELP_TEXT.at(lang));
    ASSERT_EQ(help.size(), german_help.size()) << language_code(lang);
    EXPECT_EQ(help.front(), APP_NAME);
    EXPECT_EQ(help.back(), APP_URL);
    EXPECT_NE(help[12].find(std::string(EXAMPLE_SERVER) + "."), std::string::npos) << help[12];
    for (size_t i = 0; i < help.size(); ++i)
      EXPECT_EQ(help[i].empty(), german_help[i].empty()) << language_code(lang) << " line " << i;

    const auto info = text_lines(INFO_TEXT.at(lang));
    ASSERT_EQ(info.size(), 12u) << language_code(lang);
    EXPECT_EQ(info[1], std::string("Version ") + APP_VERSION);
    EXPECT_NE(info[3].find(CONTACT), std::string::npos);
    EXPECT_NE(info[4].find(APP_URL), std::string::npos);
    EXPECT_NE(info[11].find(NOTICES_FILE), std::string::npos);
  }
  EXPECT_EQ(text_lines(HELP_TEXT.at(Language::German))[14], "3. \"Eigene Server aktivieren\" dr\xC3\xBC" "cken.");
  EXPECT_EQ(text_lines(HELP_TEXT.at(Language::English))[14], "3. Click \"Activate own servers\".");
}

}  // namespace
}  // namespace zw
