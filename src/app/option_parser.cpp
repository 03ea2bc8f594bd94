#include "app/option_parser.h"

#include <algorithm>

#include "common/text.h"

namespace zw {
namespace {

const char* const HELP_NAME = "--help";
const char* const HELP_HELP = "show this help message and exit";

std::string metavar(const CliOption& o) {
  if (!o.metavar.empty()) return o.metavar;
  if (!o.choices.empty()) {
    std::string s = "{";
    for (size_t i = 0; i < o.choices.size(); ++i) s += (i ? "," : "") + o.choices[i];
    return s + "}";
  }
  return ascii_upper(o.name.substr(2));
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", '" : "'") + items[i] + "'";
  return s;
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// An argument that the parser would take for an option rather than a value.
// A lone "-" and negative numbers are values.
bool looks_like_option(const std::string& a) {
  return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
}

}  // namespace

OptionParser::OptionParser(std::string prog, std::string description,
                           std::vector<CliOption> options, std::string epilog)
    : prog_(std::move(prog)),
      description_(std::move(description)),
      epilog_(std::move(epilog)),
      options_(std::move(options)) {}

const CliOption& OptionParser::match(const std::string& given) const {
  static const CliOption help_option{HELP_NAME, CliOption::Kind::Flag, {}, HELP_HELP};
  std::vector<const CliOption*> all = {&help_option};
  for (const auto& o : options_) all.push_back(&o);
  // A full name wins even where it is also the prefix of a longer one.
  for (const CliOption* o : all)
    if (o->name == given) return *o;
  std::vector<const CliOption*> found;
  for (const CliOption* o : all)
    if (o->name.compare(0, given.size(), given) == 0) found.push_back(o);
  if (found.empty()) throw UsageError("unrecognized arguments: " + given);
  if (found.size() > 1) {
    std::string names;
    for (const CliOption* o : found) names += (names.empty() ? "" : ", ") + o->name;
    throw UsageError("ambiguous option: " + given + " could match " + names);
  }
  return *found.front();
}

ParsedArgs OptionParser::parse(const std::vector<std::string>& args) const {
  ParsedArgs parsed;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_ended && a == "--") {
      options_ended = true;
      continue;
    }
    // "/?" and "-?" are how Windows programs are asked for their help.
    if (!options_ended && (a == "/?" || a == "-?")) {
      parsed.help = true;
      return parsed;
    }
    if (options_ended || !looks_like_option(a)) throw UsageError("unrecognized arguments: " + a);
    if (a == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (a.compare(0, 2, "--") != 0 || a.size() == 2) throw UsageError("unrecognized arguments: " + a);
    const size_t eq = a.find('=');
    const std::string given = a.substr(0, eq);
    const CliOption& o = match(given);
    const std::string shown = o.name == HELP_NAME ? "-h/--help" : o.name;
    if (o.kind == CliOption::Kind::Flag) {
      if (eq != std::string::npos)
        throw UsageError("argument " + shown + ": ignored explicit argument '" + a.substr(eq + 1) +
                         "'");
      if (o.name == HELP_NAME) {
        parsed.help = true;
        return parsed;
      }
      if (o.name == "--version") {
        parsed.version = true;
        return parsed;
      }
      parsed.flags.insert(o.name);
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
    } else {
      if (i + 1 >= args.size() || looks_like_option(args[i + 1]))
        throw UsageError("argument " + o.name + ": expected one argument");
      value = args[++i];
    }
    if (!o.choices.empty() &&
        std::find(o.choices.begin(), o.choices.end(), value) == o.choices.end())
      throw UsageError("argument " + o.name + ": invalid choice: '" + value + "' (choose from " +
                       quoted_list(o.choices) + ")");
    parsed.values[o.name] = value;
  }
  return parsed;
}

std::string OptionParser::usage() const {
  const std::string head = "usage: " + prog_;
  const size_t width = 79;
  std::vector<std::string> items = {"[-h]"};
  for (const auto& o : options_)
    items.push_back("[" + o.name + (o.kind == CliOption::Kind::Text ? " " + metavar(o) : "") + "]");
  std::string out = head;
  size_t column = out.size();
  for (const auto& item : items) {
    if (column + 1 + item.size() > width) {
      out += "\n" + std::string(head.size(), ' ');
      column = head.size();
    }
    out += " " + item;
    column += 1 + item.size();
  }
  return out + "\n";
}

std::string OptionParser::help() const {
  const size_t column = 24;
  auto row = [&](const std::string& left, const std::string& text) {
    std::string line = "  " + left;
    if (line.size() + 2 <= column)
      line += std::string(column - line.size(), ' ');
    else
      line += "\n" + std::string(column, ' ');
    // The text wraps at word boundaries to fit an 80-column console.
    const size_t width = 79;
    size_t used = column;
    bool first = true;
    for (const std::string& word : split_words(text)) {
      if (!first && used + 1 + word.size() > width) {
        line += "\n" + std::string(column, ' ');
        used = column;
        first = true;
      }
      if (!first) {
        line += ' ';
        ++used;
      }
      line += word;
      used += word.size();
      first = false;
    }
    return line + "\n";
  };
  std::string out = usage() + "\n" + description_ + "\n\noptions:\n";
  out += row("-h, --help", HELP_HELP);
  for (const auto& o : options_)
    out += row(o.name + (o.kind == CliOption::Kind::Text ? " " + metavar(o) : ""), o.help);
  if (!epilog_.empty()) out += "\n" + epilog_;
  return out;
}

}  // namespace zw
