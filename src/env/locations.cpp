#include "env/locations.h"

#include <initializer_list>

#include "common/errors.h"
#include "common/path.h"
#include "platform/sha256.h"
#include "platform/file_io.h"
#include "texts/texts.h"

namespace zw {
namespace {

// An empty variable is as good as a missing one: a path built from "" would
// point into the current folder.
std::optional<std::string> var(const Env& env, const char* name) {
  auto v = env.get(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::string var_or(const Env& env, const char* name, const char* fallback) {
  auto v = var(env, name);
  return v ? *v : std::string(fallback);
}

std::string below(std::string base, std::initializer_list<const char*> parts) {
  for (const char* p : parts) base = path_join(base, p);
  return base;
}

#ifdef _WIN32
constexpr const char* DEFAULT_SYSTEM_ROOT = "C:\\Windows";
constexpr const char* DEFAULT_PROGRAM_DATA = "C:\\ProgramData";
constexpr const char* DEFAULT_PROGRAM_FILES = "C:\\Program Files";
#else
// The native build maps Windows' defaults to absolute POSIX folders of the
// same names: a relative path would point into the working folder.
constexpr const char* DEFAULT_SYSTEM_ROOT = "/C:/Windows";
constexpr const char* DEFAULT_PROGRAM_DATA = "/C:/ProgramData";
constexpr const char* DEFAULT_PROGRAM_FILES = "/C:/Program Files";
#endif

std::string system_root(const Env& env) { return var_or(env, "SystemRoot", DEFAULT_SYSTEM_ROOT); }

// <Name>\config\<Name>2.toml below a profile's roaming folder.
std::string config_below(std::string base, const Env& env) {
  // The temporary string behind the last c_str() lives until the whole return expression is done,
  // so below() can still read it. For the name RustDesk the result ends in
  // RustDesk\config\RustDesk2.toml.
  const std::string& app = env.app_name();
  return below(std::move(base), {app.c_str(), "config", (app + "2.toml").c_str()});
}

std::string system_profile_config(const Env& env) {
  return config_below(
      below(system_root(env), {"System32", "config", "systemprofile", "AppData", "Roaming"}), env);
}

std::string program_data_config(const Env& env) {
  return config_below(var_or(env, "ProgramData", DEFAULT_PROGRAM_DATA), env);
}

// Changes A to Z only, independent of the locale; bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

bool is_valid_app_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string service_name(const Env& env) { return env.app_name(); }

std::string program_file_name(const Env& env) {
  // RustDesk's own program is installed as rustdesk.exe.
  if (env.app_name() == DEFAULT_APP_NAME) return "rustdesk.exe";
  return env.app_name() + ".exe";
}

std::string settings_dir(const Env& env) {
  // LOCALAPPDATA wins; APPDATA is asked only when that is unset or empty, and the error comes only
  // when both are.
  auto base = var(env, "LOCALAPPDATA");
  if (!base) base = var(env, "APPDATA");
  if (!base) throw Error(worded(Msg::variable_not_set, {{"name", "LOCALAPPDATA/APPDATA"}}));
  return below(*base, {SETTINGS_VENDOR, SETTINGS_APP});
}

std::string settings_file(const Env& env) { return path_join(settings_dir(env), "settings.json"); }

std::string rustdesk_config_dir(const Env& env) {
  // No second variable is tried here, so the user configuration file, the backup folder and the
  // candidate list, which all build on this folder, throw as well when APPDATA is unset.
  auto base = var(env, "APPDATA");
  if (!base) throw Error(worded(Msg::variable_not_set, {{"name", "APPDATA"}}));
  return below(*base, {env.app_name().c_str(), "config"});
}

std::string rustdesk_config_file(const Env& env) {
  return path_join(rustdesk_config_dir(env), env.app_name() + "2.toml");
}

std::string rustdesk_service_config_file(const Env& env) {
  return config_below(
      below(system_root(env), {"ServiceProfiles", "LocalService", "AppData", "Roaming"}), env);
}

std::string backup_dir(const Env& env) {
  return path_join(rustdesk_config_dir(env), "server-switcher-backups");
}

std::string trail_file(const Env& env) {
  return below(var_or(env, "ProgramData", DEFAULT_PROGRAM_DATA), {SETTINGS_APP, "zielweiche.log"});
}

std::string stopped_record_file(const Env& env) {
  // Lower case gives names that differ only in case the same record: RustDesk and RUSTDESK both
  // lead to stopped-rustdesk.json.
  return path_join(parent_path(trail_file(env)), "stopped-" + lower_ascii(env.app_name()) + ".json");
}

std::string confirming_file(const Env& env) { return path_join(parent_path(trail_file(env)), "confirming.json"); }

std::string set_record_file(const Env& env) {
  // One record per backup folder: each user (and each client) has their own.
  std::string folder = backup_dir(env);
#ifdef _WIN32
  folder = lower_ascii(std::move(folder));  // the same folder however it is spelt
#endif
  return path_join(parent_path(trail_file(env)), "sets-" + sha256_hex(folder).substr(0, 16) + ".json");
}

std::vector<std::string> candidate_config_files(const Env& env) {
  std::vector<std::string> result;
  for (std::string p : {rustdesk_config_file(env), rustdesk_service_config_file(env),
                        system_profile_config(env), program_data_config(env)})
    add_path_once(result, std::move(p));
  return result;
}

bool is_optional_candidate(const Env& env, const std::string& path) {
  // A path that is also the user or service copy is not optional: the
  // de-duplication kept it in its first (mandatory) place.
  if (same_path(path, rustdesk_config_file(env)) ||
      same_path(path, rustdesk_service_config_file(env)))
    return false;
  // A path that is none of the four candidates also gives false.
  return same_path(path, system_profile_config(env)) || same_path(path, program_data_config(env));
}

ProfileHold refuse_profile_links(Machine& m, const std::string& path) {
  // AppData and AppData\Roaming are the user's to change as much as what is
  // in them; the profile folder itself and those above are not.
  const auto profile = var(m.env, "USERPROFILE");
  std::vector<std::string> bases;
  for (const char* name : {"APPDATA", "LOCALAPPDATA"}) {
    auto base = var(m.env, name);
    if (!base) continue;
    if (profile && !folders_below(*profile, *base).empty()) base = profile;
    add_path_once(bases, *base);
  }
  // A folder in %ProgramData% (RustDesk's copy there) may have been made
  // first by a standard user too.
  add_path_once(bases, var_or(m.env, "ProgramData", DEFAULT_PROGRAM_DATA));
  ProfileHold hold;
  for (const auto& base : bases)
    if (auto held = m.fs.hold_folders(base, path)) hold.folders.push_back(std::move(held));
  return hold;
}

ProfileHold make_profile_folder(Machine& m, const std::string& folder) {
  // Nothing is created through a link on the way, and whatever was created
  // in the new folders' place meanwhile is looked at too.
  const ProfileHold before = refuse_profile_links(m, folder);
  m.fs.create_dirs(folder);
  return refuse_profile_links(m, folder);
}

std::string program_files_dir(const Env& env) {
  return var_or(env, "ProgramFiles", DEFAULT_PROGRAM_FILES);
}

std::optional<std::string> find_rustdesk_exe(Machine& m) {
  const std::string& app = m.env.app_name();
  const std::string exe = program_file_name(m.env);
  std::vector<std::string> candidates = {
      below(var_or(m.env, "ProgramFiles", DEFAULT_PROGRAM_FILES), {app.c_str(), exe.c_str()})};
  // Without LOCALAPPDATA the per-user places are left out and only the one below Program Files is
  // tried.
  if (auto local = var(m.env, "LOCALAPPDATA")) {
    candidates.push_back(below(*local, {app.c_str(), exe.c_str()}));
    const std::string lower = lower_ascii(app);
    // For an application MyApp this adds myapp\myapp.exe after MyApp\MyApp.exe; a name already in
    // lower case would only repeat the entry before.
    if (lower != app) candidates.push_back(below(*local, {lower.c_str(), lower_ascii(exe).c_str()}));
  }
  for (const auto& c : candidates) {
    // The try sits inside the loop so that a failed test skips one candidate and the later ones
    // still get their turn.
    try {
      if (m.fs.exists(c)) return c;
    } catch (const Error&) {
      // A folder we may not look into holds no program we could start.
    }
  }
  return std::nullopt;
}

}  // namespace zw
