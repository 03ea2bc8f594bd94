#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/backup_listing.h"
#include "common/errors.h"
#include "common/text.h"
#include "config/backup_sets.h"
#include "config/diff.h"
#include "ops/switch.h"
#include "ops/undo.h"
#include "env/locations.h"
#include "env/trail.h"
#include "config/writing.h"
#include "platform/sha256.h"
#include "fakes.h"
#include "texts/run_lines.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Both flags off: files are really written and RustDesk is left alone, so these runs need no
// scripted process.
constexpr SwitchOptions NO_RESTART{false, false};
// Both flags on: nothing may change, yet the result still announces the stop and start a real run
// would make.
constexpr SwitchOptions PREVIEW{true, true};

using test::TestMachine;

// Switches without a restart: RustDesk's service can't be asked here, so
// nothing warns.
class BackupSets : public ::testing::Test {
 protected:
  // Declared first because the members below are initialised from it in order: the reference into
  // its machine and the paths built from its environment.
  TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);
  // The odd capitals in the key make it easy to search for in any output that must not show it.
  // The port is given here, while the listing shows the address alone.
  const Profile own{"192.0.2.10:21116", "", "", "SeCrEtKeY="};

  // Names in the backup folder, sorted because directory iteration has no fixed order and two
  // snapshots are compared with ==. A missing folder gives an empty list, where the iterator would
  // throw.
  std::vector<std::string> folder() {
    std::vector<std::string> names;
    const std::string dir = backup_dir(t.env);
    if (!t.exists(dir)) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Counts names ending in the suffix. The length test must come first: for a shorter name the
  // subtraction would wrap round and compare would throw out_of_range.
  size_t count(const std::string& suffix) {
    size_t n = 0;
    for (const auto& name : folder())
      n += name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    return n;
  }
  // Moves the clock on one minute, so the next run gets its own stamp. Nothing here carries into
  // the hour: the clock starts at 09:05:03 and the longest test, with 30 ticks, ends at 09:35:03.
  void tick() { ++t.clock.local.tm_min; }
};

TEST_F(BackupSets, UndoTwiceGoesBackAndForthByteForByte) {
  const std::string user0 = "rendezvous_server = 'rs-ny.rustdesk.com:21116'\r\n\r\n[options]\r\nx = 'y'\r\n";
  const std::string service0 = "[options]\nb = 'c'\n";
  t.write(user, user0);
  t.write(service, service0);

  ASSERT_EQ(switch_to_custom(m, own, NO_RESTART).outcome, RunOutcome::Done);
  const std::string user1 = t.read(user), service1 = t.read(service);
  tick();
  ASSERT_EQ(switch_to_public(m, NO_RESTART).outcome, RunOutcome::Done);
  const std::string user2 = t.read(user), service2 = t.read(service);
  ASSERT_NE(user1, user2);

  tick();
  const OperationResult first = undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(first.outcome, RunOutcome::Done);
  EXPECT_EQ(t.read(user), user1);
  EXPECT_EQ(t.read(service), service1);
  EXPECT_EQ(run_text(first, Language::English).rfind("Restored from the backup of 2026-07-07 09:06:03, made before the switch to public servers\n", 0), 0u)
      << run_text(first, Language::English);
  EXPECT_EQ(run_text(first, Language::English).find("changed since"), std::string::npos) << run_text(first, Language::English);

  // The undo's own set comes back with the next undo.
  tick();
  undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(t.read(user), user2);
  EXPECT_EQ(t.read(service), service2);

  // Numbered from the newest, each with the servers its run left behind and
  // those its backups bring back.
  const std::string files = "\n     " + user + "\n     " + service;
  EXPECT_EQ(backup_sets_text(m, Language::English),
            "No.  Time                 Switched to       Restores        Files\n"
            "  1  2026-07-07 09:08:03  undo: public      192.0.2.10          2" + files + "\n" +
            "  2  2026-07-07 09:07:03  undo: 192.0.2.10  public servers      2" + files + "\n" +
            "  3  2026-07-07 09:06:03  public servers    192.0.2.10          2" + files + "\n" +
            "  4  2026-07-07 09:05:03  192.0.2.10        public servers      2" + files);
  // Today's readable names stay: one per file and run, the run's stamp.
  EXPECT_EQ(t.read(path_join(backup_dir(t.env), backup_safe_name(user) + ".20260707-090503.bak")),
            user0);
}

