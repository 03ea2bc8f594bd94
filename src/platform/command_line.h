#pragma once
// A Windows command line, the one string a program gets, split into
// arguments and built from them. Plain code (built and tested natively too):
// the characters that matter are ASCII, so UTF-8 text passes through whole.
#include <string>
#include <string_view>
#include <vector>

namespace zw {

// The arguments of a command line as CommandLineToArgvW reads them, the
// program name first: white space (blank, tab) separates arguments outside
// double quotes; 2n backslashes before a quote give n backslashes and the
// quote opens or closes a quoted part, 2n+1 give n and a literal quote; ""
// inside a quoted part is a literal quote that ends the part; other
// backslashes are literal. The program name ends at its closing quote, or at
// white space, with no backslash rules.
std::vector<std::string> split_command_line(std::string_view line);

// Arguments joined into one command line that split_command_line (and
// Windows) read back as the same arguments. The first one is quoted by the
// same rules, which holds for every program path.
std::string join_command_line(const std::vector<std::string>& args);

}  // namespace zw
