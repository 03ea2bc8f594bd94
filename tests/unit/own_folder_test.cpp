// The program's own folder (%ProgramData%\Zielweiche) in the native build:
// the history and the lock are written only into a folder nobody else may
// change, and never through a link or a second name planted there.
// (Windows' access lists: tests/win/folder_rights_win_test.cpp.)
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/path.h"
#include "env/locations.h"
#include "env/trail.h"
#include "config/backup_sets.h"
#include "ops/undo.h"
#include "runtime/interrupted.h"
#include "platform/sha256.h"
#include "fakes.h"
#include "texts/run_lines.h"
#include "real_machine_helpers.h"
#include "ops/switch.h"
#include "texts/texts.h"

namespace zw {
namespace {

namespace fs = std::filesystem;
using test::TestMachine;

constexpr SwitchOptions OWN_FOLDER_NO_RESTART{false, false};

OperationResult switch_public(TestMachine& t) {
  return switch_to_public(t.machine, OWN_FOLDER_NO_RESTART);
}

std::string trail_warning(const std::string& path, const std::string& why) {
  return tr(Msg::trail_failed, Language::English) + ": " + path + " (" + why + ")";
}

TEST(OwnFolder, MadeTheProgramsOwnWhenMissingOrLoose) {
  TestMachine t;
  t.write(rustdesk_config_file(t.env), "[options]\n");
  const std::string folder = parent_path(trail_file(t.env));
  const auto mode = [&] { return fs::status(folder).permissions() & fs::perms::mask; };
  switch_public(t);
  EXPECT_EQ(mode(), fs::perms(0755));
  // Another user's folder, open to all: root takes it back.
  fs::permissions(folder, fs::perms(0777));
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), 4321, 4321), 0);
  }
  EXPECT_TRUE(switch_public(t).warnings.empty());
  EXPECT_EQ(mode(), fs::perms(0755));
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid());

  // A link in its place is never written through; the switch is done.
  const std::string elsewhere = t.file("elsewhere");
  fs::create_directories(elsewhere);
  fs::remove_all(folder);
  fs::create_directory_symlink(elsewhere, folder);
  const OperationResult r = switch_public(t);
  EXPECT_NE(r.outcome, RunOutcome::Failed);
  EXPECT_EQ(say(r.warnings.back(), Language::English), trail_warning(trail_file(t.env), tr(Msg::folder_is_link, Language::English)));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A folder someone else made first, open to all, with what they put in it:
// once taken over, nothing in it is left writable by others, nothing there
// is followed or read as the program's own, and nothing planted is shown.
TEST(OwnFolder, TakingTheFolderOverSetsAsideWhatWasPlantedInIt) {
  TestMachine t;
  t.write(rustdesk_config_file(t.env), "[options]\n");
  const std::string folder = parent_path(trail_file(t.env));
  const std::string forged = "Configuration changed: /etc/passwd";
  const std::string outside = t.file("outside.txt");
  t.write(outside, "keep");
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms(0777));
  const auto plant = [&](const std::string& name, const std::string& bytes) {
    t.write(path_join(folder, name), bytes);
    fs::permissions(path_join(folder, name), fs::perms(0666));
  };
  plant("zielweiche.log", "planted\n");
  plant("stopped-rustdesk.json", nlohmann::json{{"time", "2026-07-07 09:05:03\n" + forged}}.dump());
  // A record of a set that would put a planted backup into the service copy.
  const std::string evil = "[options]\ncustom-rendezvous-server = 'evil.example.net'\n";
  t.write(path_join(backup_dir(t.env), "planted.bak"), evil);
  BackupSet planted;
  planted.manifest = "zielweiche-set.29990101-000000.json";
  planted.sequence = MAX_SEQUENCE;
  planted.time = "2999-01-01 00:00:00";
  planted.files = {{rustdesk_service_config_file(t.env), "planted.bak", "", "", sha256_hex(evil)}};
  plant(fs::path(set_record_file(t.env)).filename().string(), set_record_text(backup_dir(t.env), {planted}));
  fs::create_symlink(outside, path_join(folder, "zielweiche.log.1"));
  fs::create_hard_link(outside, path_join(folder, "second-name"));

  const OperationResult r = switch_public(t);
  EXPECT_NE(r.outcome, RunOutcome::Failed);
  const std::vector<std::string> lines = run_lines(r, Language::English);
  for (const std::string& line : lines) EXPECT_EQ(line.find(forged), std::string::npos) << line;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      tr(Msg::planted_note_dropped, Language::English) + ": " +
                          path_join(folder, "stopped-rustdesk.json.foreign")),
            lines.end())
      << run_text(r, Language::English);

  for (const auto& e : fs::directory_iterator(folder)) {
    const fs::path p = e.path();
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(p))) << p;
    EXPECT_EQ(fs::hard_link_count(p), 1u) << p;
    EXPECT_EQ(fs::status(p).permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none)
        << p;
  }
  EXPECT_EQ(t.read(outside), "keep");
  EXPECT_FALSE(fs::exists(path_join(folder, "stopped-rustdesk.json.foreign")));
  // The foreign log is kept aside; the history begins anew.
  EXPECT_EQ(t.read(path_join(folder, "zielweiche.log.foreign")), "planted\n");
  EXPECT_EQ(nlohmann::json::parse(t.read(trail_file(t.env)))["action"], "public");
  // The planted record is set aside too: the switch's own set is the only one.
  const std::vector<BackupSet> recorded = read_set_record(t.machine);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].manifest, planted.manifest);
  EXPECT_EQ(undo_last_switch(t.machine, OWN_FOLDER_NO_RESTART).outcome, RunOutcome::Done);
  EXPECT_NE(t.read(rustdesk_service_config_file(t.env)), evil);
}

