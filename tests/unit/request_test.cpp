#include <gtest/gtest.h>

#include "app/request.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/actions.h"
#include "app/options.h"

namespace zw {
namespace {

CliRequest request_for(const std::vector<std::string>& args) {
  return build_request(build_parser().parse(args), /*console_only=*/true);
}

struct FlagField {
  const char* option;
  bool CliRequest::*field;
};
const FlagField FLAGS[] = {
    {"--save-settings", &CliRequest::save_settings}, {"--no-restart", &CliRequest::no_restart},
    {"--no-check", &CliRequest::no_check},           {"--dry-run", &CliRequest::dry_run},
    {"--json", &CliRequest::json},                   {"--quiet", &CliRequest::quiet},
};
struct TextField {
  const char* option;
  std::optional<std::string> CliRequest::*field;
};
const TextField TEXTS[] = {
    {"--rendezvous", &CliRequest::rendezvous}, {"--relay", &CliRequest::relay},
    {"--api", &CliRequest::api},               {"--key", &CliRequest::key},
    {"--app", &CliRequest::app},
};

// Each option given alone (beside an action) sets its own field and no other:
// two fields read from one option, or one from a misspelt name, show here.
TEST(CliRequest, EachOptionSetsItsOwnFieldOnly) {
  for (const FlagField& f : FLAGS) {
    const CliRequest r = request_for({"--custom", f.option});
    for (const FlagField& other : FLAGS)
      EXPECT_EQ(r.*other.field, &other == &f) << f.option << " " << other.option;
    for (const TextField& other : TEXTS)
      EXPECT_FALSE(r.*other.field) << f.option << " " << other.option;
  }
  for (const TextField& t : TEXTS) {
    // "en" is a valid value of every one of them, --app included.
    const CliRequest r = request_for({"--custom", t.option, "en"});
    EXPECT_FALSE(r.language) << t.option;
    for (const TextField& other : TEXTS)
      EXPECT_EQ(r.*other.field, &other == &t ? std::optional<std::string>("en") : std::nullopt)
          << t.option << " " << other.option;
    for (const FlagField& other : FLAGS)
      EXPECT_FALSE(r.*other.field) << t.option << " " << other.option;
  }
  // A value given empty is given: it clears that entry.
  EXPECT_EQ(request_for({"--custom", "--relay="}).relay, "");
  EXPECT_EQ(request_for({"--custom", "--language", "en"}).language, Language::English);
  EXPECT_EQ(request_for({"--custom", "--language", "de"}).language, Language::German);

  const CliRequest check = request_for({"--check", "custom=rd.example:21116"});
  ASSERT_TRUE(check.check);
  EXPECT_EQ(check.check->mode, Mode::Custom);
  EXPECT_EQ(check.check->server, "rd.example:21116");
  EXPECT_FALSE(request_for({"--status"}).check);

  // RustDesk's window export of {"host":"1.1.1.1",...}.
  const CliRequest imported = request_for(
      {"--custom", "--import-config",
       "=0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye"});
  ASSERT_TRUE(imported.imported);
  EXPECT_EQ(imported.imported->rendezvous, "1.1.1.1");
  EXPECT_FALSE(imported.rendezvous) << "the string's entries are not options given";
}

TEST(CliRequest, TheActionIsTheFirstInTheTableWhateverTheOrderGiven) {
  const std::vector<Action> table(action_table().begin(), action_table().end());
  for (size_t i = 0; i < table.size(); ++i) {
    // Every action under its table name, after all the actions that lose to it.
    std::vector<std::string> args;
    for (size_t j = table.size(); j-- > i;) {
      args.push_back(table[j].option);
      if (table[j].id == CliAction::Check) args.push_back("public");
    }
    EXPECT_EQ(request_for(args).action, table[i].id) << table[i].option;
    EXPECT_EQ(std::string("--") + table[i].name, table[i].option) << "the JSON names the option";
  }
  EXPECT_FALSE(request_for({}).action);
}

// An option added to the list but read nowhere would be accepted and then
// do nothing.
TEST(CliRequest, EveryListedOptionIsRead) {
  std::set<std::string> read = {"--check", "--import-config", "--language", "--version"};
  for (const FlagField& f : FLAGS) read.insert(f.option);
  for (const TextField& t : TEXTS) read.insert(t.option);
  for (const Action& a : action_table()) read.insert(a.option);
  const OptionParser parser = build_parser();
  for (const CliOption& o : parser.options()) EXPECT_EQ(read.count(o.name), 1u) << o.name;
  EXPECT_TRUE(request_for({"--version"}).version);
  EXPECT_TRUE(request_for({"--help"}).help);
}

}  // namespace
}  // namespace zw
