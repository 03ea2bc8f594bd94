/*
 * Reads an argument list from left to right into a ParsedArgs and builds the wrapped usage line.
 * Each long option is resolved to its table entry by full name or unique prefix, and that entry's
 * kind decides whether a value is taken from after "=" or from the next argument. The first wrong
 * argument ends the reading with a UsageError, which parse() drops if help was already asked for.
 * Parsing leaves the parser itself unchanged, so the same object can word the usage afterwards.
 */
#include "app/option_parser.h"

#include <algorithm>

#include "common/text.h"
#include "texts/texts.h"

namespace zw {
namespace {

const char* const HELP_NAME = "--help";
const char* const HELP_HELP = "show this help message and exit";

// An explicit metavar wins, then the choices, as in "{en,de}", then the name without its dashes in
// capitals, so "--relay" gives "RELAY". The name must have its leading "--", since two characters
// are cut off unchecked.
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

// An argument that the parser would take for an option rather than a value.
// A lone "-" and negative numbers are values.
bool looks_like_option(const std::string& a) {
  // Only the second character decides, so "-5x" and "-.a" count as values too. The size test comes
  // first so that a[1] exists.
  return a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
}

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t edit_distance(const std::string& a, const std::string& b) {
  // d[i][j] is the number of edits between the first i characters of a and the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // Two swapped neighbours cost one edit instead of two replacements: "--hlep" is 1 away from
      // "--help".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The option a typo most likely meant: the nearest within two edits, and
// only when no other is as near.
const CliOption* nearest(const std::string& given, const std::vector<const CliOption*>& all) {
  const CliOption* best = nullptr;
  // Starting at 3 with a strict comparison admits distances 0 to 2. A nearer option clears an
  // earlier tie: distances 2, 2, 1 pick the third, while 1, 2, 1 pick none.
  size_t best_distance = 3;
  bool tie = false;
  for (const CliOption* o : all) {
    const size_t d = edit_distance(given, o->name);
    if (d < best_distance) {
      best = o;
      best_distance = d;
      tie = false;
    } else if (d == best_distance) {
      tie = true;
    }
  }
  return tie ? nullptr : best;
}

}  // namespace

OptionParser::OptionParser(std::string prog, std::string description,
                           std::vector<CliOption> options, std::string epilog)
    : prog_(std::move(prog)),
      description_(std::move(description)),
      epilog_(std::move(epilog)),
      options_(std::move(options)) {}

const CliOption& OptionParser::match(const std::string& given) const {
  // Static because match() returns a reference that must outlive the call. Help is added here, so
  // prefixes and typo hints cover it although options_ doesn't list it.
  static const CliOption help_option{HELP_NAME, CliOption::Kind::Flag, {}, HELP_HELP};
  std::vector<const CliOption*> all = {&help_option};
  for (const auto& o : options_) all.push_back(&o);
  // A full name wins even where it is also the prefix of a longer one.
  for (const CliOption* o : all)
    if (o->name == given) return *o;
  std::vector<const CliOption*> found;
  // An argument such as "--=x" arrives here as a bare "--", which is a prefix of every name and so
  // ends as ambiguous.
  for (const CliOption* o : all)
    if (o->name.compare(0, given.size(), given) == 0) found.push_back(o);
  if (found.empty()) {
    const CliOption* meant = nearest(given, all);
    if (meant) throw UsageError(worded(Msg::usage_did_you_mean, {{"option", meant->name}, {"args", given}}));
    throw UsageError(worded(Msg::usage_unrecognized, {{"args", given}}));
  }
  if (found.size() > 1) {
    std::string names;
    for (const CliOption* o : found) names += (names.empty() ? "" : ", ") + o->name;
    throw UsageError(worded(Msg::usage_ambiguous, {{"names", names}, {"given", given}}));
  }
  return *found.front();
}

ParsedArgs OptionParser::parse(const std::vector<std::string>& args) const {
  ParsedArgs parsed;
  try {
    // Filled through a reference so that what was read before a throw, the help flag and any
    // language, is still there in the handler.
    parse_into(args, parsed);
  } catch (const UsageError&) {
    // Once the help is asked for, what follows it can't make the call wrong;
    // it is read only for its language.
    if (!parsed.help) throw;
  }
  return parsed;
}

void OptionParser::parse_into(const std::vector<std::string>& args, ParsedArgs& parsed) const {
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
      continue;
    }
    if (options_ended || !looks_like_option(a)) throw UsageError(worded(Msg::usage_unrecognized, {{"args", a}}));
    if (a == "-h") {
      parsed.help = true;
      continue;
    }
    if (a.compare(0, 2, "--") != 0 || a.size() == 2)
      throw UsageError(worded(Msg::usage_unrecognized, {{"args", a}}));
    const size_t eq = a.find('=');
    // Without "=", eq is npos and the whole argument is the name. Only the first "=" splits, so
    // "--key=a=b" gives the value "a=b".
    const std::string given = a.substr(0, eq);
    const CliOption& o = match(given);
    const std::string shown = o.name == HELP_NAME ? "-h/--help" : o.name;
    if (o.kind == CliOption::Kind::Maybe) {
      // Text after "=" is the value even when empty or starting with a dash. Otherwise the next
      // argument is consumed only if it doesn't look like an option; failing that, the name is
      // recorded as a flag.
      if (eq != std::string::npos)
        parsed.values[o.name] = a.substr(eq + 1);
      else if (i + 1 < args.size() && !looks_like_option(args[i + 1]) && args[i + 1] != "--")
        parsed.values[o.name] = args[++i];
      else
        parsed.flags.insert(o.name);
      continue;
    }
    if (o.kind == CliOption::Kind::Flag) {
      if (eq != std::string::npos)
        throw UsageError(worded(Msg::usage_ignored_value, {{"option", shown}, {"value", a.substr(eq + 1)}}));
      if (o.name == HELP_NAME) {
        parsed.help = true;
        continue;
      }
      if (o.name == "--version") {
        parsed.version = true;
        // Leaves the remaining arguments unread, so a mistake after --version isn't reported. With
        // help already seen, reading goes on.
        if (!parsed.help) return;
        continue;
      }
      parsed.flags.insert(o.name);
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
    } else {
      // A value that starts with a dash, such as "-x", is refused here and has to be given as
      // "--name=-x".
      if (i + 1 >= args.size() || looks_like_option(args[i + 1]))
        throw UsageError(worded(Msg::usage_expected_value, {{"option", o.name}}));
      value = args[++i];
    }
    if (!o.choices.empty() &&
        std::find(o.choices.begin(), o.choices.end(), value) == o.choices.end())
      throw UsageError(worded(Msg::usage_invalid_choice,
                              {{"option", o.name}, {"choices", quoted_list(o.choices)}, {"value", value}}));
    parsed.values[o.name] = value;
  }
}

std::string OptionParser::usage(Language language) const {
  const std::string head = tr(Msg::usage_word, language) + " " + prog_;
  const size_t width = 79;
  std::vector<std::string> items = {"[-h]"};
  for (const auto& o : options_)
    items.push_back("[" + o.name +
                    (o.kind == CliOption::Kind::Text    ? " " + metavar(o)
                     : o.kind == CliOption::Kind::Maybe ? " [" + metavar(o) + "]"
                                                        : "") +
                    "]");
  std::string out = head;
  size_t column = out.size();
  for (const auto& item : items) {
    // The 1 is the space before the item: at column 70 an item of 8 characters still fits in 79,
    // one of 9 wraps. Items are never split, and wrapped lines are indented by the head's length
    // so that they line up under the first item.
    if (column + 1 + item.size() > width) {
      out += "\n" + std::string(head.size(), ' ');
      column = head.size();
    }
    out += " " + item;
    column += 1 + item.size();
  }
  return out + "\n";
}

}  // namespace zw