TEST_F(BackupSets, UndoRemovesWhatTheSwitchCreatedAndSaysWhenAFileChangedSince) {
  t.write(user, "[options]\n");
  switch_to_custom(m, own, NO_RESTART);  // creates the service copy
  ASSERT_TRUE(t.exists(service));
  t.write(user, t.read(user) + "edited = 'by hand'\n");
  const std::string edited = t.read(user);

  const OperationResult r = undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(t.read(user), "[options]\n");
  EXPECT_FALSE(t.exists(service));
  EXPECT_NE(run_text(r, Language::English).find("Restored: " + user), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("; had changed since the switch"), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("Removed (did not exist before the switch): " + service), std::string::npos)
      << run_text(r, Language::English);
  // What the undo replaced is its own set: undoing it brings the hand edit back.
  undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(t.read(user), edited);
  EXPECT_TRUE(t.exists(service));
}

TEST_F(BackupSets, AnUndoWritesOnlyWhereASwitchWrites) {
  t.write(user, "[options]\n");
  switch_to_public(m, NO_RESTART);
  const std::string dir = backup_dir(t.env);
  const std::string elsewhere = t.file("Windows/System32/drivers/etc/hosts");
  t.write(path_join(dir, "planted.bak"), "planted");
  t.write(path_join(dir, "zielweiche-set.29990101-000000.json"),
          nlohmann::json{{"format", 1}, {"sequence", 99}, {"time", "2999-01-01 00:00:00"}, {"action", "custom"},
                         {"files", {{{"path", elsewhere}, {"backup", "planted.bak"}, {"written", ""}}}}}
              .dump());
  // Without administrator rights the manifests are the sets, the planted
  // one the newest of them.
  t.rights.admin = false;
  const OperationResult r = undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Partial);
  EXPECT_FALSE(t.exists(elsewhere));
  EXPECT_NE(run_text(r, Language::English).find(elsewhere + " (not a RustDesk configuration file)"), std::string::npos) << run_text(r, Language::English);
}

// The backup folder is the user's: what comes back must be what the set
// recorded and something RustDesk can read; otherwise the file stays as it is
// and says why (a partial result, status 4). With administrator rights the
// program's own record says what was made; without them the manifest does,
// and only the user's copy comes back.
TEST_F(BackupSets, AnUndoRestoresOnlyABackupAsRecordedThatRustDeskCanRead) {
  struct Case {
    const char* name;
    std::string backup;        // the backup's bytes at the undo ("" leaves them)
    bool drop_fingerprint;     // the manifest as an older version wrote it
    std::string refusal;       // part of the file's error; "" for a restore
    Language language = Language::English;  // the run's, for the file's line
    bool admin = true;         // the undo's rights
  } cases[] = {
      {"as recorded", "", false, ""},
      {"an older manifest", "", true, "", Language::English, false},
      {"bytes replaced", "[options]\ncustom-rendezvous-server = 'evil.example'\n", false,
       "was changed since it was made"},
      {"bytes replaced, the manifest without hashes", "[options]\n", true, "was changed since it was made"},
      {"bytes replaced, without administrator rights", "[options]\n", false, "was changed since it was made",
       Language::English, false},
      {"an older manifest, unreadable bytes", "[options\nnot toml at all", true,
       "RustDesk cannot read its backup", Language::English, false},
      {"bytes replaced, a German run", "[options]\n", false, "was changed since it was made",
       Language::German},
  };
  for (const auto& c : cases) {
    TestMachine t;
    Machine& m = t.machine;
    const std::string user = rustdesk_config_file(t.env);
    t.write(user, "[options]\nmine = 'x'\n");
    t.write(rustdesk_service_config_file(t.env), "[options]\n");
    ASSERT_EQ(switch_to_custom(m, own, NO_RESTART).outcome, RunOutcome::Done);
    const std::string switched = t.read(user);
    const BackupSet set = *last_backup_set(m);
    const std::string dir = backup_dir(t.env);
    if (!c.backup.empty()) t.write(path_join(dir, set.files[0].backup), c.backup);
    if (c.drop_fingerprint) {
      auto doc = nlohmann::json::parse(t.read(path_join(dir, set.manifest)));
      for (auto& f : doc["files"]) {
        f.erase("backup_fingerprint");
        f.erase("backup_sha256");
      }
      t.write(path_join(dir, set.manifest), doc.dump());
    }
    t.rights.admin = c.admin;
    const OperationResult r = undo_last_switch(m, NO_RESTART);
    ASSERT_EQ(r.files.size(), 2u) << c.name;
    if (!c.admin) {
      EXPECT_EQ(file_reason(r.files[1], Language::English),
                "without administrator rights only the user's own copy is restored from the backup folder")
          << c.name;
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(r.outcome, c.admin ? RunOutcome::Done : RunOutcome::Partial) << c.name << run_text(r, c.language);
      EXPECT_EQ(t.read(user), "[options]\nmine = 'x'\n") << c.name;
    } else {
      EXPECT_EQ(r.outcome, RunOutcome::Partial) << c.name;
      EXPECT_EQ(r.files[0].outcome, FileOutcome::Failed) << c.name;
      const std::string reason = file_reason(r.files[0], Language::English);
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << c.name << reason;
      EXPECT_EQ(t.read(user), switched) << c.name;
      if (c.language == Language::German) {
        EXPECT_NE(run_text(r, c.language).find(tr(Msg::change_failed, c.language) + ": " + user + " (ihre Sicherung " +
                                set.files[0].backup + " wurde geändert, seit sie angelegt wurde)"),
                  std::string::npos)
            << run_text(r, c.language);
      }
    }
  }
}

