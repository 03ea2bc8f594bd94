/*
 * Converts between one command-line string and a list of arguments. Splitting takes the program
 * name by its own rule, then scans the rest with a single forward index; joining quotes and
 * escapes arguments so that this scan undoes it.
 */
#include "platform/command_line.h"

namespace zw {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void append_quoted(std::string& line, std::string_view arg) {
  // An empty argument must be quoted too, or it would vanish between the blanks.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += arg;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: double them there, and escape it.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');  // before the closing quote
  line += '"';
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  // The program name: a path, whose backslashes are never escapes.
  if (n > 0) {
    std::string name;
    if (line[0] == '"') {
      const size_t end = line.find('"', 1);
      name = line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
      i = end == std::string_view::npos ? n : end + 1;
    } else {
      while (i < n && !is_blank(line[i])) name += line[i++];
    }
    args.push_back(name);
  }
  for (;;) {
    while (i < n && is_blank(line[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    // Blanks inside quotes belong to the argument, and an unclosed quote runs to the end of the
    // line.
    while (i < n && (quoted || !is_blank(line[i]))) {
      const char c = line[i];
      if (c == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') ++backslashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(backslashes / 2, '\\');
          // Three backslashes and a quote give one backslash and a literal quote; after an even
          // count the quote stays for the next pass, which treats it as a delimiter.
          if (backslashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(backslashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          // A doubled quote in a quoted part: a literal quote that ends the part.
          arg += '"';
          i += 2;
          quoted = false;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string join_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) {
    // Even an empty first argument leaves "" in the line, so the separator is not skipped.
    if (!line.empty()) line += ' ';
    append_quoted(line, arg);
  }
  return line;
}

}  // namespace zw
