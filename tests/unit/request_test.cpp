/*
 * Checks how command-line arguments become a CliRequest, and which combinations are refused with a
 * UsageError. Arguments pass through the option parser and then through build_request, and the
 * tests look at the finished request or at the error's message. Two tables, FLAGS and TEXTS, pair
 * option names with request fields, so one loop can compare an option with the fields of all the
 * others. The last test uses the same tables to find options that the parser accepts but no test
 * here accounts for, so a new option needs a row or an entry there.
 */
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

// A UsageError may come from the parser or from build_request. Both run inside this one call, so
// the tests for refusals need not know which step objects.
CliRequest request_for(const std::vector<std::string>& args) {
  return build_request(build_parser().parse(args), /*console_only=*/true);
}

// A pointer to member names a field without an object. With it r.*f.field reads the field that
// belongs to an option from whichever request a loop has just built.
struct FlagField {
  const char* option;
  bool CliRequest::*field;
};
const FlagField FLAGS[] = {
    {"--save-settings", &CliRequest::save_settings}, {"--no-restart", &CliRequest::no_restart},
    {"--no-check", &CliRequest::no_check},           {"--dry-run", &CliRequest::dry_run},
    {"--json", &CliRequest::json},                   {"--quiet", &CliRequest::quiet},
    {"--no-saved", &CliRequest::no_saved},
};
// The fields are optional because "not given" and "given empty" differ: nullopt leaves the entry
// out of the request, while "" is a value.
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
  // Each flag is given once and then all flags are looked at. The expected value is &other == &f,
  // true just for the row under test. This works because both loops bind references to elements of
  // FLAGS; a copy in either loop would have its own address and never match.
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
    // "en" would also be a valid language, so a text option that was wrongly read as --language
    // would show up here as English.
    EXPECT_FALSE(r.language) << t.option;
    for (const TextField& other : TEXTS)
      EXPECT_EQ(r.*other.field, &other == &t ? std::optional<std::string>("en") : std::nullopt)
          << t.option << " " << other.option;
    for (const FlagField& other : FLAGS)
      EXPECT_FALSE(r.*other.field) << t.option << " " << other.option;
  }
  // A value given empty is given: it clears that entry.
  EXPECT_EQ(request_for({"--custom", "--relay="}).relay, "");
  // Language is an enum field and doesn't fit TEXTS, so its two values are checked by hand.
  EXPECT_EQ(request_for({"--custom", "--language", "en"}).language, Language::English);
  EXPECT_EQ(request_for({"--custom", "--language", "de"}).language, Language::German);

  // The value is split at the equals sign: "custom" gives the mode and the rest, port included,
  // stays together as the server. Without --check the field is empty.
  const CliRequest check = request_for({"--check", "custom=rd.example:21116"});
  ASSERT_TRUE(check.check);
  EXPECT_EQ(check.check->mode, Mode::Custom);
  EXPECT_EQ(check.check->server, "rd.example:21116");
  EXPECT_FALSE(request_for({"--status"}).check);

  // RustDesk's window export of {"host":"1.1.1.1",...}.
  const CliRequest imported = request_for(
      {"--custom", "--import-config",
       "=0nIiojI5V2aiwiIiojIpBXYiwiIiojI5FGblJnIsISMuEjLx4SMiojI0N3boJye"});
  // Imported entries go into a profile of their own and leave the field of --rendezvous unset, so
  // the request still shows which entries were given as options.
  ASSERT_TRUE(imported.imported);
  EXPECT_EQ(imported.imported->rendezvous, "1.1.1.1");
  EXPECT_FALSE(imported.rendezvous) << "the string's entries are not options given";
}

// An action's option with its value, if it takes one.
std::vector<std::string> given(const Action& a) {
  // The loops over action_table() build their arguments here. Another action that needs a value
  // must get a case too, or its bare option would be refused for the missing value.
  if (a.id == CliAction::Check) return {a.option, "public"};
  return {a.option};
}