// A standard user writes the backup folder: a set planted there with a
// fingerprint and hash that fit its bytes and the highest sequence there is
// never reaches the service copy. A run with administrator rights takes the
// sets from the program's own record, lists the planted one last as not
// vouched for and refuses it; a set made before there was a record (an
// older version's) is refused alike. Without administrator rights the
// manifests are the sets, and only the user's copy comes back from them.
TEST_F(BackupSets, APlantedSetNeverReachesTheServiceCopy) {
  enum class Plant { set, real_set_rewritten, record_lost, record_through_link };
  const struct {
    const char* name;
    Plant plant;
    bool admin;
    size_t number;        // the set undone
    std::string error;    // the run's; "" when it gets to the files
    std::string service;  // the service copy's line, when it has one
  } cases[] = {
      {"a plain undo", Plant::set, true, 1, "", ""},
      {"the planted set by its number", Plant::set, true, 2, "That backup set is only in the backup folder", ""},
      {"a real set's backup and manifest rewritten alike", Plant::real_set_rewritten, true, 1, "",
       "was changed since it was made"},
      {"a set made before the record", Plant::record_lost, true, 1, "That backup set is only in the backup folder", ""},
      // The program's folder swapped for a link to the user's copy of it,
      // whose record is rewritten to vouch for the planted bytes.
      {"the record through a link", Plant::record_through_link, true, 1, "That backup set is only in the backup folder",
       ""},
      {"without administrator rights", Plant::set, false, 1, "",
       "without administrator rights only the user's own copy is restored from the backup folder"},
  };
  const std::string evil = "[options]\ncustom-rendezvous-server = 'evil.example.net'\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (c.plant == Plant::record_through_link) continue;  // Wine makes no links
#endif
    TestMachine t;
    Machine& m = t.machine;
    const std::string user = rustdesk_config_file(t.env);
    const std::string service = rustdesk_service_config_file(t.env);
    t.write(user, "[options]\n");
    t.write(service, "[options]\nservice = 'before'\n");
    ASSERT_EQ(switch_to_custom(m, own, NO_RESTART).outcome, RunOutcome::Done);
    const std::string switched = t.read(service);
    const std::string dir = backup_dir(t.env);
    nlohmann::json planted = {{"format", 1}, {"sequence", MAX_SEQUENCE}, {"time", "2999-01-01 00:00:00"},
                              {"action", "custom"}, {"servers", "rustdesk.example.com"},
                              {"files", {{{"path", service}, {"backup", "planted.bak"}, {"written", ""},
                                          {"backup_fingerprint", fingerprint(evil)},
                                          {"backup_sha256", sha256_hex(evil)}}}}};
    if (c.plant == Plant::set) {
      t.write(path_join(dir, "planted.bak"), evil);
      t.write(path_join(dir, "zielweiche-set.29990101-000000.json"), planted.dump());
    } else {
      // The set's own manifest and its service copy's backup, made to agree.
      const BackupSet real = *last_backup_set(m);
      auto doc = nlohmann::json::parse(t.read(path_join(dir, real.manifest)));
      for (auto& f : doc["files"])
        if (f["path"] == service) {
          t.write(path_join(dir, f["backup"].get<std::string>()), evil);
          f["backup_fingerprint"] = fingerprint(evil);
          f["backup_sha256"] = sha256_hex(evil);
        }
      t.write(path_join(dir, real.manifest), doc.dump());
      if (c.plant == Plant::record_lost) std::filesystem::remove(set_record_file(t.env));
      if (c.plant == Plant::record_through_link) {
        const std::string own_folder = parent_path(set_record_file(t.env));
        const std::string users_copy = t.file("users-copy");
        std::filesystem::rename(own_folder, users_copy);
        const std::string record = path_join(users_copy, std::filesystem::path(set_record_file(t.env)).filename().string());
        auto doc = nlohmann::json::parse(t.read(record));
        std::function<void(nlohmann::json&)> vouch = [&](nlohmann::json& j) {
          if (j.is_object() && j.value("path", "") == service) j["backup_sha256"] = sha256_hex(evil);
          if (j.is_structured())
            for (auto& v : j) vouch(v);
        };
        vouch(doc);
        t.write(record, doc.dump());
        std::filesystem::create_directory_symlink(users_copy, own_folder);
      }
    }
    t.rights.admin = c.admin;
    if (c.admin && c.plant == Plant::set) {
      const auto lines = split_lines(backup_sets_text(m, Language::English));
      ASSERT_GE(lines.size(), 5u);
      EXPECT_EQ(lines[1].rfind("  1  2026-07-07 09:05:03  192.0.2.10 ", 0), 0u) << lines[1];
      EXPECT_NE(lines[1].find(" public servers "), std::string::npos) << lines[1];
      // Never restored: that is what a restore of it brings.
      EXPECT_EQ(lines[4].substr(0, 5), "  2  ");
      EXPECT_NE(lines[4].find("  rustdesk.example.com  (not vouched for)  "), std::string::npos) << lines[4];
    }
    const OperationResult r = undo_backup_set(m, {c.number, ""}, NO_RESTART);
    EXPECT_NE(t.read(service), evil);
    if (!c.error.empty()) {
      EXPECT_EQ(r.outcome, RunOutcome::Failed);
      EXPECT_EQ(run_error(r, Language::English).rfind(c.error, 0), 0u) << run_error(r, Language::English);
      EXPECT_EQ(t.read(service), switched);
      continue;
    }
    if (c.service.empty()) {
      EXPECT_EQ(r.outcome, RunOutcome::Done) << run_text(r, Language::English);
      EXPECT_EQ(t.read(service), "[options]\nservice = 'before'\n");
      continue;
    }
    EXPECT_EQ(r.outcome, RunOutcome::Partial);
    bool named = false;
    for (const FileResult& f : r.files)
      if (f.path == service) named = file_reason(f, Language::English).find(c.service) != std::string::npos;
    EXPECT_TRUE(named) << run_text(r, Language::English);
    EXPECT_EQ(t.read(service), switched);
  }
}

