/*
 * Turns raw bytes into text the program can compare, split and print. The trimming, validating,
 * decoding and escaping functions walk the input with one strict decoder, utf8_sequence, which
 * reports either a sequence's length or how many bad bytes to step over; each caller decides
 * whether bad bytes end the walk, are replaced or are kept. Case changes and line splitting work
 * on single bytes instead, which is sound because ASCII values don't occur inside a multi-byte
 * UTF-8 sequence. The functions share no state and may be called in any order.
 */
#include "common/text.h"

#include <cstdio>

namespace zw {

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

namespace {

// Length of the well-formed UTF-8 sequence at pos, or 0 when the bytes there
// are not one. For an invalid start, `bad` receives the length of the maximal
// subpart of an ill-formed sequence (at least 1).
size_t utf8_sequence(std::string_view s, size_t pos, char32_t& cp, size_t& bad) {
  // Plain char may be signed, and a byte such as 0xE2 would then compare as negative; the range
  // checks need it as 0 to 255. Nothing checks pos itself, so callers must pass pos < s.size().
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char c = b(0);
  bad = 1;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F would
    // give a surrogate (U+D800-DFFF).
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    // The same for four bytes: F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay
    // within U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Keeps the lead byte's payload; each later byte adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC.
  char32_t value = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < len; ++i) {
    if (pos + i >= s.size()) return 0;
    const unsigned char t = b(i);
    const unsigned char min = i == 1 ? lo : 0x80;
    const unsigned char max = i == 1 ? hi : 0xBF;
    if (t < min || t > max) return 0;
    value = (value << 6) | (t & 0x3F);
    // Counts only bytes accepted so far: E2 82 41 fails with bad = 2, so the 41 is read again as a
    // character of its own.
    bad = i + 1;
  }
  cp = value;
  return len;
}

// Yields s.size() when everything is white space, which trim and is_blank rely on. A malformed
// byte counts as text and stops the scan.
size_t leading_space(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp = 0;
    size_t bad = 0;
    const size_t len = utf8_sequence(s, pos, cp, bad);
    if (len == 0 || !is_unicode_space(cp)) break;
    pos += len;
  }
  return pos;
}

size_t trailing_space_start(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    // Step back to the start of the last code point (at most four bytes).
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
      --start;
    char32_t cp = 0;
    size_t bad = 0;
    const size_t len = utf8_sequence(s, start, cp, bad);
    // The length must match exactly: in 20 80 the step back lands on the space, but it decodes to
    // one byte of two, so the stray 80 stays as text.
    if (len != end - start || !is_unicode_space(cp)) break;
    end = start;
  }
  return end;
}

}  // namespace

std::string trim_left(std::string_view s) { return std::string(s.substr(leading_space(s))); }

std::string trim_right(std::string_view s) { return std::string(s.substr(0, trailing_space_start(s))); }

std::string trim(std::string_view s) {
  const size_t start = leading_space(s);
  // For all-blank text trailing_space_start yields 0, and the subtraction below would wrap around.
  if (start == s.size()) return {};
  return std::string(s.substr(start, trailing_space_start(s) - start));
}

bool is_blank(std::string_view s) { return leading_space(s) == s.size(); }

std::string ascii_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string ascii_upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string_view strip_bom(std::string_view bytes) {
  // The result still points into the caller's bytes, so they must outlive it.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

bool is_valid_utf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    size_t bad = 0;
    const size_t len = utf8_sequence(bytes, pos, cp, bad);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    size_t bad = 0;
    const size_t len = utf8_sequence(bytes, pos, cp, bad);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // bad is at least 1, so the loop always moves on. E2 82 41 becomes one U+FFFD followed by
      // "A".
      pos += bad;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

// Needs pos < s.size(). A malformed sequence comes back as U+FFFD with pos moved past it, so a
// loop over the text still ends.
char32_t next_code_point(std::string_view s, size_t& pos) {
  char32_t cp = 0;
  size_t bad = 0;
  const size_t len = utf8_sequence(s, pos, cp, bad);
  if (len == 0) {
    pos += bad;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

// The reverse of the decoder's bit packing: 0x20AC is split into 2, 02 and 2C, giving E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      // Skips the LF of a CR LF, which would otherwise add an empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string lf_line_ends(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

std::string crlf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Looks at the input, not the output, so in "\n\n" both LFs gain a CR. A lone CR is copied
    // unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string shown(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  char buf[16];
  for (size_t pos = 0; pos < value.size();) {
    char32_t cp = 0;
    size_t bad = 0;
    const size_t len = utf8_sequence(value, pos, cp, bad);
    if (len == 0) {
      out.append(value, pos, bad);
      pos += bad;
      continue;
    }
    if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
      out += buf;
    } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(value, pos, len);
    }
    pos += len;
  }
  return out;
}

std::string shown_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  // Each piece between separators is escaped alone and its LF or tab put back raw. A CR isn't a
  // separator here, so it comes out as "\r".
  for (size_t end; (end = text.find_first_of("\n\t", pos)) != std::string_view::npos; pos = end + 1)
    out += shown(text.substr(pos, end - pos)) + text[end];
  return out + shown(text.substr(pos));
}

std::string readable_time(const std::tm& t) {
  char buf[80];  // room for any int in each field
  // tm_year counts from 1900 and tm_mon from 0: 126 and 6 print as 2026-07.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

bool is_readable_time(std::string_view text) {
  // A "0" stands for any digit, other characters for themselves. Only the shape is tested:
  // "9999-99-99 99:99:99" passes.
  constexpr std::string_view FORM = "0000-00-00 00:00:00";
  if (text.size() != FORM.size()) return false;
  for (size_t i = 0; i < FORM.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (FORM[i] == '0' ? !digit : text[i] != FORM[i]) return false;
  }
  return true;
}

}  // namespace zw
