#pragma once
// Where everything lies on the machine, derived from environment variables.
// A variable counts as unset when it doesn't exist or is empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace zw {

inline constexpr const char* DEFAULT_APP_NAME = "RustDesk";

// Whether a name can be a RustDesk client's application name here: letters,
// digits, '-', '_' and '.', not empty and not "." or "..". RustDesk puts the
// name into folder names and unquoted into shell commands; anything else
// would lead outside the client's folders or into another command.
bool is_valid_app_name(std::string_view name);

// The names the client derives from env.app_name(): its service, and its
// program's file name (what taskkill ends and what is started).
std::string service_name(const Env& env);
std::string program_file_name(const Env& env);

// Throw Error ("LOCALAPPDATA/APPDATA is not set." / "APPDATA is not set.", worded).
std::string settings_dir(const Env& env);
std::string settings_file(const Env& env);
std::string rustdesk_config_dir(const Env& env);
std::string rustdesk_config_file(const Env& env);          // the user configuration
std::string rustdesk_service_config_file(const Env& env);  // the service configuration
std::string backup_dir(const Env& env);
// The history of switches, undos and restarts: %ProgramData%\Zielweiche\zielweiche.log.
std::string trail_file(const Env& env);
// The note a run leaves beside the history while it has RustDesk stopped:
// %ProgramData%\Zielweiche\stopped-<app>.json (the app name in lower case).
std::string stopped_record_file(const Env& env);
// The mark a run leaves there while it holds the lock and waits for RustDesk
// to come online: %ProgramData%\Zielweiche\confirming.json.
std::string confirming_file(const Env& env);
// The record of the sets runs with administrator rights made from this
// user's backup folder, where only administrators can write:
// %ProgramData%\Zielweiche\sets-<16 hex digits of the folder's SHA-256>.json.
// Throws Error as backup_dir() does.
std::string set_record_file(const Env& env);

// User configuration, service configuration, then the optional candidates,
// dropping any path equal (ignoring case) to an earlier one.
std::vector<std::string> candidate_config_files(const Env& env);
// Whether a candidate is one of the optional ones (not user or service copy).
bool is_optional_candidate(const Env& env, const std::string& path);

// Folders of the user's profile held as they were checked (see below).
struct ProfileHold {
  std::vector<std::unique_ptr<FolderHold>> folders;
};

// Refuses a path in the user's profile (below %USERPROFILE%, or below
// %APPDATA% and %LOCALAPPDATA% where they lie elsewhere) or below
// %ProgramData% that leads through a link (FileSystem::hold_folders): there
// a standard user decides where the elevated program's reads and writes
// would land. Throws IoError. Kept, the hold keeps the folders so for the
// file calls that follow.
[[nodiscard]] ProfileHold refuse_profile_links(Machine& m, const std::string& path);

// The same for a folder that is to be written into, created first with what
// is missing above it; the hold covers the folders created too.
[[nodiscard]] ProfileHold make_profile_folder(Machine& m, const std::string& folder);

// %ProgramFiles% (its usual place where unset).
std::string program_files_dir(const Env& env);

// The first existing RustDesk program, or nothing. Errors of the existence
// test count as "doesn't exist".
std::optional<std::string> find_rustdesk_exe(Machine& m);

}  // namespace zw
