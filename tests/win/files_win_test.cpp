// The Windows file layer where Windows differs: paths beyond MAX_PATH, file
// attributes, read-only files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <chrono>
#include <string>

#include "common/errors.h"
#include "common/path.h"
#include "fakes.h"
#include "platform/cancellable_call_win.h"
#include "platform/machine.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

using test::TempDir;

DWORD attributes_of(const std::string& path) {
  return ::GetFileAttributesW((L"\\\\?\\" + widen(path)).c_str());
}

TEST(WinFiles, PathsLongerThanMaxPathWorkForEveryCall) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  // Each round adds about 50 characters, so every added folder name stays below the 255 allowed
  // for one name while the whole path passes MAX_PATH (260).
  std::string dir = t.path();
  while (dir.size() < 280) dir = path_join(dir, "folder-" + std::string(40, 'x') + std::to_string(dir.size()));
  const std::string file = path_join(dir, "RustDesk2.toml");
  ASSERT_GT(file.size(), 300u);
  fs.create_dirs(dir);
  EXPECT_TRUE(fs.exists(dir));
  EXPECT_FALSE(fs.exists(file));
  ASSERT_TRUE(fs.create_new(file, "old"));
  EXPECT_FALSE(fs.create_new(file, "again"));
  EXPECT_EQ(fs.read(file), "old");
  ASSERT_TRUE(fs.create_new(file + ".tmp", "new"));
  fs.replace(file + ".tmp", file);
  EXPECT_EQ(fs.read(file), "new");
  // A single entry shows that replace used up the .tmp file and left no helper file behind.
  const auto entries = fs.list(dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "RustDesk2.toml");
  const std::string moved = path_join(dir, "RustDesk2.toml.bak");
  EXPECT_TRUE(fs.move_new(file, moved));
  ASSERT_TRUE(fs.create_new(file, "x"));
  EXPECT_FALSE(fs.move_new(file, moved));
  fs.remove(file);
  fs.remove(moved);
  EXPECT_FALSE(fs.exists(file));
  EXPECT_TRUE(fs.list(dir).empty());
}

// While folders of a path are held, none can be renamed away or removed
// (a link put in its place would lead the calls below it elsewhere), yet
// files in them are written and replaced as ever; let go, they can be.
// Where the system lets a held folder go anyway (Wine keeps no sharing for
// folders), files are still made and read in the folder that was checked,
// not in whatever stands at its path now (as an emptied folder made a mount
// point would).
TEST(WinFiles, HeldFoldersStayWhereTheyWereCheckedAndStillTakeWrites) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string config = path_join(path_join(t.path(), "RustDesk"), "config");
  fs.create_dirs(config);
  const std::string file = path_join(config, "RustDesk2.toml");
  const auto wide = [](const std::string& p) { return L"\\\\?\\" + widen(p); };
  const auto moved = [&](const std::string& from, const std::string& to) {
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0) != 0;
  };
  {
    const auto held = fs.hold_folders(t.path(), config);
    ASSERT_TRUE(held);
    ASSERT_TRUE(fs.create_new(file + ".tmp", "new"));
    fs.replace(file + ".tmp", file);
    EXPECT_EQ(fs.read_regular(file, 100), "new");
    // Held twice, as a write inside a read's hold is.
    EXPECT_TRUE(fs.hold_folders(t.path(), config));
    // A folder not there yet ends the walk; nothing is created by it.
    EXPECT_TRUE(fs.hold_folders(t.path(), path_join(config, "new\\below")));
    EXPECT_FALSE(fs.exists(path_join(config, "new")));
    const std::string away = config + "-moved";
    if (moved(config, away)) {
      ASSERT_TRUE(::CreateDirectoryW(wide(config).c_str(), nullptr));
      ASSERT_TRUE(fs.create_new(path_join(config, "made"), "made"));
      EXPECT_EQ(fs.read(path_join(away, "made")), "made");
      EXPECT_FALSE(fs.exists(path_join(config, "made")));
      EXPECT_EQ(fs.read_regular(file, 100), "new") << "read in the held folder";
    } else {
      EXPECT_FALSE(moved(parent_path(config), parent_path(config) + "-moved"));
      EXPECT_FALSE(::RemoveDirectoryW(wide(config).c_str()));
    }
  }
  EXPECT_TRUE(moved(parent_path(config), parent_path(config) + "-moved")) << "let go";
}

