#pragma once
// UTF-8 text helpers shared by every module. Strings inside the program are
// UTF-8; these never hand UTF-8 bytes to <cctype>.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zw {

// White space in the Unicode sense: U+0009-000D, U+001C-001F, U+0020, U+0085,
// U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_space(char32_t cp);

// Removes Unicode white space from both ends (or one end).
std::string trim(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);

// True when the text is empty after trimming.
bool is_blank(std::string_view s);

// ASCII-only lower-casing; other bytes pass through untouched.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// Drops a leading UTF-8 byte-order mark.
std::string_view strip_bom(std::string_view bytes);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Well-formed UTF-8 from arbitrary bytes: each maximal invalid subsequence
// becomes one U+FFFD (the Unicode recommended practice).
std::string decode_utf8_lossy(std::string_view bytes);

// Decodes one code point at pos of well-formed UTF-8 and advances pos.
char32_t next_code_point(std::string_view s, size_t& pos);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Splits at LF, CR LF and CR. A line end at the very end adds no empty line;
// an empty text has no lines.
std::vector<std::string> split_lines(std::string_view text);

// Every CR LF and lone CR as LF: the form every text has inside the program.
std::string lf_line_ends(std::string_view text);
// Every LF as CR LF; a CR LF stays as it is.
std::string crlf_line_ends(std::string_view text);

// Joins with LF, no line end after the last line.
std::string join_lines(const std::vector<std::string>& lines);

// A value from outside the program (a file, a server, the saved entries) as
// it may stand inside a line for people: every control character (C0, DEL,
// C1) and the line and paragraph separators U+2028/U+2029 written out as an
// escape ("\n", "\r", "\t", "\x1b", "\u0085", "\u2028"), so no value can
// start a line of its own, move the cursor or recolour a console. A
// backslash stays single: Windows paths must read as paths, and the
// exact value is in the JSON output for whoever needs to tell "\n" typed
// from a line break. Bytes that aren't UTF-8 pass as they are.
std::string shown(std::string_view value);
// The same for each line of a text whose lines are its structure (a diff of
// a file): its LFs stay, and so do its tabs, which indent a file's lines and
// move no text to a line of its own; anything else is escaped within its line.
std::string shown_lines(std::string_view text);

// A local time as people read it: "2026-07-07 09:05:03".
std::string readable_time(const std::tm& t);
// Whether a text has that form (digits where readable_time puts them, its
// separators between): what is read back as a time is shown only then.
bool is_readable_time(std::string_view text);

}  // namespace zw
