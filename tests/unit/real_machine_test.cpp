// One contract, two platforms: the real process runner, file layer and lock
// of this build go through the same cases natively and under Wine. The
// fakes the other tests use promise what these show the real ones do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "common/errors.h"
#include "common/path.h"
#include "fakes.h"
#include "platform/machine.h"
#include "platform/sha256.h"
#include "real_machine_helpers.h"
#include "texts/texts.h"

namespace zw {
namespace {

using test::Child;
using test::TempDir;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RealProcesses, RunCapturesBothStreamsApartAsLfTextWithTheExitCode) {
  ProcessRunner& proc = real_machine().proc;
  struct Case {
    std::string out, err;
    int code;
  } cases[] = {
      {"SERVICE_NAME: RustDesk", "", 0},
      {"", "[SC] OpenService FAILED 1060", 1},
      {"x", "y", 200},
      // Under Windows the child writes these in the OEM code page.
      {"Gr\xC3\xBC\xC3\x9F" "e \xC3\xA4\xC3\xB6", "Fehler \xC3\x9C", 3},
  };
  for (const auto& c : cases) {
    const CommandResult r = proc.run(Child::print(c.out, c.err, c.code), 20);
    EXPECT_EQ(r.exit_code, c.code) << c.out;
    EXPECT_EQ(r.out, c.out + "\n");
    EXPECT_EQ(r.err, c.err + "\n");
  }
}

TEST(RealProcesses, TimeLimitEndsTheProgramAndWhatItStarted) {
  ProcessRunner& proc = real_machine().proc;
  // The grandchild keeps the output open (where there is output), so only
  // ending the whole tree ends the run.
  for (const bool capture : {true, false}) {
    TempDir t;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (capture) proc.run(Child::spawn(t / "pid"), 2);
      else proc.run_discarding_output(Child::spawn(t / "pid"), 2);
      ADD_FAILURE() << "a program that sleeps for minutes finished within 2 seconds";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("did not finish within 2 seconds"), std::string::npos)
          << e.what();
    }
    EXPECT_LT(seconds_since(start), 15) << "capture " << capture;
    const std::string pid = real_machine().fs.read(t / "pid");
    ASSERT_FALSE(pid.empty());
    bool alive = true;
    // Ending a process takes effect at once on Windows; a zombie natively
    // waits for its new parent.
    for (int i = 0; i < 100 && (alive = Child::alive(pid)); ++i) real_machine().clock.sleep(0.05);
    EXPECT_FALSE(alive) << "the grandchild " << pid << " is still running, capture " << capture;
  }
}

TEST(RealProcesses, DiscardingOutputWaitsForTheEnd) {
  const auto start = std::chrono::steady_clock::now();
  real_machine().proc.run_discarding_output(Child::sleep_ms(400), 20);
  EXPECT_GE(seconds_since(start), 0.35);
  // Much output with nobody reading it does not block the program.
  real_machine().proc.run_discarding_output(Child::flood(1 << 20), 20);
}

TEST(RealProcesses, LargeOutputOnBothStreamsIsReadWithoutDeadlock) {
  const size_t size = 1 << 20;  // far beyond a pipe's buffer
  const CommandResult r = real_machine().proc.run(Child::flood(size), 60);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string(size, 'o'));
  EXPECT_EQ(r.err, std::string(size, 'e'));
}

TEST(RealProcesses, AMissingProgramIsAnErrorThatNamesIt) {
  ProcessRunner& proc = real_machine().proc;
  TempDir t;
  const std::string missing = t / "no-such-program.exe";
  for (int how = 0; how < 3; ++how) {
    try {
      if (how == 0) proc.run({missing, "x"}, 20);
      if (how == 1) proc.run_discarding_output({missing}, 20);
      if (how == 2) proc.start_detached(missing);
      ADD_FAILURE() << "started a missing program, way " << how;
    } catch (const Error& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind(missing + ": ", 0), 0u) << m;
      EXPECT_NE(m.find(" 2)"), std::string::npos) << "no error number: " << m;
    }
  }
}

// The platform's SHA-256 (CNG under Windows, libcrypto natively) against the
// published test vectors.
TEST(RealHash, Sha256GivesThePublishedDigests) {
  const struct {
    std::string bytes, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string("\0\xff", 2), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.bytes), c.digest) << c.bytes.size();
}

