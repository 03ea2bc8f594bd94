#pragma once
// Just enough TOML lexing for the line-based rewrite to stay valid TOML.
//
// The rewrite works on lines, but a TOML value can span lines: multi-line
// strings ("""...""", '''...''') and arrays. A line inside such a value is
// data, not a header or a key line, and a key whose value spans lines has to
// go as a whole or the file no longer parses (RustDesk then throws away the
// entire configuration). These helpers say where each statement begins and
// read TOML key paths, which may be quoted or dotted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zw {

// Hands out the lines of a text one by one, split at LF, CR LF and CR like
// split_lines, without copying.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text);
  bool next(std::string_view& line);

 private:
  std::string_view text_;
  size_t start_ = 0;
  size_t next_cr_;
};
std::vector<std::string_view> split_line_views(std::string_view text);

// Follows a text line by line and tells whether a line begins a statement (a
// header, a key line, a comment or a blank line) or lies inside a multi-line
// string or bracket.
class StatementScanner {
 public:
  bool at_statement_start() const { return string_ == 0 && depth_ == 0; }
  void feed(std::string_view line);

 private:
  void scan(std::string_view s);
  char string_ = 0;  // the quote of the open multi-line string, or 0
  size_t depth_ = 0;  // open [ and { brackets
};

struct StatementStarts {
  // starts[i]: line i begins a statement.
  std::vector<char> starts;
  // The text ends inside a multi-line string or an unclosed bracket (which
  // valid TOML never does).
  bool ends_open = false;
};
StatementStarts statement_starts(const std::vector<std::string_view>& lines);

// Whether the line is a table header by the reading grammar, answered
// without copying for the lines that can't be one.
bool is_header_line(std::string_view line);

// The key path of a TOML key/value line (`a."b".c = ...`), quotes decoded, or
// nothing when the line doesn't begin with one.
std::optional<std::vector<std::string>> toml_key_path(std::string_view line);

// A TOML table header: `[a.b]` or, for an array of tables, `[[a.b]]`.
struct TomlHeader {
  bool array = false;
  std::vector<std::string> path;
};
std::optional<TomlHeader> toml_header(std::string_view line);

}  // namespace zw
