/*
 * Checks how folder, file, service and program names follow from a set of environment variables
 * and an app name, and which installed program is found on disk. The tests change variables in a
 * TestMachine's env and ask again, so answers have to follow the env as it stands at the call.
 * Tests of paths only compare strings, whereas the search for the program writes files through the
 * machine and once reads the fake file system's call log. The order of the candidate list matters,
 * as several tests index into it.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/path.h"
#include "env/locations.h"
#include "fakes.h"

namespace zw {
namespace {

using test::TestMachine;

// Adds one part at a time with path_join, so the expected path gets its separators from there on
// either platform. An empty list gives base back unchanged.
std::string below(std::string base, std::initializer_list<const char*> parts) {
  for (const char* p : parts) base = path_join(base, p);
  return base;
}

TEST(Locations, PathsComeFromTheEnvironment) {
  TestMachine t;
  const Env& env = t.env;
  EXPECT_EQ(settings_dir(env), t.file("Local/Kelvora/Zielweiche"));
  EXPECT_EQ(settings_file(env), t.file("Local/Kelvora/Zielweiche/settings.json"));
  EXPECT_EQ(rustdesk_config_dir(env), t.file("Roaming/RustDesk/config"));
  EXPECT_EQ(rustdesk_config_file(env), t.file("Roaming/RustDesk/config/RustDesk2.toml"));
  EXPECT_EQ(rustdesk_service_config_file(env),
            t.file("Windows/ServiceProfiles/LocalService/AppData/Roaming/RustDesk/config/"
                   "RustDesk2.toml"));
  EXPECT_EQ(backup_dir(env), t.file("Roaming/RustDesk/config/server-switcher-backups"));
  // Compared as a whole, so the order counts too: user copy, service copy, system profile,
  // ProgramData. Tests below rely on these positions.
  EXPECT_EQ(candidate_config_files(env),
            (std::vector<std::string>{
                rustdesk_config_file(env), rustdesk_service_config_file(env),
                t.file("Windows/System32/config/systemprofile/AppData/Roaming/RustDesk/config/"
                       "RustDesk2.toml"),
                t.file("ProgramData/RustDesk/config/RustDesk2.toml")}));
}

TEST(Locations, UnsetOrEmptyVariables) {
  TestMachine t;
  // Empty has to act like unset: this step and the erase below both fall back from Local to
  // Roaming.
  t.env.vars["LOCALAPPDATA"] = "";
  EXPECT_EQ(settings_file(t.env), t.file("Roaming/Kelvora/Zielweiche/settings.json"));
  t.env.vars.erase("LOCALAPPDATA");
  EXPECT_EQ(settings_dir(t.env), t.file("Roaming/Kelvora/Zielweiche"));

  // LOCALAPPDATA is still erased here, so neither variable gives a folder and the error names
  // both.
  t.env.vars["APPDATA"] = "";
  try {
    settings_file(t.env);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "LOCALAPPDATA/APPDATA is not set.");
  }
  // The settings need just one of the two variables. RustDesk's folders have no such fallback:
  // with Local set and APPDATA empty they still fail, and their message names APPDATA alone.
  t.env.vars["LOCALAPPDATA"] = t.file("Local");
  EXPECT_NO_THROW(settings_file(t.env));
  // The braced list deduces a single function pointer type, so a function with another signature
  // can't simply be added here.
  for (auto op : {rustdesk_config_dir, rustdesk_config_file, backup_dir}) {
    try {
      op(t.env);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "APPDATA is not set.");
    }
  }
  // One missing folder fails the whole list, even though the other candidates don't depend on
  // APPDATA.
  EXPECT_THROW(candidate_config_files(t.env), Error);
}

TEST(Locations, DefaultsForUnsetSystemFolders) {
  TestMachine t;
  // One variable is erased and the other emptied, so both forms of "unset" have to lead to a
  // default.
  t.env.vars.erase("SystemRoot");
  t.env.vars["ProgramData"] = "";
#ifdef _WIN32
  const std::string windows = "C:\\Windows", program_data = "C:\\ProgramData";
#else
  // Without Windows the leading slash makes the default an absolute path, in which "C:" is an
  // ordinary folder name.
  const std::string windows = "/C:/Windows", program_data = "/C:/ProgramData";
#endif
  const auto c = candidate_config_files(t.env);
  // Stops the test before c[1] to c[3] could be read past the end.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1], below(windows, {"ServiceProfiles", "LocalService", "AppData", "Roaming",
                                  "RustDesk", "config", "RustDesk2.toml"}));
  EXPECT_EQ(c[2], below(windows, {"System32", "config", "systemprofile", "AppData", "Roaming",
                                  "RustDesk", "config", "RustDesk2.toml"}));
  EXPECT_EQ(c[3], below(program_data, {"RustDesk", "config", "RustDesk2.toml"}));
}

TEST(Locations, SystemProfileAsAppDataIsListedOnceInFirstPlace) {
  TestMachine t;
  // The service account's roaming folder, spelt in another letter case
  // where the file system ignores it.
#ifdef _WIN32
  t.env.vars["APPDATA"] = t.file("WINDOWS/system32/Config/SystemProfile/appdata/ROAMING");
#else
  t.env.vars["APPDATA"] = t.file("Windows/System32/config/systemprofile/AppData/Roaming");
#endif
  // Fixes the spelling of the Windows folder, so that on Windows the two paths to the system
  // profile differ in letter case alone.
  t.env.vars["SystemRoot"] = t.file("Windows");
  const auto c = candidate_config_files(t.env);
  // The usual first and third entries are the same file now. The first stays, so four candidates
  // become three and ProgramData moves from c[3] to c[2].
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], rustdesk_config_file(t.env));
  EXPECT_EQ(c[1], rustdesk_service_config_file(t.env));
  EXPECT_EQ(c[2], t.file("ProgramData/RustDesk/config/RustDesk2.toml"));
  EXPECT_FALSE(is_optional_candidate(t.env, c[0]));
  EXPECT_FALSE(is_optional_candidate(t.env, c[1]));
  EXPECT_TRUE(is_optional_candidate(t.env, c[2]));
  // The system profile's copy is the user copy here, so it isn't optional.
  EXPECT_FALSE(is_optional_candidate(
      t.env, t.file("Windows/System32/config/systemprofile/AppData/Roaming/RustDesk/config/"
                    "RustDesk2.toml")));
}

TEST(Locations, OptionalCandidatesInTheUsualSetting) {
  TestMachine t;
  const auto c = candidate_config_files(t.env);
  std::vector<bool> optional;
  for (const auto& p : c) optional.push_back(is_optional_candidate(t.env, p));
  // The user and service copies are required, the system profile and ProgramData copies optional.
  EXPECT_EQ(optional, (std::vector<bool>{false, false, true, true}));
}

// The files appear from the least to the most preferred, so each new one has to displace the
// answer before it.
TEST(Locations, FindRustDeskExeTakesTheFirstExisting) {
  TestMachine t;
  const std::string program_files = t.file("Program Files/RustDesk/rustdesk.exe");
  const std::string local_upper = t.file("Local/RustDesk/rustdesk.exe");
  const std::string local_lower = t.file("Local/rustdesk/rustdesk.exe");

  EXPECT_EQ(find_rustdesk_exe(t.machine), std::nullopt);
  t.write(local_lower, "");
  // On a file system that ignores case (Windows) both spellings are one file.
  EXPECT_EQ(find_rustdesk_exe(t.machine), t.exists(local_upper) ? local_upper : local_lower);
  t.write(local_upper, "");
  EXPECT_EQ(find_rustdesk_exe(t.machine), local_upper);
  t.write(program_files, "");
  EXPECT_EQ(find_rustdesk_exe(t.machine), program_files);

  // A failing existence test counts as "not there".
  t.fs.fail("exists", "Program Files");
  // All the files still exist; the failure makes the search go on to the next place instead of
  // ending it.
  EXPECT_EQ(find_rustdesk_exe(t.machine), local_upper);

  // Without LOCALAPPDATA only Program Files is looked at.
  t.env.vars["LOCALAPPDATA"] = "";
  // Clears the log so that it holds the calls of the next search alone.
  t.fs.calls.clear();
  // The program is there, but the failure set above still applies to Program Files, and the copies
  // under Local are out of reach.
  EXPECT_EQ(find_rustdesk_exe(t.machine), std::nullopt);
  EXPECT_EQ(t.fs.calls, (std::vector<std::string>{"exists " + program_files}));
}

TEST(Locations, AppNames) {
  struct Case { const char* name; bool valid; };
  // The name becomes part of paths, the service name and the program's file name, hence the
  // refusal of separators, spaces and shell characters. "." and ".." are refused as whole names,
  // while "..." passes.
  const Case cases[] = {
      {"RustDesk", true},   {"MyDesk", true},       {"ACME-Remote_2.1", true},
      {"a", true},          {"...", true},          {"", false},
      {".", false},         {"..", false},          {"My Desk", false},
      {"a/b", false},       {"a\\b", false},        {"C:", false},
      {"x;calc", false},    {"x&y", false},         {"\"x\"", false},
      {"Fern\xc3\xbc", false}, {"tab\t", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_app_name(c.name), c.valid) << c.name;
  // The explicit length keeps the NUL inside the name. Built from the bare literal, the view would
  // end at "ab", which is valid.
  EXPECT_FALSE(is_valid_app_name(std::string_view("ab\0c", 4)));
}

TEST(Locations, CustomBuiltClientHasItsOwnFoldersServiceAndProgram) {
  TestMachine t;
  t.env.set_app_name("ACME-Remote");
  const Env& env = t.env;
  // The app name appears twice, as the folder and as the start of the file name before "2.toml".
  // The backup folder's own name below stays fixed.
  EXPECT_EQ(rustdesk_config_file(env), t.file("Roaming/ACME-Remote/config/ACME-Remote2.toml"));
  EXPECT_EQ(rustdesk_service_config_file(env),
            t.file("Windows/ServiceProfiles/LocalService/AppData/Roaming/ACME-Remote/config/"
                   "ACME-Remote2.toml"));
  EXPECT_EQ(backup_dir(env), t.file("Roaming/ACME-Remote/config/server-switcher-backups"));
  EXPECT_EQ(candidate_config_files(env),
            (std::vector<std::string>{
                rustdesk_config_file(env), rustdesk_service_config_file(env),
                t.file("Windows/System32/config/systemprofile/AppData/Roaming/ACME-Remote/config/"
                       "ACME-Remote2.toml"),
                t.file("ProgramData/ACME-Remote/config/ACME-Remote2.toml")}));
  // Zielweiche's own settings don't move with the client.
  EXPECT_EQ(settings_file(env), t.file("Local/Kelvora/Zielweiche/settings.json"));
  EXPECT_EQ(service_name(env), "ACME-Remote");
  EXPECT_EQ(program_file_name(env), "ACME-Remote.exe");

  // RustDesk's own program isn't the custom client's.
  t.write(t.file("Program Files/RustDesk/rustdesk.exe"), "");
  EXPECT_EQ(find_rustdesk_exe(t.machine), std::nullopt);
  const std::string local = t.file("Local/ACME-Remote/ACME-Remote.exe");
  t.write(local, "");
  // Program Files is still preferred for a custom name: Local is the answer just until the other
  // file exists.
  EXPECT_EQ(find_rustdesk_exe(t.machine), local);
  const std::string program_files = t.file("Program Files/ACME-Remote/ACME-Remote.exe");
  t.write(program_files, "");
  EXPECT_EQ(find_rustdesk_exe(t.machine), program_files);
}

}  // namespace
}  // namespace zw
