// What a standard user can put into their own profile, where the elevated
// program reads and writes: pipes, huge files, links and second names. None
// of them may hang a run, keep RustDesk down for long, or carry a file's
// bytes to where that user could not read them before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_run.h"
#include "common/path.h"
#include "config/backup_manifest.h"
#include "config/backup_sets.h"
#include "fakes.h"
#include "env/locations.h"

namespace zw {
namespace {

const std::string SECRET = "[options]\ncustom-rendezvous-server = 'only-admins-may-read.example'\n";
const std::string OWN = "[options]\ncustom-rendezvous-server = 'rd.example.com'\n";

// Every byte of the files below `dir`, to find the secret in.
std::string everything_below(const std::string& dir) {
  std::string all;
  std::error_code ec;
  if (std::filesystem::is_symlink(dir)) return all;  // what it points at is looked at by itself
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST(UserFiles, WhatAUserPlantsInTheProfileIsRefusedWithoutWaitingOrCopying) {
  struct Case {
    const char* what;
    // Plants it; returns the line expected among the output.
    std::function<std::string(CliRun&)> plant;
  } cases[] = {
      {"a pipe as the user copy",
       [](CliRun& run) {
         const std::string user = rustdesk_config_file(run.t.env);
         std::filesystem::create_directories(parent_path(user));
         EXPECT_EQ(::mkfifo(user.c_str(), 0600), 0);
         return "Configuration could not be changed: " + user + " (not a regular file)";
       }},
      {"a pipe as settings.json",
       [](CliRun& run) {
         std::filesystem::create_directories(settings_dir(run.t.env));
         EXPECT_EQ(::mkfifo(settings_file(run.t.env).c_str(), 0600), 0);
         run.t.write(rustdesk_config_file(run.t.env), OWN);
         return "Configuration changed: " + rustdesk_config_file(run.t.env) + " (backup: ";
       }},
      {"a 256 MB user copy",
       [](CliRun& run) {
         const std::string user = rustdesk_config_file(run.t.env);
         run.t.write(user, OWN);
         std::filesystem::resize_file(user, 256ull << 20);  // sparse: nothing is written
         return "Configuration could not be changed: " + user + " (larger than 1048576 bytes)";
       }},
      {"the user copy as a link",
       [](CliRun& run) {
         const std::string user = rustdesk_config_file(run.t.env);
         std::filesystem::create_directories(parent_path(user));
         std::filesystem::create_symlink(run.t.file("secret/RustDesk2.toml"), user);
         return "Configuration could not be changed: " + user + " (a link, not a file)";
       }},
      {"the user copy as a second name",
       [](CliRun& run) {
         const std::string user = rustdesk_config_file(run.t.env);
         std::filesystem::create_directories(parent_path(user));
         std::filesystem::create_hard_link(run.t.file("secret/RustDesk2.toml"), user);
         return "Configuration could not be changed: " + user + " (not a file of its own (a hard link))";
       }},
      {"the config folder as a link",
       [](CliRun& run) {
         const std::string folder = rustdesk_config_dir(run.t.env);
         std::filesystem::create_directories(parent_path(folder));
         std::filesystem::create_symlink(run.t.file("secret"), folder);
         return "Configuration could not be changed: " + rustdesk_config_file(run.t.env) +
                " (the folder " + folder + " is a link (reparse point))";
       }},
      {"the backup folder as a link",
       [](CliRun& run) {
         const std::string folder = backup_dir(run.t.env);
         run.t.write(rustdesk_config_file(run.t.env), OWN);
         std::filesystem::create_symlink(run.t.file("secret"), folder);
         return "Configuration could not be changed: " + rustdesk_config_file(run.t.env) +
                " (the folder " + folder + " is a link (reparse point))";
       }},
      {"the folder of the copy in ProgramData as a link",
       [](CliRun& run) {
         const std::string copy =
             path_join(path_join(path_join(run.t.env.vars["ProgramData"], "RustDesk"), "config"), "RustDesk2.toml");
         run.t.write(rustdesk_config_file(run.t.env), OWN);
         std::filesystem::create_directories(parent_path(parent_path(copy)));
         std::filesystem::create_symlink(run.t.file("secret"), parent_path(copy));
         return "Configuration could not be changed: " + copy + " (the folder " + parent_path(copy) +
                " is a link (reparse point))";
       }},
      {"the profile's roaming folder itself as a link",
       [](CliRun& run) {
         const std::string roaming = run.t.env.vars["APPDATA"];
         run.t.env.vars["USERPROFILE"] = parent_path(roaming);
         std::filesystem::create_directories(run.t.file("secret/RustDesk/config"));
         std::filesystem::rename(run.t.file("secret/RustDesk2.toml"), run.t.file("secret/RustDesk/config/RustDesk2.toml"));
         std::filesystem::remove_all(roaming);
         std::filesystem::create_symlink(run.t.file("secret"), roaming);
         return "Configuration could not be changed: " + rustdesk_config_file(run.t.env) +
                " (the folder " + roaming + " is a link (reparse point))";
       }},
  };
  for (const auto& c : cases) {
    CliRun run;
    run.t.write(run.t.file("secret/RustDesk2.toml"), SECRET);
    const std::string expected = c.plant(run);
    run.t.service_in("RUNNING");
    const auto began = std::chrono::steady_clock::now();
    run({"--public", "--language", "en"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_LT(seconds, 1.0) << c.what;
    EXPECT_NE(run.output.out_text.find(expected), std::string::npos) << c.what << "\n" << run.output.out_text;
    // Nothing of the secret reached the user's backups, and nothing new
    // appeared where a link pointed.
    EXPECT_EQ(everything_below(backup_dir(run.t.env)).find("only-admins"), std::string::npos) << c.what;
    EXPECT_EQ(everything_below(run.t.file("secret")), SECRET) << c.what;
  }
}

// While RustDesk is stopped, nothing in the user's folders is removed and
// no manifest read: a removal there is what a user's lock on the file can
// keep waiting, and the user decides how many manifests there are. The
// temporary files a killed run left go before the stop, the sets are listed
// before it, and old sets go after the start.
TEST(UserFiles, NothingInTheUsersFoldersIsRemovedNorAManifestReadWhileRustDeskIsStopped) {
  CliRun run;
  TestMachine& t = run.t;
  t.service_in("RUNNING");
  t.write(rustdesk_config_file(t.env), OWN);
  // More sets than are kept, so the next switch prunes one.
  for (size_t i = 0; i <= SETS_KEPT; ++i) {
    t.clock.local.tm_sec = static_cast<int>(i);
    if (i % 2)
      run({"--custom", "--rendezvous", "rd" + std::to_string(i) + ".example.com", "--no-check", "--no-restart"});
    else
      run({"--public", "--no-restart"});
  }
  ASSERT_GE(read_backup_sets(t.machine).size(), SETS_KEPT) << run.output.out_text << run.output.err_text;
  const auto stale = [&](const std::string& folder) {
    const std::string path = path_join(folder, ".RustDesk2.toml.zw-123.tmp");
    t.write(path, "left by a killed run");
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    return path;
  };
  const std::string in_config = stale(rustdesk_config_dir(t.env));
  const std::string in_backups = stale(backup_dir(t.env));

  // The service's state at each of its calls, in line with the file calls.
  t.services.on_call = [&] {
    t.fs.calls.push_back(t.services.states["RustDesk"].is("STOPPED") ? "-- stopped" : "-- running");
  };
  t.fs.calls.clear();
  t.clock.local.tm_min += 1;
  run({"--custom", "--rendezvous", "other.example.com", "--no-check", "--language", "en"});
  EXPECT_EQ(t.services.calls, test::FakeServices::stopped_and_started()) << run.output.out_text;
  bool stopped = false;
  size_t pruned = 0;
  for (const std::string& call : t.fs.calls) {
    if (call.rfind("-- ", 0) == 0) stopped = call == "-- stopped";
    const bool in_profile = call.find(t.env.vars["APPDATA"]) != std::string::npos ||
                            call.find(t.env.vars["LOCALAPPDATA"]) != std::string::npos;
    if (call.rfind("read " + backup_dir(t.env), 0) == 0) {
      EXPECT_FALSE(stopped) << call;
    }
    if (call.rfind("remove ", 0) != 0 || !in_profile) continue;
    pruned += call.find(".zw-123.tmp") == std::string::npos;
    EXPECT_FALSE(stopped) << call;
  }
  EXPECT_GT(pruned, 0u) << "an old set's files";
  EXPECT_FALSE(std::filesystem::exists(in_config));
  EXPECT_FALSE(std::filesystem::exists(in_backups));
}

// An edited manifest can name each file only once, and no more files than a
// set can have: thousands of entries must not make undo and retention work
// through all of them while RustDesk is stopped.
TEST(UserFiles, AManifestWithMoreEntriesThanFilesOrOneTwiceIsLeftOut) {
  const auto manifest = [](size_t entries, bool twice) {
    std::string files;
    for (size_t i = 0; i < entries; ++i)
      files += std::string(i ? "," : "") + R"({"path": "/f)" + std::to_string(twice ? 0 : i) +
               R"(", "backup": "f.bak", "written": ""})";
    return R"({"format": 1, "sequence": 2, "time": "t", "action": "public", "files": [)" + files + "]}";
  };
  EXPECT_TRUE(parse_manifest("m", manifest(2, false)));
  EXPECT_FALSE(parse_manifest("m", manifest(2, true)));
  EXPECT_FALSE(parse_manifest("m", manifest(2000, false)));

  CliRun run;
  run.t.write(rustdesk_config_file(run.t.env), OWN);
  run.t.service_in("RUNNING");
  ASSERT_EQ(run({"--public", "--language", "en"}), 0) << run.output.err_text;
  const std::string planted = path_join(backup_dir(run.t.env), "zielweiche-set.20260707-090504.json");
  std::string files;
  for (int i = 0; i < 2000; ++i)
    files += std::string(i ? "," : "") + R"({"path": ")" + rustdesk_config_file(run.t.env) +
             R"(", "backup": "x.bak", "written": ""})";
  run.t.write(planted, R"({"format": 1, "sequence": 99, "time": "t", "action": "custom", "files": [)" + files + "]}");
  EXPECT_EQ(read_backup_sets(run.t.machine).size(), 1u);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(run({"--undo", "--language", "en"}), 0) << run.output.err_text;
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 1.0);
  EXPECT_EQ(run.t.read(rustdesk_config_file(run.t.env)), OWN) << "the real set was restored";
}

}  // namespace
}  // namespace zw
