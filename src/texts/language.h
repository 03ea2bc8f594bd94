#pragma once
// The two languages the program speaks.
#include <string_view>

namespace zw {

enum class Language : unsigned char { German, English };

// The language of a code as the settings file and --language spell it: "en"
// is English, anything else German (the program's first language).
constexpr Language language_from_code(std::string_view code) {
  return code == "en" ? Language::English : Language::German;
}

// The code the settings file stores: "de" or "en".
constexpr std::string_view language_code(Language language) {
  return language == Language::English ? "en" : "de";
}

}  // namespace zw
