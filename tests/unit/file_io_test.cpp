/*
 * Checks how configuration text is read, normalised and written so that a failure never leaves a
 * half-made file. Each test works in a TestMachine folder, injects faults by operation name where
 * needed, and then compares both the contents and the complete folder listing. The listing is what
 * shows a forgotten temporary file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors.h"
#include "config/writing.h"
#include "platform/file_io.h"
#include "fakes.h"

namespace zw {
namespace {

using test::TestMachine;

// Sorted because directory_iterator promises no order. Names starting with a dot are included, so
// leftover temporary files show up.
std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIo, ReadTextLossyDropsTheMarkAndReplacesInvalidBytes) {
  TestMachine t;
  const std::string path = t.file("a.toml");
  // C3 A4 is valid UTF-8 and stays; the lone FF becomes EF BF BD, the replacement character. The
  // CR LF is kept as it is.
  t.write(path, "\xEF\xBB\xBFk = '\xC3\xA4\xFF'\r\n\xEF\xBB\xBF");
  // Only a leading mark goes; one in the middle is content.
  EXPECT_EQ(read_text_lossy(t.fs, path), "k = '\xC3\xA4\xEF\xBF\xBD'\r\n\xEF\xBB\xBF");
  EXPECT_THROW(read_text_lossy(t.fs, t.file("missing.toml")), IoError);
}

TEST(FileIo, AtomicWriteCreatesAndReplaces) {
  TestMachine t;
  const std::string path = t.file("dir/f.txt");
  t.write(t.file("dir/other"), "x");
  write_file_atomically(t.fs, path, "one");
  EXPECT_EQ(t.read(path), "one");
  // The length is given because the text holds a NUL: without it the string would end after "two"
  // and the test would miss lost bytes.
  write_file_atomically(t.fs, path, std::string("two\0\r\n", 6));
  EXPECT_EQ(t.read(path), std::string("two\0\r\n", 6));
  EXPECT_EQ(folder_entries(t.file("dir")), (std::vector<std::string>{"f.txt", "other"}));
}

TEST(FileIo, FailedAtomicWriteLeavesTargetAndNoTemporaryFile) {
  // A failing create_new stops before there is a temporary file; a failing replace comes when one
  // is already there and has to be removed.
  for (const char* step : {"create_new", "replace"}) {
    TestMachine t;
    const std::string path = t.file("dir/f.txt");
    t.write(path, "old");
    t.fs.fail(step, "f.txt", "injected");
    EXPECT_THROW(write_file_atomically(t.fs, path, "new"), IoError) << step;
    EXPECT_EQ(t.read(path), "old") << step;
    EXPECT_EQ(folder_entries(t.file("dir")), (std::vector<std::string>{"f.txt"})) << step;
  }
  TestMachine t;
  EXPECT_THROW(write_file_atomically(t.fs, t.file("no/such/dir/f.txt"), "x"), IoError);
}

TEST(FileIo, TemporaryFileLivesInTheTargetsFolder) {
  TestMachine t;
  const std::string path = t.file("dir/f.txt");
  t.write(path, "old");
  write_file_atomically(t.fs, path, "new");
  std::string created;
  // "create_new " is 11 characters long, so substr(11) leaves the path. It must be in the target's
  // folder because a rename is atomic only within one file system.
  for (const auto& call : t.fs.calls)
    if (call.rfind("create_new ", 0) == 0) created = call.substr(11);
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(std::filesystem::path(created).parent_path(), std::filesystem::path(path).parent_path());
  EXPECT_EQ(t.fs.calls.back(), "replace " + path);
}

TEST(FileIo, ConfigFileBytesEndInOneCrLf) {
  // White space at the end goes, the no-break space C2 A0 included, before one CR LF is added;
  // empty text therefore becomes a single CR LF.
  struct Case { std::string in, out; } cases[] = {
      {"a\nb", "a\r\nb\r\n"},
      {"a\n\n  \n\t", "a\r\n"},
      {"a \xC2\xA0", "a\r\n"},
      {"", "\r\n"},
      {"[options]\nk = 'v'\n\n", "[options]\r\nk = 'v'\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(config_file_bytes(c.in), c.out) << c.in;
}

TEST(FileIo, ANewFileTakesTheFirstFreeNameInOneStep) {
  TestMachine t;
  const std::string a = t.file("b/x.bak"), b = t.file("b/x-2.bak"), c = t.file("b/x-3.bak");
  t.write(a, "older");
  EXPECT_EQ(write_new_file_atomically(t.fs, {a, b, c}, "new"), b);
  EXPECT_EQ(t.read(a), "older");
  EXPECT_EQ(t.read(b), "new");
  // With every offered name taken the answer is nullopt, not an exception, and neither file is
  // overwritten.
  EXPECT_EQ(write_new_file_atomically(t.fs, {a, b}, "more"), std::nullopt);
  EXPECT_EQ(folder_entries(t.file("b")), (std::vector<std::string>{"x-2.bak", "x.bak"}));

  // A failing rename leaves neither the final name nor the temporary file.
  t.fs.fail("move_new", "x-3.bak", "disk gone");
  EXPECT_THROW(write_new_file_atomically(t.fs, {c}, "new"), IoError);
  EXPECT_EQ(folder_entries(t.file("b")), (std::vector<std::string>{"x-2.bak", "x.bak"}));
}

TEST(FileIo, OnlyOurOwnStaleTemporaryFilesAreRemoved) {
  TestMachine t;
  const auto two_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  // The first two names fit the pattern: a leading dot, then ".zw-", digits only and ".tmp". The
  // other four each miss a part of it and must survive, however old they are.
  const char* old_names[] = {".RustDesk2.toml.zw-123456.tmp", ".x.bak.zw-9.tmp",
                             "RustDesk2.toml.zw-1.tmp", ".RustDesk2.toml.zw-12a.tmp",
                             ".RustDesk2.toml.tmp", "RustDesk2.toml"};
  for (const char* n : old_names) {
    t.write(t.file(std::string("d/") + n), "x");
    // Set after the write, which would otherwise make the file look new and keep it from being
    // removed.
    std::filesystem::last_write_time(t.file(std::string("d/") + n), two_hours_ago);
  }
  t.write(t.file("d/.young.zw-77.tmp"), "x");  // may belong to a run going on now
  remove_stale_temporary_files(t.fs, t.file("d"));
  EXPECT_EQ(folder_entries(t.file("d")),
            (std::vector<std::string>{".RustDesk2.toml.tmp", ".RustDesk2.toml.zw-12a.tmp",
                                      ".young.zw-77.tmp", "RustDesk2.toml",
                                      "RustDesk2.toml.zw-1.tmp"}));
  remove_stale_temporary_files(t.fs, t.file("missing"));  // nothing to tidy: no error
}

}  // namespace
}  // namespace zw
