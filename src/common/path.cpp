#include "common/path.h"

#include "common/text.h"

namespace zw {

std::string path_join(std::string_view base, std::string_view name) {
  std::string r(base);
  // An empty base gets no separator, so a relative name doesn't turn into a rooted one.
  if (!r.empty() && r.back() != PATH_SEP && r.back() != '/') r += PATH_SEP;
  r += name;
  return r;
}

std::string parent_path(std::string_view path) {
  const size_t cut = path.find_last_of(PATH_SEP == '\\' ? "\\/" : "/");
  if (cut == std::string_view::npos) return {};
  return std::string(path.substr(0, cut));
}

#ifdef _WIN32
namespace {

// Simple case folding for the scripts that show up in Windows user names:
// Latin, Greek and Cyrillic. Windows itself compares paths case-insensitively.
char32_t fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // U+00D7 is the multiplication sign, which has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // In these two ranges the odd code point moves up, U+0139 to U+013A; outside them the even one
    // does, U+0100 to U+0101.
    const bool odd_is_lower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_is_lower ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // These lie 80 below their small letters: U+0401 becomes U+0451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace
#endif

bool same_path(std::string_view a, std::string_view b) {
#ifdef _WIN32
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (fold(next_code_point(a, i)) != fold(next_code_point(b, j))) return false;
  }
  return i == a.size() && j == b.size();
#else
  // The native file systems tell case apart: two names differing only in
  // it are two files.
  return a == b;
#endif
}

bool add_path_once(std::vector<std::string>& paths, std::string path) {
  for (const auto& p : paths)
    if (same_path(p, path)) return false;
  paths.push_back(std::move(path));
  return true;
}

}  // namespace zw
