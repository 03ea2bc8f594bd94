/*
 * Places, doubles and removes the "&" that marks an access key in a Windows label. The set of
 * taken letters goes from one call to the next, so labels that share it get different keys. It
 * holds folded letters, so "S" and "s" count as the same key.
 */
#include "gui/mnemonics.h"

#include <windows.h>

#include <vector>

#include "common/text.h"

namespace zw::gui {
namespace {

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return c <= 0xFFFF && IsCharAlphaNumericW(static_cast<wchar_t>(c)) != 0;
}

char32_t fold(char32_t c) {
  if (c > 0xFFFF) return c;
  // CharLowerW lowers a null-terminated string in place, hence the second element.
  wchar_t w[2] = {static_cast<wchar_t>(c), 0};
  CharLowerW(w);
  return w[0];
}

}  // namespace

std::string with_mnemonic(std::string_view text, std::set<char32_t>& taken) {
  struct Cp { char32_t c; size_t begin; };
  std::vector<Cp> cps;
  const std::string valid = decode_utf8_lossy(text);
  for (size_t pos = 0; pos < valid.size();) {
    const size_t begin = pos;
    cps.push_back({next_code_point(valid, pos), begin});
  }
  auto pick = [&](bool word_start_only) -> long {
    for (size_t i = 0; i < cps.size(); ++i) {
      const char32_t c = cps[i].c;
      if (!is_letter_or_digit(c) || taken.count(fold(c))) continue;
      const bool starts_word = i == 0 || !is_letter_or_digit(cps[i - 1].c);
      if (!word_start_only || starts_word) return static_cast<long>(i);
    }
    return -1;
  };
  // Word starts are tried first. With "o" taken, "Open Options" has no free word start, so the
  // second pass picks the "p": "O&pen Options".
  long chosen = pick(true);
  if (chosen < 0) chosen = pick(false);
  std::string out;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (static_cast<long>(i) == chosen) out += '&';
    if (cps[i].c == U'&') out += '&';
    append_utf8(out, cps[i].c);
  }
  if (chosen >= 0) taken.insert(fold(cps[static_cast<size_t>(chosen)].c));
  return out;
}

std::string escape_mnemonic(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

std::string strip_mnemonic(std::string_view label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    // "&&" reads as one "&", a single "&" vanishes before its letter, and one at the very end is
    // dropped.
    if (label[i] == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') out += '&';
      ++i;
      if (i < label.size() && label[i] != '&') out += label[i];
      continue;
    }
    out += label[i];
  }
  return out;
}

}  // namespace zw::gui
