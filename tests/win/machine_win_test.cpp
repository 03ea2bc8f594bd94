// The real Windows machine layer under Wine: files under Windows paths,
// process creation with captured streams and time limits. The child programs
// are the stubs built next to this test (tests/stubs).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "fakes.h"
#include "platform/machine.h"

namespace zw {
namespace {

using test::TempDir;

// ZW_TEST_BIN_DIR is the Linux folder; Wine shows / as Z:.
std::string bin(const std::string& name) {
  std::string dir = std::string("Z:") + ZW_TEST_BIN_DIR;
  for (char& c : dir)
    if (c == '/') c = '\\';
  return path_join(dir, name);
}

const std::string kChild = bin("stub_child.exe");

// What stub_child's "args" prints for one argument: its UTF-16 code units.
std::string utf16_hex(const std::string& utf8) {
  std::string out = "[";
  size_t pos = 0;
  char hex[8];
  while (pos < utf8.size()) {
    char32_t cp = next_code_point(utf8, pos);
    auto unit = [&](unsigned u) {
      std::snprintf(hex, sizeof hex, "%04X ", u);
      out += hex;
    };
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out + "]\n";
}

std::filesystem::path u8(const std::string& s) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

bool on_disk(const std::string& utf8_path) {
  // std::filesystem converts on its own, so this checks that the name on
  // disk is the intended one and not, say, its UTF-8 bytes read as ANSI.
  return std::filesystem::exists(u8(utf8_path));
}

// Sets (or, with "", removes) a variable of this process; children inherit it.
void set_env(const std::string& name, const std::string& value) {
  ASSERT_EQ(_wputenv_s(u8(name).wstring().c_str(), u8(value).wstring().c_str()), 0);
}

TEST(WinFiles, NonAsciiPathsRoundTripExactBytes) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string dir = path_join(t / "Prüfung ✓ Ωmega", "RustDesk\xE6\x97\xA5");
  EXPECT_FALSE(fs.exists(dir));
  fs.create_dirs(dir);
  fs.create_dirs(dir);  // an existing folder is fine
  EXPECT_TRUE(fs.exists(dir));
  const std::string file = path_join(dir, "RustDesk2 \xC3\xA4.toml");
  EXPECT_FALSE(on_disk(file));
  const std::string bytes = std::string("a = '\xC3\xA4'\r\nb\n\0\xFF\r", 15);
  ASSERT_TRUE(fs.create_new(file, bytes));
  EXPECT_TRUE(on_disk(file));
  EXPECT_EQ(fs.read(file), bytes);
  EXPECT_FALSE(fs.create_new(file, "other")) << "create_new must refuse an existing file";
  EXPECT_EQ(fs.read(file), bytes);
  EXPECT_TRUE(fs.create_new(path_join(dir, "empty"), ""));
  EXPECT_EQ(fs.read(path_join(dir, "empty")), "");
  fs.remove(file);
  EXPECT_FALSE(fs.exists(file));
  EXPECT_NO_THROW(fs.remove(file));
}

TEST(WinFiles, MissingThingsAreFalseAndFailuresCarryTheSystemText) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  for (const std::string& p : {t / "nothing", path_join(t / "no-folder", "x.toml")})
    EXPECT_FALSE(fs.exists(p)) << p;

  try {
    fs.read(t / "nothing");
    FAIL() << "read of a missing file succeeded";
  } catch (const IoError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(" (error 2)"), std::string::npos) << m;
    EXPECT_GT(m.find(" (error 2)"), 0u) << "no description before the number: " << m;
    EXPECT_EQ(m.find_first_of("\r\n"), std::string::npos) << m;
  }

  // A file where a folder should be: neither created nor silently accepted.
  ASSERT_TRUE(fs.create_new(t / "plain", "x"));
  EXPECT_THROW(fs.create_dirs(path_join(t / "plain", "sub")), IoError);
  EXPECT_THROW(fs.create_dirs(t / "plain"), IoError);
  // A name Windows rejects is an error, not "missing".
  EXPECT_THROW(fs.exists(t / "bad<name>|?"), IoError);
}