TEST(RealFiles, CreateReadAndRemoveKeepExactBytesUnderAnyName) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string dir = path_join(t / "Pr\xC3\xBC" "fung \xE2\x9C\x93 \xCE\xA9mega", "RustDesk\xE6\x97\xA5");
  EXPECT_FALSE(fs.exists(dir));
  fs.create_dirs(dir);
  fs.create_dirs(dir);  // an existing folder is fine
  EXPECT_TRUE(fs.exists(dir));
  const std::string file = path_join(dir, "RustDesk2 \xC3\xA4.toml");
  const std::string bytes = std::string("a = '\xC3\xA4'\r\nb\n\0\xFF\r", 15);
  ASSERT_TRUE(fs.create_new(file, bytes));
  // The name on disk is the intended one, not its UTF-8 bytes read as ANSI.
  EXPECT_TRUE(std::filesystem::exists(test::u8path(file)));
  EXPECT_EQ(fs.read(file), bytes);
  EXPECT_FALSE(fs.create_new(file, "other")) << "create_new must refuse an existing file";
  EXPECT_EQ(fs.read(file), bytes);
  EXPECT_TRUE(fs.create_new(path_join(dir, "empty"), ""));
  EXPECT_EQ(fs.read(path_join(dir, "empty")), "");
  fs.remove(file);
  EXPECT_FALSE(fs.exists(file));
  EXPECT_NO_THROW(fs.remove(file));
  EXPECT_THROW(fs.read(file), IoError);
  // A file where a folder should be: neither created nor silently accepted.
  ASSERT_TRUE(fs.create_new(t / "plain", "x"));
  EXPECT_THROW(fs.create_dirs(path_join(t / "plain", "sub")), IoError);
  EXPECT_THROW(fs.create_dirs(t / "plain"), IoError);
}

TEST(RealFiles, ReplacePutsTheNewFileInPlace) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  // Without a target the file is moved; with one it is replaced.
  ASSERT_TRUE(fs.create_new(t / "new.tmp", "first"));
  fs.replace(t / "new.tmp", t / "RustDesk2.toml");
  EXPECT_EQ(fs.read(t / "RustDesk2.toml"), "first");
  EXPECT_FALSE(fs.exists(t / "new.tmp"));
  ASSERT_TRUE(fs.create_new(t / "new.tmp", "second"));
  fs.replace(t / "new.tmp", t / "RustDesk2.toml");
  EXPECT_EQ(fs.read(t / "RustDesk2.toml"), "second");
  EXPECT_FALSE(fs.exists(t / "new.tmp"));
  // A missing source is an error and leaves the target alone.
  EXPECT_THROW(fs.replace(t / "gone.tmp", t / "RustDesk2.toml"), IoError);
  EXPECT_EQ(fs.read(t / "RustDesk2.toml"), "second");
}

TEST(RealFiles, ReaderNeverSeesAHalfReplacedFile) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string target = t / "RustDesk2.toml";
  const std::string a(40000, 'a'), b(70000, 'b');
  ASSERT_TRUE(fs.create_new(target, a));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, mixed{0};
  std::thread reader([&] {
    while (!done) {
      try {
        const std::string seen = fs.read(target);
        ++reads;
        if (seen != a && seen != b) ++mixed;
      } catch (const IoError&) {
        // Opening may fail for an instant while the names swap; what
        // matters is that a read never gets a mix.
      }
    }
  });
  for (int i = 0; i < 150; ++i) {
    const std::string tmp = t / ("w" + std::to_string(i) + ".tmp");
    ASSERT_TRUE(fs.create_new(tmp, i % 2 ? a : b));
    fs.replace(tmp, target);
  }
  done = true;
  reader.join();
  EXPECT_EQ(mixed.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(fs.read(target), a);
}

TEST(RealFiles, MoveNewMovesOnlyToAFreeName) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  ASSERT_TRUE(fs.create_new(t / "a", "A"));
  ASSERT_TRUE(fs.create_new(t / "b", "B"));
  EXPECT_FALSE(fs.move_new(t / "a", t / "b")) << "moved onto an existing file";
  EXPECT_EQ(fs.read(t / "a"), "A");
  EXPECT_EQ(fs.read(t / "b"), "B");
  EXPECT_TRUE(fs.move_new(t / "a", t / "c"));
  EXPECT_FALSE(fs.exists(t / "a"));
  EXPECT_EQ(fs.read(t / "c"), "A");
  EXPECT_THROW(fs.move_new(t / "a", t / "d"), IoError) << "the source is gone";
  EXPECT_FALSE(fs.exists(t / "d"));
}