// Manifests that would break the count or hang the reading are left out, and
// the sets beside them work on: the undo restores the newest real switch.
TEST_F(BackupSets, ManifestsThatCantBeTrustedAreLeftOut) {
  t.write(user, "[options]\n");
  t.write(service, "[options]\n");
  switch_to_custom(m, own, NO_RESTART);
  const std::string custom = t.read(user);
  const std::string dir = backup_dir(t.env);
  auto plant = [&](const std::string& name, const nlohmann::json& sequence) {
    t.write(path_join(dir, "zielweiche-set." + name + ".json"),
            nlohmann::json{{"format", 1}, {"sequence", sequence}, {"time", "2999-01-01 00:00:00"},
                           {"action", "custom"},
                           {"files", {{{"path", user}, {"backup", "planted.bak"}, {"written", ""}}}}}
                .dump());
  };
  t.write(path_join(dir, "planted.bak"), "[options]\nplanted = 'yes'\n");
  plant("29990101-000001", 9223372036854775807LL);
  plant("29990101-000002", 18446744073709551615ULL);
  plant("29990101-000003", -5);
  plant("29990101-000004", 1.5);
  plant("29990101-000005", MAX_SEQUENCE + 1);
  t.write(path_join(dir, "zielweiche-set.29990101-000006.json"),
          std::string(MANIFEST_LIMIT + 1, ' '));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(path_join(dir, "zielweiche-set.29990101-000007.json").c_str(), 0600), 0);
