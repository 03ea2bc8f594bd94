/*
 * Splits text into lines and lexes them as TOML just far enough to tell where statements begin and
 * which key path a line names. Lines come out in order as views into the caller's text, which has
 * to outlive them. The scanner carries an open string and a bracket depth from one line to the
 * next, so its state has to be read before a line is fed to know how that line begins. The key
 * readers pass along one index and move it past what they took, which lets their callers check the
 * character that follows.
 */
#include "config/rewriting_lines.h"

#include "common/text.h"
#include "config/reading.h"

namespace zw {

namespace {

// Zero when i is at the end or on another character.
size_t quote_run(std::string_view s, size_t i, char q) {
  size_t j = i;
  while (j < s.size() && s[j] == q) ++j;
  return j - i;
}

constexpr bool is_special(char c) {
  return c == '#' || c == '"' || c == '\'' || c == '[' || c == ']' || c == '{' || c == '}';
}

// The next '"' or backslash from i, or npos.
size_t find_quote_or_escape(std::string_view s, size_t i) {
  for (; i < s.size(); ++i)
    if (s[i] == '"' || s[i] == '\\') return i;
  return std::string_view::npos;
}

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

size_t skip_blanks(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// Both callers' lengths, 4 and 8 digits, fit the 32 bits of v, so the shift loses nothing.
// Surrogates such as D800 and values above 10FFFF are no characters and give nothing.
std::optional<char32_t> hex_value(std::string_view digits) {
  char32_t v = 0;
  for (char d : digits) {
    v <<= 4;
    if (d >= '0' && d <= '9') v |= static_cast<char32_t>(d - '0');
    else if (d >= 'a' && d <= 'f') v |= static_cast<char32_t>(d - 'a' + 10);
    else if (d >= 'A' && d <= 'F') v |= static_cast<char32_t>(d - 'A' + 10);
    else return std::nullopt;
  }
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return v;
}

// A basic string key starting at the quote at i, escapes decoded.
std::optional<std::string> basic_key(std::string_view s, size_t& i) {
  std::string out;
  for (size_t j = i + 1; j < s.size(); ++j) {
    const char c = s[j];
    if (c == '"') {
      i = j + 1;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++j >= s.size()) return std::nullopt;
    switch (s[j]) {
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'f': out += '\f'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'u':
      case 'U': {
        const size_t len = s[j] == 'u' ? 4 : 8;
        if (j + len >= s.size()) return std::nullopt;
        const auto cp = hex_value(s.substr(j + 1, len));
        if (!cp) return std::nullopt;
        append_utf8(out, *cp);
        j += len;
        break;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// Moves i past the part on success and leaves it alone on failure. A quoted part may be empty, a
// bare one can't.
std::optional<std::string> key_part(std::string_view s, size_t& i) {
  if (i >= s.size()) return std::nullopt;
  if (is_bare_key_char(s[i])) {
    const size_t start = i;
    while (i < s.size() && is_bare_key_char(s[i])) ++i;
    return std::string(s.substr(start, i - start));
  }
  if (s[i] == '\'') {
    const size_t close = s.find('\'', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string part(s.substr(i + 1, close - i - 1));
    i = close + 1;
    return part;
  }
  if (s[i] == '"') return basic_key(s, i);
  return std::nullopt;
}

// A dotted key at i; i ends after the last part and the blanks after it.
std::optional<std::vector<std::string>> key_path_at(std::string_view s, size_t& i) {
  std::vector<std::string> path;
  i = skip_blanks(s, i);
  while (true) {
    auto part = key_part(s, i);
    if (!part) return std::nullopt;
    path.push_back(std::move(*part));
    i = skip_blanks(s, i);
    // At least one part is in the path by now, so callers may use its front unchecked. After a dot
    // another part has to follow: "a." gives nothing.
    if (i >= s.size() || s[i] != '.') return path;
    i = skip_blanks(s, i + 1);
  }
}

}  // namespace

LineSplitter::LineSplitter(std::string_view text) : text_(text), next_cr_(text.find('\r')) {}

bool LineSplitter::next(std::string_view& line) {
  if (start_ >= text_.size()) return false;
  // next_cr_ is the first CR not yet passed, or npos. As npos is the largest value, the comparison
  // below also holds when either kind of break has run out.
  const size_t lf = text_.find('\n', start_);
  // CR is rare: it is looked for once per CR, not at every LF.
  if (next_cr_ < lf) {
    line = text_.substr(start_, next_cr_ - start_);
    // CR LF is one break: in "a\r\nb" the CR is at 1 and the LF at 2, so the next line starts at
    // 3.
    start_ = next_cr_ + (next_cr_ + 1 == lf ? 2 : 1);
    next_cr_ = text_.find('\r', start_);
  } else if (lf != std::string_view::npos) {
    line = text_.substr(start_, lf - start_);
    start_ = lf + 1;
  } else {
    // Reached only with text left, so a final line break adds no empty line after it.
    line = text_.substr(start_);
    start_ = text_.size();
  }
  return true;
}

std::vector<std::string_view> split_line_views(std::string_view text) {
  std::vector<std::string_view> lines;
  LineSplitter split(text);
  for (std::string_view line; split.next(line);) lines.push_back(line);
  return lines;
}

bool is_header_line(std::string_view line) {
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '[') return table_header_name(line).has_value();
    const bool ascii_space = (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    // Past the white space: only other white space (beyond ASCII) can still
    // come before the "[".
    if (!ascii_space) return c >= 0x80 && table_header_name(line).has_value();
  }
  return false;
}

void StatementScanner::feed(std::string_view line) {
  // A header line opens nothing, and its brackets aren't an array's.
  if (at_statement_start() && is_header_line(line)) return;
  scan(line);
}

// Single-line strings and comments end with the line; multi-line strings and
// brackets carry over.
void StatementScanner::scan(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (string_) {
      i = string_ == '"' ? find_quote_or_escape(s, i) : s.find('\'', i);
      // string_ stays set, so the next line goes on inside the string.
      if (i == std::string_view::npos) return;
      if (s[i] == '\\') {
        i += 2;
      } else if (quote_run(s, i, string_) >= 3) {
        // Up to two quotes before the closing three belong to the content.
        i += quote_run(s, i, string_);
        string_ = 0;
      } else {
        ++i;
      }
      continue;
    }
    while (i < s.size() && !is_special(s[i])) ++i;
    if (i >= s.size()) return;
    const char c = s[i];
    if (c == '#') return;
    if (c == '"' || c == '\'') {
      if (quote_run(s, i, c) >= 3) {
        string_ = c;
        // Only three quotes open the string, even in a longer run: of six in a row the other three
        // close it again, leaving it empty.
        i += 3;
        continue;
      }
      // A single-line string; left open, it ends with the line.
      auto next_stop = [&](size_t from) {
        return c == '"' ? find_quote_or_escape(s, from) : s.find('\'', from);
      };
      // For a single quote the search stops at nothing but the closing quote, since such strings
      // have no escapes. With no stop left i is npos, which ends both this loop and the outer one.
      for (i = next_stop(i + 1); i < s.size(); i = next_stop(i)) {
        if (s[i] == c) break;
        i += 2;  // an escaped character
      }
      if (i < s.size()) ++i;
      continue;
    }
    if (c == '[' || c == '{') ++depth_;
    // Without the guard a stray closing bracket would wrap the unsigned depth, and no later line
    // would count as a statement start. Normally "a = [[1]," leaves depth 1 and a following "]"
    // brings it back to 0.
    if ((c == ']' || c == '}') && depth_ > 0) --depth_;
    ++i;
  }
}

StatementStarts statement_starts(const std::vector<std::string_view>& lines) {
  StatementStarts result;
  result.starts.reserve(lines.size());
  StatementScanner scanner;
  for (const auto line : lines) {
    // Taken before the feed: for "a = [", "1", "]", "b = 2" the flags are 1, 0, 0, 1.
    result.starts.push_back(scanner.at_statement_start());
    scanner.feed(line);
  }
  result.ends_open = !scanner.at_statement_start();
  return result;
}

std::optional<std::vector<std::string>> toml_key_path(std::string_view line) {
  size_t i = 0;
  auto path = key_path_at(line, i);
  // Blanks before the "=" are already skipped, so a . "b" = 1 gives the parts a and b. What
  // follows the "=" isn't looked at.
  if (!path || i >= line.size() || line[i] != '=') return std::nullopt;
  return path;
}

std::optional<TomlHeader> toml_header(std::string_view line) {
  size_t i = skip_blanks(line, 0);
  if (i >= line.size() || line[i] != '[') return std::nullopt;
  TomlHeader h;
  // The two brackets have to touch; in "[ [a] ]" the second one is taken for the start of a key,
  // which fails.
  h.array = line.substr(i, 2) == "[[";
  i += h.array ? 2 : 1;
  auto path = key_path_at(line, i);
  if (!path) return std::nullopt;
  const std::string_view close = h.array ? "]]" : "]";
  if (line.substr(i, close.size()) != close) return std::nullopt;
  i = skip_blanks(line, i + close.size());
  // Only a comment may follow the header: "[ options ] # note" gives the path options, "[a] b"
  // gives nothing.
  if (i < line.size() && line[i] != '#') return std::nullopt;
  h.path = std::move(*path);
  return h;
}

}  // namespace zw
