/*
 * Runs write_all_configs against a fake machine and checks the notes it gives, the bytes left on
 * disk and the backups. Each candidate file goes through the same path: it is tested for
 * existence, read, handed to the transform, backed up and replaced. The tests swap in small
 * transforms to see what text arrives, to mark what was rewritten or to throw. Failures are
 * planned in the fake file system, whose fixed clock makes the backup names predictable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/errors.h"
#include "common/path.h"
#include "config/writing.h"
#include "env/locations.h"
#include "fakes.h"
#include "texts/texts.h"

namespace zw {
namespace {

// Writes every candidate for real; the lines, as said in English.
std::vector<std::string> write_notes(Machine& m, const Transform& transform) {
  // A fresh list for each call, so that after repeated runs notes[0] still belongs to the latest
  // one.
  std::vector<Note> notes;
  write_all_configs(m, transform, notes, WriteMode::Write);
  return say_all(notes, Language::English);
}

using test::TestMachine;

std::string english(Msg id) { return tr(id, Language::English); }

// Marks every file it touches, so a test sees which files were rewritten.
std::string mark(const std::string& old_text) { return old_text + "\nrewritten = true\n"; }

// Every file below a folder, as sorted paths.
std::vector<std::string> files_below(const std::string& dir) {
  std::vector<std::string> out;
  // Throws if the folder doesn't exist. Directory order is unspecified, hence the sorting below.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The paths below are computed from t, and members are initialised in the order they are declared,
// so t has to stay first and backups has to come before the methods' first use of it.
class Writing : public ::testing::Test {
 protected:
  TestMachine t;
  Machine& m = t.machine;
  const std::string user = rustdesk_config_file(t.env);
  const std::string service = rustdesk_service_config_file(t.env);
  const std::string program_data = t.file("ProgramData/RustDesk/config/RustDesk2.toml");
  const std::string system_profile =
      t.file("Windows/System32/config/systemprofile/AppData/Roaming/RustDesk/config/RustDesk2.toml");
  const std::string backups = backup_dir(t.env);
  const std::string stamp = "20260707-090503";  // the fake clock's time

  // The name expected for a backup: with suffix "-2", x.toml's safe name is followed by
  // ".20260707-090503-2.bak". An empty suffix stands for the first backup of that second.
  std::string backup_of(const std::string& cfg, const std::string& suffix = "") {
    return path_join(backups, backup_safe_name(cfg) + "." + stamp + suffix + ".bak");
  }
  std::string changed(const std::string& cfg, const std::string& backup) {
    return english(Msg::changed) + ": " + cfg + " (" + english(Msg::backup) + ": " + backup + ")";
  }
};

TEST(BackupName, SafeNameAndStamp) {
  // A run of characters that can't stay becomes one underscore, and none is left at either end.
  // The colon and backslash of "C:\" give one, so do the two bytes of a u-umlaut, and a backslash
  // followed by a three-byte space. A path made of nothing else gives an empty name.
  struct Case { std::string path, name; } cases[] = {
      {"C:\\Users\\ann\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml",
       "C_Users_ann_AppData_Roaming_RustDesk_config_RustDesk2.toml"},
      {"\\\\server\\share\\RustDesk2.toml:", "server_share_RustDesk2.toml"},
      {"C:\\Users\\J\xC3\xBCrgen M\xC3\xBCller\\x.toml", "C_Users_J_rgen_M_ller_x.toml"},
      {"C:\\a b\\\xE2\x80\x83-c_d.e", "C_a_b_-c_d.e"},
      {"::\\\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(backup_safe_name(c.path), c.name) << c.path;
  std::tm t{};
  // tm counts years from 1900 and months from 0, so month 0 has to come out as "01".
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(backup_stamp(t), "20260102-030405");
}

TEST(BackupName, ALongPathGivesAShortenedReadableNameThatStaysUnique) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // Days count from 1, unlike the other fields, which may stay zero: the stamp is 20260101-000000.
  t.tm_mday = 1;
  const std::string deep = "C:\\Users\\ann\\" + std::string(200, 'x') + "\\";
  const std::string a = deep + "one\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml";
  // Differs from the path above in "two" for "one" alone, behind 200 equal characters, so a name
  // cut to length must still tell them apart. Uncut, each safe name would have 263 characters.
  const std::string b = deep + "two\\AppData\\Roaming\\RustDesk\\config\\RustDesk2.toml";
  const std::string name_a = backup_file_name(a, t), name_b = backup_file_name(b, t);
  // A file name may have 255 characters on Windows. The longest suffix tried here takes 10, which
  // leaves 245 for the name and its stamp.
  EXPECT_LE((name_a + "-10000.bak").size(), 255u);
  EXPECT_EQ(name_a.rfind("C_Users_ann_xxx", 0), 0u) << name_a;
  EXPECT_NE(name_a.find("_RustDesk_config_RustDesk2.toml.20260101-000000"), std::string::npos);
  EXPECT_NE(name_a, name_b);
  // Short paths keep the plain name.
  EXPECT_EQ(backup_file_name("C:\\x\\RustDesk2.toml", t), "C_x_RustDesk2.toml.20260101-000000");
}

TEST_F(Writing, MissingUserAndServiceFilesAreCreatedWithTheirFolders) {
  // Records what the transform is given: for a missing file that is an empty text, not an error.
  std::vector<std::string> seen;
  const auto notes = write_notes(
      m,
      [&](const std::string& old) {
        seen.push_back(old);
        return "[options]\ncustom-rendezvous-server = 'host'\n\n \t\n";
      });
  EXPECT_EQ(notes, (std::vector<std::string>{english(Msg::created) + ": " + user,
                                             english(Msg::created) + ": " + service}));
  EXPECT_EQ(seen, (std::vector<std::string>{"", ""}));
  // The blank lines at the end, one of them with a space and a tab, are trimmed to a single line
  // end, and LF is written as CRLF.
  for (const auto& cfg : {user, service})
    EXPECT_EQ(t.read(cfg), "[options]\r\ncustom-rendezvous-server = 'host'\r\n");
  EXPECT_FALSE(t.exists(program_data));
  EXPECT_FALSE(t.exists(system_profile));
  EXPECT_FALSE(t.exists(backups)) << "nothing to back up";
}

TEST_F(Writing, ExistingFilesAreBackedUpByteForByteAndReadLossily) {
  // The literal is split after the mark because a hex escape would take the following "a" as
  // another digit. The lone CR further on has to count as a line end too.
  const std::string user_bytes = "\xEF\xBB\xBF" "a = 1\rb = 'x\xFFy'\r\n";
  const std::string service_bytes = "# service\ncustom-rendezvous-server = 'old'";
  t.write(user, user_bytes);
  t.write(service, service_bytes);
  std::vector<std::string> seen;
  const auto notes = write_notes(
      m, [&](const std::string& old) { seen.push_back(old); return old; });
  EXPECT_EQ(notes, (std::vector<std::string>{changed(user, backup_of(user)),
                                             changed(service, backup_of(service))}));
  // The byte-order mark is dropped, line ends arrive as LF, invalid bytes as U+FFFD.
  EXPECT_EQ(seen[0], "a = 1\nb = 'x\xEF\xBF\xBDy'\n");
  // The transform returned its text unchanged, yet the file is written anew in its normal form.
  // The original bytes survive in the backup alone, which is why the backup is compared byte for
  // byte.
  EXPECT_EQ(t.read(user), "a = 1\r\nb = 'x\xEF\xBF\xBDy'\r\n");
  EXPECT_EQ(t.read(service), "# service\r\ncustom-rendezvous-server = 'old'\r\n");
  EXPECT_EQ(t.read(backup_of(user)), user_bytes);
  EXPECT_EQ(t.read(backup_of(service)), service_bytes);
}

TEST_F(Writing, WithoutAdminRightsTheWarningComesFirstAndFilesAreStillWritten) {
  t.rights.admin = false;
  const auto notes = write_notes(m, mark);
  // The warning, then one note each for the user and the service file; the warning shifts their
  // indexes by one.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0],
            "Warning: without administrator rights, the RustDesk service configuration may be "
            "locked.");
  EXPECT_EQ(notes[1], "Configuration newly written: " + user);
  EXPECT_TRUE(t.exists(user));
}

TEST_F(Writing, OptionalCandidatesAreHandledOnlyWhenTheyExist) {
  t.write(program_data, "old = 1\n");
  const auto notes = write_notes(m, mark);
  EXPECT_EQ(notes, (std::vector<std::string>{english(Msg::created) + ": " + user,
                                             english(Msg::created) + ": " + service,
                                             changed(program_data, backup_of(program_data))}));
  // The blank line comes from mark, which puts a line end before its own line; blank lines are
  // trimmed at the end of the text, not inside it.
  EXPECT_EQ(t.read(program_data), "old = 1\r\n\r\nrewritten = true\r\n");
  EXPECT_EQ(t.read(backup_of(program_data)), "old = 1\n");
  EXPECT_FALSE(t.exists(system_profile));
}

TEST_F(Writing, ABackupIsNeverOverwritten) {
  t.write(user, "first\n");
  // Counts calls of the transform, not runs. Each run calls it for the user file and then the
  // service file, so the user file gets versions 1, 3 and 5 and the service file 2, 4 and 6.
  int run = 0;
  auto next = [&](const std::string&) { return "version " + std::to_string(++run); };
  write_notes(m, next);
  write_notes(m, next);
  const auto notes = write_notes(m, next);
  EXPECT_EQ(notes[0], changed(user, backup_of(user, "-3")));
  // Within one second: the original, then each intermediate version.
  EXPECT_EQ(t.read(backup_of(user)), "first\n");
  // Made by the second run, which found the first run's text in the file and the plain backup name
  // taken.
  EXPECT_EQ(t.read(backup_of(user, "-2")), "version 1\r\n");
  EXPECT_EQ(t.read(backup_of(user, "-3")), "version 3\r\n");
  EXPECT_EQ(t.read(user), "version 5\r\n");

  // One second later the stamp is new, so the name needs no number again.
  t.clock.local.tm_sec = 4;
  EXPECT_EQ(write_notes(m, next)[0],
            changed(user, path_join(backups, backup_safe_name(user) + ".20260707-090504.bak")));
}

// A failure at any step of one file's handling leaves that file as it was,
// leaves no temporary file, and doesn't keep the other files from changing.
TEST(WritingFaults, AFailingStepSparesTheFileAndTheOthers) {
  // Indexes into files, bytes and notes alike. That works because the notes come in the order of
  // the candidates, and the system profile's copy, which doesn't exist here, gives none.
  enum { USER, SERVICE, PROGRAM_DATA };
  auto same = [](const std::string& cfg) { return cfg; };
  struct Case {
    const char* step;
    std::string op;
    int victim;
    std::function<std::string(const std::string& cfg)> path_part;  // of the failing calls
  } cases[] = {
      {"read", "read", USER, same},
      {"backup", "create_new", SERVICE, [](const std::string& cfg) { return backup_safe_name(cfg); }},
      {"create folder", "create_dirs", SERVICE,
       [](const std::string& cfg) { return parent_path(cfg); }},
      // Backups go elsewhere, so the only new file in the target's folder is
      // the temporary one.
      {"write temporary file", "create_new", PROGRAM_DATA,
       [](const std::string& cfg) { return path_join(parent_path(cfg), ""); }},
      {"replace", "replace", USER, same},
  };
  // A byte-order mark, an invalid byte with blank lines, and a missing last line end: each would
  // change if the file were rewritten, so equal bytes prove it was left alone.
  const std::string bytes[] = {"\xEF\xBB\xBFuser = 1\r\n", "service = 'a\xFF'\n\n", "data = 3"};
  for (const auto& c : cases) {
    // A new machine for each case, so no planned failure or file carries over to the next.
    TestMachine t;
    const std::string files[] = {rustdesk_config_file(t.env), rustdesk_service_config_file(t.env),
                                 t.file("ProgramData/RustDesk/config/RustDesk2.toml")};
    for (int i : {USER, SERVICE, PROGRAM_DATA}) t.write(files[i], bytes[i]);
    t.fs.fail(c.op, c.path_part(files[c.victim]), "disk says no");

    const auto notes = write_notes(t.machine, mark);

    ASSERT_EQ(notes.size(), 3u) << c.step;
    for (int i : {USER, SERVICE, PROGRAM_DATA}) {
      const std::string backup = path_join(
          backup_dir(t.env), backup_safe_name(files[i]) + ".20260707-090503.bak");
      if (i == c.victim) {
        EXPECT_EQ(notes[i], english(Msg::change_failed) + ": " + files[i] + " (disk says no)") << c.step;
        EXPECT_EQ(t.read(files[i]), bytes[i]) << c.step;
        // A backup made before the failure would belong to no set.
        EXPECT_FALSE(t.exists(backup)) << c.step;
      } else {
        EXPECT_NE(t.read(files[i]).find("rewritten = true"), std::string::npos) << c.step;
        EXPECT_EQ(t.read(backup), bytes[i]) << c.step;
      }
    }
    // The three files and the two backups, and nothing else.
    EXPECT_EQ(files_below(t.root.path()).size(), 5u) << c.step;
  }
}

TEST_F(Writing, ATransformThatRefusesAFileIsThatFilesNote) {
  t.write(user, "options.key = 'x'\n");
  const auto notes = write_notes(
      m,
      [](const std::string& old) -> std::string {
        // An IoError concerns this file alone. The service file is missing, so its text is empty
        // and it is written as usual.
        if (!old.empty()) throw IoError("the options table is written in a form not edited here");
        return "fresh";
      });
  EXPECT_EQ(notes, (std::vector<std::string>{
                       english(Msg::change_failed) + ": " + user +
                           " (the options table is written in a form not edited here)",
                       english(Msg::created) + ": " + service}));
  EXPECT_EQ(t.read(user), "options.key = 'x'\n");
}

TEST_F(Writing, AnyOtherErrorEndsTheOperationBeforeAnythingIsWritten) {
  t.write(user, "old\n");
  std::vector<Note> notes;
  // A plain Error, unlike the IoError above, is passed on to the caller. It is thrown for the user
  // file, the first candidate, so the service file is never reached.
  EXPECT_THROW(write_all_configs(
                   m, [](const std::string&) -> std::string { throw Error("missing server"); },
                   notes, WriteMode::Write),
               Error);
  EXPECT_EQ(t.read(user), "old\n");
  // The new text comes before the backup: nothing to back up for a refusal.
  EXPECT_FALSE(t.exists(backup_dir(t.env)));
  EXPECT_FALSE(t.exists(service));
}

TEST_F(Writing, AFailingExistenceTestIsThatFilesNoteAndTheOthersGoOn) {
  // As for the system profile's copy without administrator rights.
  t.fs.fail("exists", program_data, "access denied");
  // A failed test must not be taken for "missing": the service file would then be newly written,
  // perhaps over one that is there. For an optional candidate it would mean being skipped without
  // a word.
  t.fs.fail("exists", service, "device not ready");
  const auto notes = write_notes(m, mark);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       english(Msg::created) + ": " + user,
                       english(Msg::change_failed) + ": " + service + " (device not ready)",
                       english(Msg::change_failed) + ": " + program_data + " (access denied)"}));
  EXPECT_TRUE(t.exists(user));
}

}  // namespace
}  // namespace zw