// A file call that waits for someone else (here: a read of a pipe nobody
// writes to, as a rename waits for a lock's holder) is cancelled at its
// deadline: failed then, it is reported as failed; one that still did its
// work (returned without failing) counts as done, for the caller to know
// that it happened. One that returns in time passes what it threw on.
TEST(WinFiles, ACallThatWaitsIsCancelledAtItsDeadline) {
  EXPECT_TRUE(call_cancelled_after(5, [] {}));
  EXPECT_THROW(call_cancelled_after(5, [] { throw IoError("refused"); }), IoError);
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  for (const bool fails : {true, false}) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const auto began = std::chrono::steady_clock::now();
    const bool done = call_cancelled_after(0.3, [read_end, ended, fails] {
      char c = 0;
      DWORD got = 0;
      const bool read = ::ReadFile(read_end, &c, 1, &got, nullptr);
      *ended = true;
      if (!read && fails) throw IoError("cancelled");
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(done, !fails);
    EXPECT_TRUE(*ended) << "the read was cancelled, not left waiting";
    EXPECT_LT(seconds, 3.0);
  }
  ::CloseHandle(write_end);
  ::CloseHandle(read_end);
}

TEST(WinFiles, APathTooLongEvenSoSaysSoWithItsLength) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string long_name = t / (std::string(300, 'n') + ".toml");
  std::string deep = t.path();
  while (deep.size() < 33000) deep = path_join(deep, std::string(200, 'd'));
  for (const std::string& path : {long_name, path_join(deep, "RustDesk2.toml")}) {
    // Counted in UTF-16 units, as Windows counts, not in UTF-8 bytes.
    const std::string length = std::to_string(widen(path).size()) + " characters";
    for (int how = 0; how < 3; ++how) {
      try {
        if (how == 0) fs.create_new(path, "x");
        if (how == 1) fs.read(path);
        if (how == 2) fs.exists(path);  // too long to exist is not the same as missing
        ADD_FAILURE() << "no failure, way " << how << ", length " << path.size();
      } catch (const IoError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("too long"), std::string::npos) << m;
        EXPECT_NE(m.find(length), std::string::npos) << m;
      }
    }
  }
}

TEST(WinFiles, AReadOnlyTargetIsRefusedAtOnceAndKeptAsItWas) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string target = t / "RustDesk2.toml";
  const std::string old = "rendezvous_server = 'a'\r\n";
  ASSERT_TRUE(fs.create_new(target, old));
  ASSERT_TRUE(::SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(fs.create_new(t / "new.tmp", "new"));
  const auto start = std::chrono::steady_clock::now();
  try {
    fs.replace(t / "new.tmp", target);
    ADD_FAILURE() << "replaced a read-only file";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("(error 5)"), std::string::npos) << e.what();
    // Shown to a German user: the system's words as they come, the number in German.
    const std::string german = message_in(e, Language::German);
    // 9 is the length of "(error 5)". Without that text find gives npos and std::string::replace
    // throws, so the test can't pass by accident.
    EXPECT_EQ(german, std::string(e.what()).replace(std::string(e.what()).find("(error 5)"), 9, "(Fehler 5)"));
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Waiting helps when another process holds the target for a moment, but access denied by the
  // read-only attribute doesn't pass by itself.
  EXPECT_LT(took, 0.5) << "waited for a file that stays read-only";
  EXPECT_EQ(fs.read(target), old);
  EXPECT_EQ(fs.read(t / "new.tmp"), "new");
  // Cleared again afterwards, because DeleteFileW refuses read-only files.
  EXPECT_TRUE(attributes_of(target) & FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinFiles, ReplaceKeepsTheTargetsAttributes) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string target = t / "RustDesk2.toml";
  ASSERT_TRUE(fs.create_new(target, "old"));
  // New files usually carry the archive bit anyway, so hidden is the telling one. The new file is
  // set to normal below, so neither bit can come from it.
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(::SetFileAttributesW(widen(target).c_str(), kept));
  ASSERT_EQ(attributes_of(target) & kept, kept);
  ASSERT_TRUE(fs.create_new(t / "new.tmp", "new"));
  ::SetFileAttributesW(widen(t / "new.tmp").c_str(), FILE_ATTRIBUTE_NORMAL);
  fs.replace(t / "new.tmp", target);
  EXPECT_EQ(fs.read(target), "new");
  EXPECT_EQ(attributes_of(target) & kept, kept);
}

}  // namespace
}  // namespace zw
