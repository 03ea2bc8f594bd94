// Choosing a backup set: the numbered listing, restoring an older set, and
// the command line's --undo N.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/backup_listing.h"
#include "cli_run.h"
#include "common/path.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "env/locations.h"
#include "texts/backup_lines.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "texts/run_lines.h"
#include "texts/texts.h"

namespace zw {
namespace {

constexpr SwitchOptions CHOICE_NO_RESTART{false, false};

// Three switches a minute apart: own servers, public, other own servers.
// `states[i]` is the user copy before switch i+1 (and after the last one).
struct ThreeSwitches {
  TestMachine& t;
  std::string user = rustdesk_config_file(t.env);
  std::vector<std::string> states;

  explicit ThreeSwitches(TestMachine& machine) : t(machine) {
    t.write(user, "[options]\nx = 'y'\n");
    states.push_back(t.read(user));
    switch_to_custom(t.machine, {"192.0.2.10:21116", "", "", "KeyOne="}, CHOICE_NO_RESTART);
    next();
    switch_to_public(t.machine, CHOICE_NO_RESTART);
    next();
    switch_to_custom(t.machine, {"rd.example.com", "", "", "KeyTwo="}, CHOICE_NO_RESTART);
    next();
  }
  void next() {
    states.push_back(t.read(user));
    ++t.clock.local.tm_min;
  }
};

TEST(BackupChoice, AnOlderSetRestoresTheFilesFromBeforeItsSwitchAndKeepsTheNewerSets) {
  TestMachine t;
  ThreeSwitches run(t);
  // Set 2 is the switch to the public servers, made at 09:06.
  const OperationResult r = undo_backup_set(t.machine, {2, ""}, CHOICE_NO_RESTART);
  ASSERT_EQ(r.outcome, RunOutcome::Done) << run_text(r, Language::English);
  EXPECT_EQ(t.read(run.user), run.states[1]);
  EXPECT_EQ(say_all(r.notes, Language::English).front(), "Restored from the backup of 2026-07-07 09:06:03, made before the switch to public servers");
  // The newer switch wrote the file since: that is no edit of the user's.
  EXPECT_EQ(run_text(r, Language::English).find("changed since"), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("Restored: " + run.user + " (what was there is kept in: "), std::string::npos)
      << run_text(r, Language::English);

  // The restore is the newest set now; the others are one further down.
  const auto sets = complete_backup_sets(t.machine);
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0].action, Operation::Undo);
  EXPECT_EQ(sets[0].servers, "192.0.2.10");  // the default port is left off
  EXPECT_EQ(sets[2].action, Operation::Public);
  // Taking the restore back is --undo as ever, and the newest switch's
  // state comes back.
  undo_last_switch(t.machine, CHOICE_NO_RESTART);
  EXPECT_EQ(t.read(run.user), run.states[3]);
  // The oldest set still holds the state before the first switch.
  undo_backup_set(t.machine, {5, ""}, CHOICE_NO_RESTART);
  EXPECT_EQ(t.read(run.user), run.states[0]);
}

TEST(BackupChoice, ASetThatIsNotThereOrNotTheOneSeenRestoresNothing) {
  TestMachine t;
  ThreeSwitches run(t);
  const std::string seen = complete_backup_sets(t.machine)[1].manifest;
  const SetChoice choices[] = {{0, ""}, {4, ""}, {1, seen}};
  for (const SetChoice& choice : choices) {
    const OperationResult r = undo_backup_set(t.machine, choice, CHOICE_NO_RESTART);
    EXPECT_TRUE(r.failed()) << choice.number;
    EXPECT_EQ(run_error(r, Language::English), tr(Msg::set_gone, Language::English));
    EXPECT_EQ(t.read(run.user), run.states[3]);
  }
  EXPECT_EQ(complete_backup_sets(t.machine).size(), 3u);
  EXPECT_TRUE(undo_backup_set(t.machine, {2, seen}, CHOICE_NO_RESTART).outcome ==
              RunOutcome::Done);
}

size_t columns_of(const std::string& line) {
  size_t n = 0;
  for (size_t pos = 0; pos < line.size(); ++n) next_code_point(line, pos);
  return n;
}

// A long server name is cut, in both languages, so every set's line and the
// headers over them fit a console; the paths below it are what they are.
TEST(BackupChoice, TheListingKeepsEachSetWithin79Columns) {
  TestMachine t;
  const std::string user = rustdesk_config_file(t.env);
  t.write(user, "[options]\n");
  const std::string host = std::string(60, 'h') + "." + std::string(40, 'h') + ".example.com";
  switch_to_custom(t.machine, {host, "", "", ""}, CHOICE_NO_RESTART);
  ++t.clock.local.tm_min;
  switch_to_public(t.machine, CHOICE_NO_RESTART);
  for (const Language language : {Language::German, Language::English}) {
    std::vector<std::string> sets, paths;
    for (const auto& line : split_lines(backup_sets_text(t.machine, language)))
      (line.starts_with("     ") ? paths : sets).push_back(line);
    ASSERT_EQ(sets.size(), 3u);
    const std::string& header = sets[0];
    EXPECT_EQ(header.rfind(tr(Msg::column_number, language) + "  " + tr(Msg::column_time, language), 0), 0u) << header;
    EXPECT_TRUE(header.ends_with(tr(Msg::column_files, language))) << header;
    for (const auto& line : sets) EXPECT_LE(columns_of(line), LISTING_COLUMNS) << line;
    EXPECT_EQ(sets[1].rfind("  1  2026-07-07 09:06:03  " + tr(Msg::action_public, language) + "  ", 0), 0u) << sets[1];
    EXPECT_EQ(sets[2].rfind("  2  2026-07-07 09:05:03  hhhh", 0), 0u) << sets[2];
    // Cut with the one ellipsis, in both columns of servers.
    EXPECT_NE(sets[1].find("hhhh\u2026"), std::string::npos) << sets[1];
    EXPECT_NE(sets[2].find("hhhh\u2026  " + tr(Msg::action_public, language)), std::string::npos) << sets[2];
    for (size_t i : {1, 2}) EXPECT_TRUE(sets[i].ends_with("  2")) << sets[i];
    EXPECT_EQ(paths.front(), "     " + user);
  }
}