// What can't be set aside is never left under its own name in a folder
// that has become the administrators': the take-over says so and goes on at
// every run until it has all gone, and meanwhile no note there is believed.
TEST(OwnFolder, ATakeOverThatCannotSetEverythingAsideGoesOnAtTheNextRun) {
  TestMachine t;
  t.write(rustdesk_config_file(t.env), "[options]\n");
  const std::string folder = parent_path(trail_file(t.env));
  const std::string note = stopped_record_file(t.env);
  const std::string planted_note = nlohmann::json{{"time", "2026-07-07 09:05:03"}}.dump();
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms(0777));
  // The names the note would go aside under, taken first.
  t.write(note, planted_note);
  t.write(note + ".foreign", "x");
  for (int n = 2; n <= 100; ++n) t.write(note + ".foreign-" + std::to_string(n), "x");
  // A name too long to get the suffix: this one stays.
  const std::string stuck = path_join(folder, std::string(250, 'n'));
  t.write(stuck, "x");

  const auto warning = [](const OperationResult& r) {
    return r.warnings.empty() ? std::string() : say(r.warnings.back(), Language::English);
  };
  const std::string expected =
      trail_warning(trail_file(t.env), tr(Msg::folder_entry_not_set_aside, Language::English));
  const OperationResult first = switch_public(t);
  EXPECT_EQ(warning(first).rfind(expected.substr(0, expected.find("({name})")) + "(" + std::string(250, 'n') + "): ", 0),
            0u)
      << warning(first);
  EXPECT_FALSE(fs::exists(note)) << "the planted note has gone aside";
  EXPECT_FALSE(fs::exists(trail_file(t.env))) << "nothing written into the folder meanwhile";

  // Whatever stands at the note's name meanwhile is not the program's.
  t.write(note, planted_note);
  EXPECT_FALSE(pending_stopped_record(t.machine).has_value());
  EXPECT_FALSE(warning(switch_public(t)).empty()) << "the folder is the administrators' now, and still not done";

  fs::remove(stuck);
  const OperationResult done = switch_public(t);
  EXPECT_TRUE(done.warnings.empty()) << warning(done);
  EXPECT_FALSE(fs::exists(note));
  EXPECT_FALSE(fs::exists(path_join(folder, TAKE_OVER_MARK)));
  EXPECT_EQ(nlohmann::json::parse(t.read(trail_file(t.env)))["action"], "public");
}

TEST(OwnFolder, TheLogRotatesOnlyRegularFilesAndHasNoSecondName) {
  TestMachine t;
  t.write(rustdesk_config_file(t.env), "[options]\n");
  const std::string log = trail_file(t.env);
  const std::string target = t.file("elsewhere.txt");
  t.write(target, "mine");
  switch_public(t);
  t.write(log, std::string(TRAIL_LIMIT, 'x'));

  // A folder at the older log's name stays as it is, and the note names it.
  fs::create_directory(log + ".1");
  const OperationResult blocked = switch_public(t);
  EXPECT_EQ(say(blocked.warnings.back(), Language::English).rfind(
                tr(Msg::trail_failed, Language::English) + ": " + log + ".1 (", 0),
            0u)
      << say(blocked.warnings.back(), Language::English);
  EXPECT_TRUE(fs::is_empty(log + ".1"));
  fs::remove(log + ".1");

  // A link there goes itself; what it points at stays as it was.
  fs::create_symlink(target, log + ".1");
  switch_public(t);
  EXPECT_EQ(t.read(target), "mine");
  EXPECT_FALSE(fs::is_symlink(log + ".1"));
  EXPECT_EQ(t.read(log + ".1").size(), TRAIL_LIMIT);
  EXPECT_EQ(nlohmann::json::parse(t.read(log))["action"], "public");

  // A second name of the log would point the line at another file.
  fs::remove(target);
  fs::create_hard_link(log, target);
  const std::string before = t.read(target);
  const OperationResult hard = switch_public(t);
  EXPECT_EQ(say(hard.warnings.back(), Language::English),
            trail_warning(log, tr(Msg::file_hard_link, Language::English)));
  EXPECT_EQ(t.read(target), before);
}

TEST(OwnFolder, TheLockFileIsNeverALinkNorSomeoneElses) {
  test::TempDir t;
  const test::ScopedEnv data("ProgramData", t.path());
  const std::string folder = t / "Zielweiche";
  const std::string lock = path_join(folder, "switch.lock");
  const std::string target = t / "target";
  fs::create_directories(folder);
  {
    std::ofstream(target) << "keep";
  }
  fs::create_symlink(target, lock);
  EXPECT_THROW(real_machine().lock.acquire(0), Error);
  EXPECT_EQ(fs::file_size(target), 4u);

  // A file anybody could open is taken away and made anew, for this
  // program alone.
  fs::remove(lock);
  { std::ofstream(lock) << ""; }
  fs::permissions(lock, fs::perms(0666));
  EXPECT_TRUE(real_machine().lock.acquire(0));
  EXPECT_EQ(fs::status(lock).permissions() & fs::perms::mask, fs::perms(0600));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms(0755));
}

}  // namespace
}  // namespace zw
#endif
