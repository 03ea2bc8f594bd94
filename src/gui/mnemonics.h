#pragma once
// Access keys in labels: the "&" before the letter Alt+letter reaches.
#include <set>
#include <string>
#include <string_view>

namespace zw::gui {

// A label with an access key: existing "&" are doubled, and one "&" goes
// before the first letter that starts a word and isn't taken yet (else any
// free letter). The chosen letter is added to `taken`.
std::string with_mnemonic(std::string_view text, std::set<char32_t>& taken);
// A label shown literally ("&" doubled).
std::string escape_mnemonic(std::string_view text);
// The label as the user reads it.
std::string strip_mnemonic(std::string_view label);

}  // namespace zw::gui