// The manifest lies in the user's folder: what it says about the servers is
// shown only as a plain name (to a run without administrator rights, which
// lists the manifests).
TEST(BackupChoice, ServersWithControlCharactersInAManifestCountAsNotRecorded) {
  TestMachine t;
  t.write(rustdesk_config_file(t.env), "[options]\n");
  switch_to_custom(t.machine, {"192.0.2.10", "", "", ""}, CHOICE_NO_RESTART);
  t.rights.admin = false;
  const std::string manifest = path_join(backup_dir(t.env), complete_backup_sets(t.machine)[0].manifest);
  auto doc = nlohmann::json::parse(t.read(manifest));
  doc["servers"] = "evil\n2  2026-01-01 00:00:00  forged";
  t.write(manifest, doc.dump());
  const auto sets = complete_backup_sets(t.machine);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].servers, std::nullopt);
  EXPECT_EQ(split_lines(backup_sets_text(t.machine, Language::English))[0].find("forged"), std::string::npos);
}

TEST(BackupChoice, UndoWithANumberThatNamesNoSetIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--undo", "0"}, "argument --undo: invalid set number: '0'"},
      {{"--undo", "two"}, "argument --undo: invalid set number: 'two'"},
      {{"--undo=-1"}, "argument --undo: invalid set number: '-1'"},
      {{"--undo", "2x", "--dry-run"}, "argument --undo: invalid set number: '2x'"},
      {{"--undo", "4"}, "argument --undo: there is no backup set 4 (--list-backups lists 3)"},
      {{"--undo=99999999999999999999", "--dry-run"}, "there is no backup set"},
  };
  for (const auto& c : cases) {
    CliRun cli;
    ThreeSwitches run(cli.t);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--language", "en"});
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(cli(args), 2) << shown;
    EXPECT_EQ(cli.output.out_text, "") << shown;
    EXPECT_NE(cli.output.err_text.find(c.says), std::string::npos) << cli.output.err_text;
    EXPECT_EQ(cli.t.read(run.user), run.states[3]) << shown;
    EXPECT_EQ(complete_backup_sets(cli.t.machine).size(), 3u) << shown;
  }
}

TEST(BackupChoice, TheCommandLineNumbersTheSetsAndRestoresTheOneNamed) {
  CliRun cli;
  ThreeSwitches run(cli.t);
  EXPECT_EQ(cli({"--list-backups", "--json"}), 0);
  const auto doc = nlohmann::json::parse(cli.output.out_text);
  ASSERT_EQ(doc["sets"].size(), 3u);
  const char* const switched_to[] = {"rd.example.com", "public", "192.0.2.10"};
  const char* const restores[] = {"public", "192.0.2.10", "public"};
  const char* const action[] = {"custom", "public", "custom"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc["sets"][i]["number"], i + 1);
    EXPECT_EQ(doc["sets"][i]["switched_to"], switched_to[i]);
    EXPECT_EQ(doc["sets"][i]["restores"], restores[i]);
    EXPECT_EQ(doc["sets"][i]["action"], action[i]);
  }

  // The preview names the set it would restore and changes nothing.
  CliRun preview;
  ThreeSwitches previewed(preview.t);
  EXPECT_EQ(preview({"--undo", "3", "--dry-run", "--language", "en"}), 0);
  EXPECT_EQ(preview.output.out_text.rfind("Would restore set 3: the backup of 2026-07-07 09:05:03, "
                                          "made before the switch to own servers 192.0.2.10\n"
                                          "After the restore RustDesk uses: public servers\n", 0),
            0u)
      << preview.output.out_text;
  EXPECT_EQ(preview.t.read(previewed.user), previewed.states[3]);

  cli.output = {};
  EXPECT_EQ(cli({"--undo", "3", "--no-restart", "--language", "de"}), 0) << cli.output.err_text;
  EXPECT_EQ(cli.output.out_text.rfind("Aus der Sicherung vom 2026-07-07 09:05:03 zurückgeholt, "
                                      "angelegt vor der Umschaltung auf eigene Server 192.0.2.10\n", 0),
            0u)
      << cli.output.out_text;
  EXPECT_TRUE(cli.output.out_text.ends_with("\nRustDesk verwendet jetzt: öffentliche Server\n")) << cli.output.out_text;
  EXPECT_EQ(cli.t.read(run.user), run.states[0]);
}

}  // namespace
}  // namespace zw
