#pragma once
// The program's texts in German and English.
#include <map>
#include <string>
#include <string_view>

#include "texts/language.h"

namespace zw {

inline constexpr const char* APP_NAME = "Zielweiche";
inline constexpr const char* APP_VERSION = ZW_APP_VERSION;  // from the build settings
inline constexpr const char* APP_URL = ZW_APP_URL;
inline constexpr const char* CONTACT = ZW_CONTACT;
inline constexpr const char* SETTINGS_VENDOR = "Kelvora";
inline constexpr const char* SETTINGS_APP = "Zielweiche";

// The licences of the libraries inside the executables, beside them.
inline constexpr const char* NOTICES_FILE = "THIRD-PARTY-NOTICES.txt";

// An example own server, used in the help texts.
inline constexpr const char* EXAMPLE_SERVER = "rustdesk.example.com:21116";

// The identifier of every text the program shows, one per row of
// texts.def; a misspelt identifier doesn't compile.
enum class Msg : unsigned short {
#define ZW_TEXT(id, de, en) id,
#include "texts/texts.def"
#undef ZW_TEXT
  COUNT
};

// The text of `id` in `language`.
std::string tr(Msg id, Language language);

// Help and about texts per language (help_texts.cpp); each line ends with LF.
extern const std::map<Language, std::string> HELP_TEXT;
extern const std::map<Language, std::string> INFO_TEXT;
// The command line's --help per language (cli_help.cpp).
extern const std::map<Language, std::string> CLI_HELP_TEXT;

}  // namespace zw