TEST(WinFiles, ReplacePutsTheNewFileInPlace) {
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

TEST(WinFiles, ReaderNeverSeesAHalfReplacedFile) {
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

// Holds a file open without sharing for `ms` in a child process, starting
// once the call returns.
class Holder {
 public:
  Holder(const std::string& file, int ms, const std::string& marker) {
    thread_ = std::thread([=] {
      real_machine().proc.run({kChild, "hold", file, std::to_string(ms), marker}, 60);
    });
    for (int i = 0; i < 400 && !real_machine().fs.exists(marker); ++i)
      real_machine().clock.sleep(0.05);
  }
  ~Holder() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST(WinFiles, ReplaceWaitsBrieflyForAnotherProcessToLetGo) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string target = t / "RustDesk2.toml";
  ASSERT_TRUE(fs.create_new(target, "old"));
  {
    Holder hold(target, 300, t / "held");
    ASSERT_TRUE(fs.exists(t / "held"));
    ASSERT_TRUE(fs.create_new(t / "new.tmp", "new"));
    fs.replace(t / "new.tmp", target);
  }
  EXPECT_EQ(fs.read(target), "new");
}

TEST(WinFiles, ReplaceGivesUpOnAFileHeldForLongAndKeepsBoth) {
  FileSystem& fs = real_machine().fs;
  TempDir t;
  const std::string target = t / "RustDesk2.toml";
  ASSERT_TRUE(fs.create_new(target, "old"));
  ASSERT_TRUE(fs.create_new(t / "new.tmp", "new"));
  {
    Holder hold(target, 6000, t / "held");
    ASSERT_TRUE(fs.exists(t / "held"));
    try {
      fs.replace(t / "new.tmp", target);
      ADD_FAILURE() << "replace succeeded over a file held without sharing";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find("(error "), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(fs.read(target), "old");
  EXPECT_EQ(fs.read(t / "new.tmp"), "new");
}

TEST(WinProcess, CapturesBothStreamsAsTextAndTheExitCode) {
  ProcessRunner& proc = real_machine().proc;
  struct Case {
    std::string out, err;
    int code;
  } cases[] = {
      {"SERVICE_NAME: RustDesk", "", 0},
      {"", "[SC] OpenService FAILED 1060", 1060},
      {"Gr\xC3\xBC\xC3\x9F" "e \xC3\xA4\xC3\xB6", "Fehler \xC3\x9C", 3},  // OEM bytes, read back as UTF-8
      {"x", "y", 1062},
  };
  for (const auto& c : cases) {
    const CommandResult r = proc.run({kChild, "print", c.out, c.err, std::to_string(c.code)}, 20);
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_EQ(r.out, c.out + "\n") << "CR LF from the child becomes LF";
    EXPECT_EQ(r.err, c.err + "\n");
  }
}

TEST(WinProcess, ArgumentsArriveAsGiven) {
  const std::vector<std::string> args = {
      "h\xC3\xB4st", "a b", "", "say \"hi\"", "trailing\\", "C:\\Program Files\\RustDesk\\",
      "\\\\server\\share", "tab\there", "\"", "\xF0\x9F\x98\x80", "back\\\\\"slash"};
  std::vector<std::string> command = {kChild, "args"};
  command.insert(command.end(), args.begin(), args.end());
  const CommandResult r = real_machine().proc.run(command, 20);
  std::string expected;
  for (const auto& a : args) expected += utf16_hex(a);
  EXPECT_EQ(r.out, expected);
}

TEST(WinProcess, LargeOutputOnBothStreamsIsReadWithoutDeadlock) {
  const size_t size = 1 << 20;  // far beyond a pipe's buffer
  const CommandResult r = real_machine().proc.run({kChild, "flood", std::to_string(size)}, 60);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string(size, 'o'));
  EXPECT_EQ(r.err, std::string(size, 'e'));
}

TEST(WinProcess, TimeLimitEndsTheProgramAndWhatItStarted) {
  ProcessRunner& proc = real_machine().proc;
  TempDir t;
  // The grandchild keeps the output pipes open, so only ending the whole
  // tree ends the run.
  try {
    proc.run({kChild, "spawn", t / "pid"}, 2);
    FAIL() << "a program that sleeps for minutes finished within 2 seconds";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("did not finish within 2 seconds"), std::string::npos)
        << e.what();
  }
  const std::string pid = real_machine().fs.read(t / "pid");
  ASSERT_FALSE(pid.empty());
  const CommandResult alive = proc.run({kChild, "alive", pid}, 20);
  EXPECT_EQ(alive.exit_code, 1) << "the grandchild " << pid << " is still running";
}

TEST(WinProcess, AMissingProgramIsAnErrorWithTheSystemText) {
  ProcessRunner& proc = real_machine().proc;
  const std::string missing = bin("no-such-program.exe");
  for (int how = 0; how < 3; ++how) {
    try {
      if (how == 0) proc.run({missing, "x"}, 20);
      if (how == 1) proc.run_discarding_output({missing}, 20);
      if (how == 2) proc.start_detached(missing);
      ADD_FAILURE() << "started a missing program, way " << how;
    } catch (const Error& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind(missing + ": ", 0), 0u) << m;
      EXPECT_NE(m.find(" (error 2)"), std::string::npos) << m;
    }
  }
}

TEST(WinProcess, DiscardingOutputWaitsForTheEnd) {
  TempDir t;
  ASSERT_TRUE(real_machine().fs.create_new(t / "f", "x"));
  real_machine().proc.run_discarding_output({kChild, "hold", t / "f", "300", t / "marker"}, 20);
  EXPECT_TRUE(real_machine().fs.exists(t / "marker"));
}

TEST(WinProcess, StartDetachedStartsTheProgram) {
  TempDir t;
  const std::string log = t / "rustdesk.log";
  // The child inherits these; it ends on its own after a while.
  set_env("ZW_STUB_RUSTDESK_LOG", log);
  set_env("ZW_STUB_LIFETIME_MS", "3000");
  real_machine().proc.start_detached(bin("stub_rustdesk.exe"));
  for (int i = 0; i < 400 && !real_machine().fs.exists(log); ++i) real_machine().clock.sleep(0.05);
  set_env("ZW_STUB_RUSTDESK_LOG", "");
  set_env("ZW_STUB_LIFETIME_MS", "");
  ASSERT_TRUE(real_machine().fs.exists(log));
  EXPECT_EQ(real_machine().fs.read(log).rfind("started ", 0), 0u);
}

TEST(WinProcess, SystemProgramsComeFromTheSystemFolder) {
  ProcessRunner& proc = real_machine().proc;
  const std::string sc = proc.system_program("sc.exe");
  EXPECT_TRUE(same_path(sc.substr(sc.size() < 16 ? 0 : sc.size() - 16), "\\system32\\sc.exe"))
      << sc;
  EXPECT_TRUE(real_machine().fs.exists(sc)) << sc;
}

TEST(WinEnvironment, ReadsVariablesAsUtf8) {
  Env& env = real_machine().env;
  const std::string value = "C:\\Users\\J\xC3\xBCrgen " + std::string(600, 'x');
  set_env("ZW_TEST_VALUE", value);
  EXPECT_EQ(env.get("ZW_TEST_VALUE"), value);
  set_env("ZW_TEST_VALUE", "");
  EXPECT_EQ(env.get("ZW_TEST_VALUE"), std::nullopt);
  EXPECT_EQ(env.get("ZW_NEVER_SET_ANYWHERE"), std::nullopt);
}

TEST(WinClock, LocalTimeIsACompleteCalendarDate) {
  const std::tm now = real_machine().clock.local_time();
  std::tm copy = now;
  copy.tm_isdst = -1;
  ASSERT_NE(std::mktime(&copy), static_cast<std::time_t>(-1));
  EXPECT_EQ(copy.tm_yday, now.tm_yday);
  EXPECT_EQ(copy.tm_wday, now.tm_wday);
  EXPECT_GE(now.tm_year, 124);
}

}  // namespace
}  // namespace zw