#endif
  EXPECT_EQ(read_backup_sets(m).size(), 1u);
  tick();
  switch_to_public(m, NO_RESTART);
  const auto sets = read_backup_sets(m);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].sequence, 2);
  undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(t.read(user), custom);
}

// A full disk: the backup of a file that then could not be written goes
// again, and a set that could not be recorded closes the run with a warning
// while the switch keeps its outcome.
TEST_F(BackupSets, AFullDiskLeavesNoOrphanBackupAndSaysWhatCantBeUndone) {
  t.write(user, "[options]\n");
  t.write(service, "[options]\n");
  t.fs.fail("replace", service, "No space left on device");
  const OperationResult partial = switch_to_custom(m, own, NO_RESTART);
  EXPECT_EQ(partial.outcome, RunOutcome::Partial);
  EXPECT_EQ(count(".bak"), 1u);  // the user copy's, in the set
  EXPECT_EQ(last_backup_set(m)->files.size(), 1u);

  TestMachine u;
  const std::string user2 = rustdesk_config_file(u.env);
  u.write(user2, "[options]\n");
  u.fs.fail("create_new", "zielweiche-set.", "No space left on device");
  const OperationResult r = switch_to_custom(u.machine, own, NO_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Done);
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_EQ(say_all(r.warnings, Language::English).back(),
            "Warning: this switch cannot be undone: its backup set could not be recorded "
            "(No space left on device)");
  EXPECT_EQ(run_lines(r, Language::English).back(), say_all(r.warnings, Language::English).back());
}

TEST_F(BackupSets, NoSetIsAnErrorAndOldBackupsWithoutOneAreLeftAlone) {
  const std::string legacy = path_join(backup_dir(t.env), backup_safe_name(user) + ".20250101-000000.bak");
  t.write(legacy, "old");
  const OperationResult r = undo_last_switch(m, NO_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  EXPECT_EQ(run_error(r, Language::English), "There is no switch to undo.");
  EXPECT_EQ(backup_sets_text(m, Language::English), "There are no backup sets.");
  EXPECT_EQ(t.read(legacy), "old");
}

TEST_F(BackupSets, RetentionKeepsTwentySetsAndEachFilesFirstBackup) {
  const std::string user0 = "[options]\nfirst = 'state'\n";
  t.write(user, user0);
  const std::string dir = backup_dir(t.env);
  // Files this program didn't write, and a manifest that points outside the
  // folder, must survive every pruning.
  const std::string legacy = path_join(dir, "RustDesk2.toml.20250101-000000.bak");
  const std::string foreign = path_join(dir, "notes.txt");
  const std::string victim = t.file("victim.bak");
  t.write(legacy, "legacy");
  t.write(foreign, "mine");
  t.write(victim, "keep me");
  t.write(path_join(dir, "zielweiche-set.20250101-000000.json"),
          R"({"format":1,"sequence":0,"time":"x","action":"custom","files":[{"path":"a","backup":")" +
              std::string("..") + PATH_SEP + "victim.bak" + R"(","written":""}]})");

  for (int i = 0; i < 30; ++i) {
    tick();
    const OperationResult r = i % 2 ? switch_to_public(m, NO_RESTART) : switch_to_custom(m, own, NO_RESTART);
    ASSERT_EQ(r.outcome, RunOutcome::Done) << i << run_text(r, Language::English);
  }
  const auto sets = read_backup_sets(m);
  size_t complete = 0;
  for (const auto& s : sets) complete += s.first_backups_only ? 0 : 1;
  EXPECT_EQ(complete, 20u);
  // The first run backed up only the user copy (it created the service's);
  // the second run made the service copy's first backup.
  const auto firsts = std::count_if(sets.begin(), sets.end(), [](const BackupSet& s) { return s.first_backups_only; });
  EXPECT_EQ(firsts, 2);
  EXPECT_EQ(count(".bak"), 20u * 2 + 2 + 1);  // the sets, the first backups, the legacy one
  EXPECT_EQ(count(".json"), 20u + 2 + 1);
  EXPECT_EQ(t.read(path_join(dir, backup_safe_name(user) + ".20260707-090603.bak")), user0);
  EXPECT_EQ(t.read(legacy), "legacy");
  EXPECT_EQ(t.read(foreign), "mine");
  EXPECT_EQ(t.read(victim), "keep me");
  EXPECT_NE(backup_sets_text(m, Language::English).find("First backups (before Zielweiche first changed the file):\n"
                                           "  2026-07-07 09:06:03  " + user),
            std::string::npos);
}