TEST(CliRequest, TheFourFirstActionsKeepTheirOrderAndAnyOtherBesideAnActionIsAUsageError) {
  // Status goes before Public, Public before Custom and Custom before Restart. The first three
  // rows name the winner last, so taking the first action given would fail. In the last row
  // --no-restart is a flag and doesn't cancel the action --restart.
  const struct {
    std::vector<std::string> args;
    CliAction wins;
  } shared[] = {
      {{"--restart", "--custom", "--public", "--status"}, CliAction::Status},
      {{"--restart", "--custom", "--public"}, CliAction::Public},
      {{"--restart", "--custom"}, CliAction::Custom},
      {{"--no-restart", "--restart"}, CliAction::Restart},
  };
  for (const auto& c : shared) EXPECT_EQ(request_for(c.args).action, c.wins) << c.args[0];
  for (const Action& a : action_table()) {
    EXPECT_EQ(request_for(given(a)).action, a.id) << a.option;
    EXPECT_EQ(std::string("--") + a.name, a.option) << "the JSON names the option";
    // These four may stand together, as the rows above show. An action outside this group is
    // refused beside every other action.
    const bool shares = a.id == CliAction::Status || a.id == CliAction::Public ||
                        a.id == CliAction::Custom || a.id == CliAction::Restart;
    for (const Action& b : action_table()) {
      // Skips an action paired with itself and pairs within the group of four. Comparing addresses
      // needs both loops to walk the same table object.
      if (&a == &b || (shares && (b.id == CliAction::Status || b.id == CliAction::Public ||
                                  b.id == CliAction::Custom || b.id == CliAction::Restart)))
        continue;
      // Both orders: the message names both, whichever came first.
      for (bool a_first : {true, false}) {
        std::vector<std::string> args = a_first ? given(a) : given(b);
        for (const auto& s : a_first ? given(b) : given(a)) args.push_back(s);
        try {
          // Only a UsageError counts as a refusal. Another exception would leave the test and fail
          // it.
          request_for(args);
          ADD_FAILURE() << a.option << " with " << b.option << " was accepted";
        } catch (const UsageError& e) {
          const std::string message = e.what();
          // The space after the option keeps a longer option with the same beginning from passing
          // as this one.
          EXPECT_NE(message.find(std::string(a.option) + " "), std::string::npos) << message;
          EXPECT_NE(message.find(std::string(b.option) + " "), std::string::npos) << message;
        }
      }
    }
  }
  // No arguments at all are not a usage error here: the request simply has no action.
  EXPECT_FALSE(request_for({}).action);
}

// The wait for RustDesk online: its time (the revert's own one wins), and
// only with a run that starts RustDesk again on the servers it switches to.
TEST(CliRequest, WaitingOnlineTakesItsSecondsAndNeedsARunThatRestarts) {
  // Without a value the wait is 60 seconds, and 0 means no wait was asked for.
  // --revert-unless-online brings a wait with it: it takes the 30 of --wait-online=30 when it has
  // no time of its own, but its own 90 goes before that 30. The value may follow an equals sign or
  // be the next argument.
  const struct {
    std::vector<std::string> args;
    int seconds;
    bool revert;
  } taken[] = {
      {{"--custom", "--wait-online"}, 60, false},
      {{"--custom", "--wait-online=5"}, 5, false},
      {{"--undo", "--wait-online", "600"}, 600, false},
      {{"--custom", "--revert-unless-online"}, 60, true},
      {{"--custom", "--wait-online=30", "--revert-unless-online"}, 30, true},
      {{"--custom", "--wait-online=30", "--revert-unless-online=90"}, 90, true},
      {{"--custom"}, 0, false},
  };
  for (const auto& c : taken) {
    const CliRequest r = request_for(c.args);
    EXPECT_EQ(r.wait_online, c.seconds) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.revert_unless_online, c.revert) << ::testing::PrintToString(c.args);
  }
  // The limits are 1 and 600: 0 and 601 are refused, while 600 is accepted above. In
  // "--wait-online --dry-run" the second option isn't taken as the first one's value, so the
  // message is about the combination. Each text is only a part of the message, which leaves the
  // wording around it free.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"--custom", "--wait-online=0"}, "argument --wait-online: invalid number of seconds: '0' (1 to 600)"},
      {{"--custom", "--wait-online=601"}, "'601' (1 to 600)"},
      {{"--custom", "--revert-unless-online=1m"}, "argument --revert-unless-online: invalid number of seconds: '1m'"},
      {{"--custom", "--wait-online", "--dry-run"}, "--wait-online can't be combined with --dry-run"},
      {{"--undo", "--revert-unless-online", "--no-restart"}, "--revert-unless-online can't be combined with --no-restart"},
      {{"--public", "--wait-online"}, "--wait-online goes with --custom or --undo"},
      {{"--wait-online"}, "--wait-online goes with --custom or --undo"},
      // Only own servers have an ID server to ask.
      {{"--check", "public", "--online"}, "--online goes with --check custom or --check custom=HOST"},
      {{"--status", "--online"}, "--online goes with --check custom or --check custom=HOST"},
  };
  for (const auto& c : refused) {
    try {
      request_for(c.args);
      ADD_FAILURE() << ::testing::PrintToString(c.args) << " was accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// An option added to the list but read nowhere would be accepted and then
// do nothing.
TEST(CliRequest, EveryListedOptionIsRead) {
  // These options have no row in FLAGS, TEXTS or the action table, as their values are of other
  // types or are checked one by one.
  std::set<std::string> read = {"--check", "--import-config", "--language", "--version", "--wait-online",
                                "--revert-unless-online", "--online"};
  for (const FlagField& f : FLAGS) read.insert(f.option);
  for (const TextField& t : TEXTS) read.insert(t.option);
  for (const Action& a : action_table()) read.insert(a.option);
  const OptionParser parser = build_parser();
  // A new option in build_parser() fails here until it is listed above or gets a table row, which
  // in turn has its field tested. --help isn't in the set, so it must not be among
  // parser.options() and is tried directly below.
  for (const CliOption& o : parser.options()) EXPECT_EQ(read.count(o.name), 1u) << o.name;
  EXPECT_TRUE(request_for({"--version"}).version);
  EXPECT_TRUE(request_for({"--help"}).help);
}

}  // namespace
}  // namespace zw
