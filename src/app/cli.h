#pragma once
// The command line: options, the action order and exit statuses.
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "env/settings.h"
#include "platform/machine.h"

namespace zw {

// Opens the main window and runs it until it is closed; returns the exit
// status. Builds without a window pass one that reports that.
// The settings are the ones the command line loaded.
using WindowRunner = std::function<int(Machine&, const Settings&)>;

// Runs the program for these arguments (without the program name) and returns
// the exit status: 0 done (a compliance check passed), 1 error (a compliance
// check failed), 2 usage error, 3 a server check failed (nothing changed), 4
// done but not for every file. `console_only`: there is no window here to
// take server values given without an action, so they are a usage error.
int run_main(Machine& machine, Output& output, const std::vector<std::string>& args,
             const WindowRunner& open_window, bool console_only = false);

// A wrong command line: the message goes after the usage, status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct CliOption {
  enum class Kind { Flag, Text };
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
  // Throws UsageError. Stops at the help option, as later arguments no longer matter.
  ParsedArgs parse(const std::vector<std::string>& args) const;
  std::string usage() const;  // one line, with its line end
  std::string help() const;   // usage, description and every option
  const std::vector<CliOption>& options() const { return options_; }

 private:
  const CliOption& match(const std::string& given) const;
  std::string prog_, description_, epilog_;
  std::vector<CliOption> options_;
};

// The program's options, in the order the help lists them.
OptionParser build_parser();

}  // namespace zw