// A run cut off between its backups and its manifest leaves backups in no
// set. The next retention removes them, but neither what an earlier version
// left before any set, nor what was made since the newest set, nor what the
// record alone still names; and nothing beside a manifest it can't read.
TEST(BackupSetsOrphans, RetentionRemovesWhatACutOffRunLeftInNoSet) {
  struct Case {
    const char* what;
    bool admin;
    bool drop_first_manifest;
    bool unreadable_manifest;
    bool removed;
  } cases[] = {
      {"as the user", false, false, false, true},
      {"elevated, the first set known to the record alone", true, true, false, true},
      {"beside a manifest not understood", false, false, true, false},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.rights.admin = c.admin;
    const std::string user = rustdesk_config_file(t.env);
    const std::string dir = backup_dir(t.env);
    const std::string name = backup_safe_name(user);
    t.write(user, "[options]\n");
    const std::string legacy = path_join(dir, name + ".20250101-000000.bak");
    const std::string later = path_join(dir, name + ".20991231-235959.bak");
    t.write(legacy, "legacy");
    t.write(later, "a run at work");
    ASSERT_EQ(switch_to_custom(t.machine, Profile{"192.0.2.10", "", "", ""}, NO_RESTART).outcome, RunOutcome::Done);
    const BackupSet first = *last_backup_set(t.machine);
    ++t.clock.local.tm_min;
    const std::string stamp = backup_stamp(t.clock.local);
    const std::string orphans[] = {path_join(dir, name + "." + stamp + ".bak"),
                                   path_join(dir, name + "." + stamp + "-2.bak")};
    for (const auto& o : orphans) {
      t.write(o, "cut off");
      std::filesystem::last_write_time(o, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    }
    // Just made: perhaps a run of the user's own, between its backups and
    // its set right now.
    const std::string young = path_join(dir, name + "." + stamp + "-3.bak");
    t.write(young, "a run at work");
    if (c.drop_first_manifest) std::filesystem::remove(path_join(dir, first.manifest));
    if (c.unreadable_manifest) t.write(path_join(dir, "zielweiche-set.20260707-090000.json"), "{}");
    ++t.clock.local.tm_min;
    ASSERT_EQ(switch_to_public(t.machine, NO_RESTART).outcome, RunOutcome::Done) << c.what;
    for (const auto& o : orphans) EXPECT_EQ(t.exists(o), !c.removed) << c.what << ": " << o;
    EXPECT_EQ(t.read(legacy), "legacy") << c.what;
    EXPECT_TRUE(t.exists(later)) << c.what;
    EXPECT_TRUE(t.exists(young)) << c.what;
    EXPECT_TRUE(t.exists(path_join(dir, first.files.at(0).backup))) << c.what;
  }
}

// Twenty sets an older version left (numbered 2 to 21, no record), then a
// switch with administrator rights: its set is the record's first, and its
// manifest is numbered after those beside it, so retention drops the oldest
// of them rather than the new one.
TEST_F(BackupSets, AnOlderVersionsSetsMakeWayForTheRecordsNewOne) {
  t.write(user, "[options]\n");
  const std::string dir = backup_dir(t.env);
  for (int i = 1; i <= 20; ++i) {
    const std::string stamp = "20250101-0000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    t.write(path_join(dir, "old." + stamp + ".bak"), "[options]\n");
    t.write(path_join(dir, "zielweiche-set." + stamp + ".json"),
            nlohmann::json{{"format", 1}, {"sequence", i + 1}, {"time", "2025-01-01 00:00:00"}, {"action", "public"},
                           {"files", {{{"path", user}, {"backup", "old." + stamp + ".bak"}, {"written", ""}}}}}
                .dump());
  }
  ASSERT_EQ(switch_to_custom(m, own, NO_RESTART).outcome, RunOutcome::Done);
  const std::vector<BackupSet> record = read_set_record(m);
  ASSERT_EQ(record.size(), 1u);
  EXPECT_TRUE(t.exists(path_join(dir, record[0].manifest)));
  const std::vector<BackupSet> known = complete_backup_sets(m);
  ASSERT_EQ(known.size(), 20u);
  EXPECT_FALSE(known[0].unvouched);
  EXPECT_TRUE(known[1].unvouched);
}

TEST_F(BackupSets, DryRunShowsMaskedDiffsAndTouchesNothing) {
  t.write(user, "[options]\nkey = 'old-secret'\nx = 'y'\n");
  const OperationResult r = switch_to_custom(m, own, PREVIEW);
  EXPECT_EQ(r.outcome, RunOutcome::Done);
  EXPECT_TRUE(r.rustdesk_stopped);
  EXPECT_EQ(t.read(user), "[options]\nkey = 'old-secret'\nx = 'y'\n");
  EXPECT_FALSE(t.exists(service));
  EXPECT_FALSE(t.exists(backup_dir(t.env)));
  EXPECT_FALSE(t.exists(trail_file(t.env)));
  EXPECT_TRUE(t.proc.calls.empty());
  EXPECT_EQ(t.lock.timeouts.size(), 0u);
  EXPECT_EQ(run_text(r, Language::English).find("secret"), std::string::npos) << run_text(r, Language::English);
  EXPECT_EQ(run_text(r, Language::English).find("SeCrEt"), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("--- " + user + "\n+++ " + user + "\n@@ -1,3 +1,"), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("\n-key = ***\n"), std::string::npos) << run_text(r, Language::English);
  EXPECT_NE(run_text(r, Language::English).find("--- /dev/null\n+++ " + service + "\n@@ -0,0 +1,"), std::string::npos) << run_text(r, Language::English);
  EXPECT_TRUE(run_text(r, Language::English).ends_with("\nRustDesk would be stopped and started again.\n"
                               "Dry run: nothing was changed."))
      << run_text(r, Language::English);

  // The undo's preview: the diffs back, the same promises.
  switch_to_custom(m, own, NO_RESTART);
  t.proc.calls.clear();
  const auto before = folder();
  const OperationResult u = undo_last_switch(m, PREVIEW);
  EXPECT_TRUE(u.rustdesk_stopped);
  EXPECT_NE(run_text(u, Language::English).find("--- " + service + "\n+++ /dev/null\n"), std::string::npos) << run_text(u, Language::English);
  EXPECT_EQ(folder(), before);
  EXPECT_TRUE(t.exists(service));
  EXPECT_TRUE(t.proc.calls.empty()) << run_text(u, Language::English);
}

TEST(Diff, UnifiedHunksWithContext) {
  struct Case {
    const char* old_text;
    const char* new_text;
    const char* hunks;
  } cases[] = {
      {"a\nb\nc\n", "a\nb\nc\n", ""},
      {"a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"", "a\n", "@@ -0,0 +1 @@\n+a\n"},
      {"a\n", "", "@@ -1 +0,0 @@\n-a\n"},
      // Changes more than six lines apart make two hunks.
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", "X\n2\n3\n4\n5\n6\n7\n8\nY\n",
       "@@ -1,4 +1,4 @@\n-1\n+X\n 2\n 3\n 4\n@@ -6,4 +6,4 @@\n 6\n 7\n 8\n-9\n+Y\n"},
      {"1\n2\n3\n4\n5\n6\n7\n", "X\n2\n3\n4\n5\n6\nY\n",
       "@@ -1,7 +1,7 @@\n-1\n+X\n 2\n 3\n 4\n 5\n 6\n-7\n+Y\n"},
      {"[options]\nkey = 'a'\n", "[options]\nkey = 'b'\nrelay-server = 'r'\n",
       "@@ -1,2 +1,3 @@\n [options]\n-key = ***\n+key = ***\n+relay-server = 'r'\n"},
  };
  for (const auto& c : cases) {
    const std::string d = unified_diff(c.old_text, c.new_text, "o", "n");
    // Equal texts must give an empty string with no file header, which is why the header is
    // expected only when hunks are.
    EXPECT_EQ(d, *c.hunks ? std::string("--- o\n+++ n\n") + c.hunks : "") << c.old_text << "|" << c.new_text;
  }
  // The mask covers everything after the first equals sign, so another one inside the value
  // reveals nothing. An inline table that holds a key is masked whole, while a name that merely
  // starts with "key" is left readable.
  EXPECT_EQ(mask_secret_line("options.key=\"x=y\""), "options.key= ***");
  EXPECT_EQ(mask_secret_line("options = { key = 'x' }"), "options = ***");
  EXPECT_EQ(mask_secret_line("keys = 'x'"), "keys = 'x'");
}

TEST(Trail, OneLinePerRunWithoutTheKeyRotatingAtTheLimit) {
  TestMachine t;
  Machine& m = t.machine;
  t.env.vars["USERNAME"] = "anna";
  const std::string log = trail_file(t.env);
  const Profile own{"192.0.2.10", "relay.example", "", "SeCrEtKeY="};
  switch_to_custom(m, own, NO_RESTART);
  const std::string line = t.read(log);
  ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  const auto doc = nlohmann::json::parse(line);
  EXPECT_EQ(doc["time"], "2026-07-07T09:05:03");
  EXPECT_EQ(doc["user"], "anna");
  EXPECT_EQ(doc["action"], "custom");
  EXPECT_EQ(doc["outcome"], "done");
  EXPECT_EQ(doc["files"][0]["path"], rustdesk_config_file(t.env));
  EXPECT_EQ(doc["files"][0]["outcome"], "created");
  EXPECT_EQ(doc["servers"], (nlohmann::json{{"rendezvous", "192.0.2.10"}, {"relay", "relay.example"},
                                            {"api", ""}, {"key_set", true}}));
  EXPECT_EQ(line.find("SeCrEt"), std::string::npos);

  // A log that would pass the limit moves aside first, replacing the older one.
  t.write(log + ".1", "older");
  t.write(log, std::string(TRAIL_LIMIT - 10, 'x'));
  switch_to_public(m, NO_RESTART);
  EXPECT_EQ(t.read(log + ".1").size(), TRAIL_LIMIT - 10);
  EXPECT_EQ(nlohmann::json::parse(t.read(log))["action"], "public");

#ifndef _WIN32
  // The log's folder may be anybody's: a link at the log's name is refused,
  // not written through, and a rotation blocked by a folder names that.
  const std::string target = t.file("elsewhere.txt");
  t.write(target, "mine");
  std::filesystem::remove(log);
  std::filesystem::create_symlink(target, log);
  const OperationResult linked = switch_to_public(m, NO_RESTART);
  EXPECT_EQ(t.read(target), "mine");
  EXPECT_EQ(say_all(linked.warnings, Language::English).back(), tr(Msg::trail_failed, Language::English) + ": " + log +
                                        " (a link, not a file)");
  std::filesystem::remove(log);
  t.write(log, std::string(TRAIL_LIMIT, 'x'));
  std::filesystem::remove(log + ".1");
  std::filesystem::create_directory(log + ".1");
  const OperationResult blocked = switch_to_public(m, NO_RESTART);
  EXPECT_EQ(say_all(blocked.warnings, Language::English).back().rfind(tr(Msg::trail_failed, Language::English) + ": " + log + ".1 (", 0), 0u)
      << say_all(blocked.warnings, Language::English).back();
  std::filesystem::remove(log + ".1");
#endif

  // A history that can't be written is a note; the switch is done.
  t.fs.fail("append", "zielweiche.log", "disk full");
  const OperationResult r = switch_to_custom(m, own, NO_RESTART);
  EXPECT_EQ(r.outcome, RunOutcome::Done);
  EXPECT_EQ(run_text(r, Language::English).substr(run_text(r, Language::English).rfind('\n') + 1),
            "Note: the history could not be written: " + log + " (disk full)");
}

}  // namespace
}  // namespace zw
