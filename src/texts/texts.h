#pragma once
// The program's texts in German and English.
#include <map>
#include <string>
#include <string_view>

namespace zw {

inline constexpr const char* APP_NAME = "Zielweiche";
inline constexpr const char* APP_VERSION = ZW_APP_VERSION;  // from the build settings
inline constexpr const char* APP_URL = ZW_APP_URL;
inline constexpr const char* CONTACT = ZW_CONTACT;
inline constexpr const char* SETTINGS_VENDOR = "Kelvora";
inline constexpr const char* SETTINGS_APP = "Zielweiche";

// An example own server, used in the help texts.
inline constexpr const char* EXAMPLE_SERVER = "rustdesk.example.com:21116";

// Language code -> (key -> text).
using TextTable = std::map<std::string, std::map<std::string, std::string>>;

// Both languages have every key.
extern const TextTable TEXTS;

// The text of `key` in `language` ("de" for anything but "de"/"en"); a key
// missing there falls back to German, then to the key itself.
std::string tr(std::string_view key, std::string_view language);
// The same lookup in another table.
std::string tr_in(const TextTable& table, std::string_view key, std::string_view language);

// The language code for a code given by the user: "en" stays "en", anything
// else becomes "de".
std::string normalize_language(std::string_view language);

// Help and about texts per language code; each line ends with LF.
extern const std::map<std::string, std::string> HELP_TEXT;
extern const std::map<std::string, std::string> INFO_TEXT;

}  // namespace zw
