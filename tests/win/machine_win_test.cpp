// The real Windows machine layer under Wine: files under Windows paths,
// process creation with captured streams and time limits. The child programs
// are the stubs built next to this test (tests/stubs).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "platform/wide_win.h"
#include "real_machine_helpers.h"

namespace zw {
namespace {

using test::TempDir;

std::string bin(const std::string& name) { return test::test_program(name); }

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

TEST(WinProcess, ExitCodesBeyondAByteArriveWhole) {
  // sc.exe reports its Win32 error numbers this way.
  for (const int code : {1060, 1062, 0x7FFFFFFF}) {
    const CommandResult r = real_machine().proc.run(test::Child::print("", "", code), 20);
    EXPECT_EQ(r.exit_code, code);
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

TEST(WinProcess, StartDetachedStartsTheProgram) {
  TempDir t;
  const std::string log = t / "rustdesk.log";
  {
    // The child inherits these; it ends on its own after a while.
    const test::ScopedEnv log_to("ZW_STUB_RUSTDESK_LOG", log);
    const test::ScopedEnv lifetime("ZW_STUB_LIFETIME_MS", "3000");
    real_machine().proc.start_detached(bin("stub_rustdesk.exe"));
    for (int i = 0; i < 400 && !real_machine().fs.exists(log); ++i)
      real_machine().clock.sleep(0.05);
  }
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

TEST(WinProcess, StartAsDesktopUserStartsThroughTheShellOrSaysWhyNot) {
  TempDir t;
  // A copy of its own, so that its note lands here: a program the shell
  // starts gets the shell's environment, not this one's.
  const std::string program = t / "rustdesk.exe";
  ASSERT_TRUE(::CopyFileW(widen(bin("stub_rustdesk.exe")).c_str(), widen(program).c_str(), TRUE));
  const auto start = std::chrono::steady_clock::now();
  bool started = false;
  try {
    real_machine().proc.start_as_desktop_user(program);
    started = true;
  } catch (const Error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("no desktop shell to start it with the signed-in user's rights (", 0), 0u) << m;
    // The reason and its cause, worded again for a German run.
    const std::string german = message_in(e, Language::German);
    EXPECT_EQ(german.rfind("keine Desktop-Shell, die es mit den Rechten des angemeldeten Benutzers starten", 0), 0u)
        << german;
    EXPECT_EQ(german.find("shell window"), std::string::npos) << german;
    std::printf("start_as_desktop_user: %s\n", m.c_str());
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30);
  if (!started) return;
  const std::string log = t / "stub-rustdesk.log";
  for (int i = 0; i < 200 && !real_machine().fs.exists(log); ++i) real_machine().clock.sleep(0.05);
  ASSERT_TRUE(real_machine().fs.exists(log)) << "the shell did not start it";
  const std::string note = real_machine().fs.read(log);
  const std::string pid = note.substr(note.find(' ') + 1, note.find('\n') - note.find(' ') - 1);
  real_machine().proc.run({real_machine().proc.system_program("taskkill.exe"), "/PID", pid, "/F"}, 20);
}

// The lock as the switch uses it. Anyone may hold the old global name
// (Global\Zielweiche-Switch); that keeps no switch out. The lock itself
// keeps out another holder, and a holder that ended without letting go
// (Windows then calls the mutex abandoned) leaves it free.
TEST(WinLock, OnlyItsOwnHolderKeepsASwitchOutAndAnEndedOneLeavesItFree) {
  TempDir t;
  const std::string marker = t / "locked";
  std::thread squatter([&] {
    try {
      real_machine().proc.run({kChild, "lock", "Global\\Zielweiche-Switch", marker}, 15);
    } catch (const Error&) {
      // Ended at its time limit, without letting go.
    }
  });
  for (int i = 0; i < 1200 && !real_machine().fs.exists(marker); ++i)
    real_machine().clock.sleep(0.05);
  EXPECT_TRUE(real_machine().fs.exists(marker));
  {
    // A few seconds, well within the squatter's time: a program another
    // test runs under Wine may hold the lock for a moment.
    const auto lock = real_machine().lock.acquire(5);
    EXPECT_TRUE(lock) << "the old name keeps the lock";
    EXPECT_FALSE(lock && lock->per_user());
  }
  squatter.join();

  std::atomic<int> step{0};
  std::thread holder([&] {
    auto lock = real_machine().lock.acquire(5);
    step = lock ? 1 : -1;
    while (step == 1) real_machine().clock.sleep(0.01);
    (void)lock.release();  // the thread ends without letting go
  });
  while (step == 0) real_machine().clock.sleep(0.01);
  ASSERT_EQ(step, 1);
  EXPECT_FALSE(real_machine().lock.acquire(0.3)) << "another holder has it";
  step = 2;
  holder.join();
  EXPECT_TRUE(real_machine().lock.acquire(5));
}

TEST(WinEnvironment, ReadsVariablesAsUtf8) {
  Env& env = real_machine().env;
  const std::string value = "C:\\Users\\J\xC3\xBCrgen " + std::string(600, 'x');
  {
    const test::ScopedEnv set("ZW_TEST_VALUE", value);
    EXPECT_EQ(env.get("ZW_TEST_VALUE"), value);
  }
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
