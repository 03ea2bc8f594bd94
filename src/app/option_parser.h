#pragma once
// A small argparse-like option parser: long options with unique prefixes, the
// usage line, and argparse's wording for a wrong command line, in both
// languages from the text table. (The help is a page of its own per
// language, texts/cli_help.cpp.)
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "texts/language.h"

namespace zw {

// A wrong command line: the message goes after the usage, status 2, in the
// run's language; what() is English for the JSON.
class UsageError : public Error {
 public:
  using Error::Error;
};

struct CliOption {
  // Maybe: a flag that may be followed by a value (the next argument unless
  // it looks like an option, or after "=").
  enum class Kind { Flag, Text, Maybe };
  std::string name;                  // with the leading "--"
  Kind kind;
  std::vector<std::string> choices;  // allowed values; empty: any text
  std::string help;
  std::string metavar = "";          // the value's name in the help; empty: the option's name
};

struct ParsedArgs {
  bool help = false;
  bool version = false;
  std::set<std::string> flags;                // names of the flags given
  std::map<std::string, std::string> values;  // last value of each value option given
  bool flag(const std::string& name) const { return flags.count(name) > 0; }
  const std::string* value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  }
};

class OptionParser {
 public:
  OptionParser(std::string prog, std::string description, std::vector<CliOption> options,
               std::string epilog = "");
  // Throws UsageError, except after the help option: then only --language
  // still matters, for the help's language.
  ParsedArgs parse(const std::vector<std::string>& args) const;
  std::string usage(Language language) const;  // one line, with its line end
  const std::vector<CliOption>& options() const { return options_; }

 private:
  const CliOption& match(const std::string& given) const;
  void parse_into(const std::vector<std::string>& args, ParsedArgs& parsed) const;
  std::string prog_, description_, epilog_;
  std::vector<CliOption> options_;
};

}  // namespace zw