TEST(RealFiles, ListShowsNamesKindsAndAges) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  EXPECT_TRUE(fs.list(t.path()).empty());
  fs.create_dirs(t / "sub");
  ASSERT_TRUE(fs.create_new(t / "new.toml", "n"));
  ASSERT_TRUE(fs.create_new(t / "old \xC3\xA4.toml", "o"));
  namespace sfs = std::filesystem;
  const auto path = test::u8path(t / "old \xC3\xA4.toml");
  sfs::last_write_time(path, sfs::last_write_time(path) - std::chrono::hours(3));
  std::map<std::string, DirEntry> seen;
  for (const DirEntry& e : fs.list(t.path())) seen[e.name] = e;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen["sub"].is_dir);
  EXPECT_FALSE(seen["new.toml"].is_dir);
  EXPECT_FALSE(seen["old \xC3\xA4.toml"].is_dir);
  EXPECT_GE(seen["new.toml"].age_seconds, 0);
  EXPECT_LT(seen["new.toml"].age_seconds, 600);
  EXPECT_NEAR(seen["old \xC3\xA4.toml"].age_seconds, 3 * 3600, 600);
  EXPECT_THROW(fs.list(t / "missing"), IoError);
  EXPECT_THROW(fs.list(t / "new.toml"), IoError) << "a file is no folder";
}

TEST(RealFiles, AppendAddsAtTheEndAndSizeCountsBytes) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string log = t / "log \xC3\xA4.txt";
  EXPECT_EQ(fs.size(log), std::nullopt);
  fs.append(log, "one\n");
  fs.append(log, std::string("two\r\n\0", 6));
  EXPECT_EQ(fs.read(log), std::string("one\ntwo\r\n\0", 10));
  EXPECT_EQ(fs.size(log), 10u);
  EXPECT_THROW(fs.append(path_join(t / "missing", "log"), "x"), IoError);
  EXPECT_FALSE(real_machine().env.user_name().empty());
}

// For files someone else could have put there: only a small regular file is
// read, and a link is not followed (where this system can make one).
TEST(RealFiles, ReadRegularReadsOnlySmallRegularFiles) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string file = t / "note.json", folder = t / "folder", link = t / "link.json";
  ASSERT_TRUE(fs.create_new(file, std::string("12345\0", 6)));
  fs.create_dirs(folder);
  EXPECT_EQ(fs.read_regular(file, 6), std::string("12345\0", 6));
  // What it refuses, it says in the user's language (and in English for the
  // JSON and the history).
  try {
    fs.read_regular(file, 5);
    ADD_FAILURE() << "a file over the limit was read";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "larger than 5 bytes");
    EXPECT_EQ(message_in(e, Language::German), "größer als 5 Bytes");
  }
  EXPECT_THROW(fs.read_regular(folder, 100), IoError);
  EXPECT_THROW(fs.read_regular(t / "missing", 100), IoError);
  std::error_code failed;
  std::filesystem::create_symlink(std::filesystem::path(file), std::filesystem::path(link), failed);
  if (!failed) {
    EXPECT_THROW(fs.read_regular(link, 100), IoError);
  }
}

// The real lock, shared with every other run on this machine (natively, with
// every run that uses the same ProgramData folder).
TEST(RealLock, ASecondCallerWaitsItsTimeAndGetsNothing) {
  TempDir t;
  const test::ScopedEnv data("ProgramData", t.path());
  MachineLock& lock = real_machine().lock;
  // Another test program may hold it for a moment.
  const auto held = lock.acquire(60);
  ASSERT_TRUE(held);
  for (const double limit : {0.0, 0.5}) {
    // Another thread: a Windows mutex belongs to a thread and lets the
    // thread that holds it in again.
    const auto [got, waited] = std::async(std::launch::async, [&lock, limit] {
                                 const auto start = std::chrono::steady_clock::now();
                                 const bool got = lock.acquire(limit) != nullptr;
                                 return std::make_pair(got, seconds_since(start));
                               }).get();
    EXPECT_FALSE(got) << limit;
    EXPECT_GE(waited, limit * 0.9);
    EXPECT_LT(waited, limit + 5);
  }
}

TEST(RealLock, AWaiterGetsTheLockWhenItIsLetGo) {
  TempDir t;
  const test::ScopedEnv data("ProgramData", t.path());
  MachineLock& lock = real_machine().lock;
  auto held = lock.acquire(60);
  ASSERT_TRUE(held);
  auto waiter = std::async(std::launch::async, [&lock] {
    const auto start = std::chrono::steady_clock::now();
    // Let go on this thread, which took it.
    const bool got = lock.acquire(30) != nullptr;
    return std::make_pair(got, seconds_since(start));
  });
  real_machine().clock.sleep(0.5);
  held.reset();
  const auto [got, waited] = waiter.get();
  EXPECT_TRUE(got);
  EXPECT_GE(waited, 0.4);
  EXPECT_LT(waited, 10);
  // Not at once: under Wine a program run by another test may hold the
  // machine's lock for a moment.
  EXPECT_TRUE(lock.acquire(10)) << "free again once every holder is gone";
}

}  // namespace
}  // namespace zw
