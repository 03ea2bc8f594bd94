#include "runtime/client.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/fill.h"
#include "texts/texts.h"

namespace zw {
namespace {

// The usual processes and services of a Windows installation, and the
// system programs this program runs itself.
constexpr std::string_view WINDOWS_NAMES[] = {
    "audiodg", "cmd", "conhost", "csrss", "ctfmon", "dllhost", "dwm", "explorer", "fontdrvhost",
    "logonui", "lsaiso", "lsass", "mmc", "msiexec", "msmpeng", "powershell", "pwsh", "registry",
    "rundll32", "runtimebroker", "sc", "searchhost", "searchindexer", "services",
    "shellexperiencehost", "sihost", "smss", "spoolsv", "startmenuexperiencehost", "svchost",
    "system", "taskhostw", "taskkill", "taskmgr", "trustedinstaller", "userinit", "wininit",
    "winlogon", "wmiprvse", "wuauclt",
};

// The program a service's command line runs, when that is "...\NAME.exe"
// with --service among its arguments: quoted, or (unquoted, as older
// installers register it) up to "\NAME.exe".
std::optional<std::string> service_client_program(const std::string& command, const std::string& name) {
  const std::string tail = PATH_SEP + ascii_lower(name) + ".exe";
  std::string program, rest;
  const std::string trimmed = trim(command);
  if (!trimmed.empty() && trimmed[0] == '"') {
    const size_t close = trimmed.find('"', 1);
    if (close == std::string::npos) return std::nullopt;
    program = trimmed.substr(1, close - 1);
    rest = trimmed.substr(close + 1);
  } else {
    const size_t at = ascii_lower(trimmed).find(tail);
    if (at == std::string::npos) return std::nullopt;
    program = trimmed.substr(0, at + tail.size());
    rest = trimmed.substr(at + tail.size());
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return std::nullopt;
  }
  const std::string lower = ascii_lower(program);
  if (lower.size() <= tail.size() || lower.compare(lower.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  // "--service" as a word of its own among the arguments.
  for (size_t at = rest.find("--service"); at != std::string::npos; at = rest.find("--service", at + 1)) {
    const size_t end = at + 9;
    const bool starts = at == 0 || rest[at - 1] == ' ' || rest[at - 1] == '\t';
    const bool ends = end == rest.size() || rest[end] == ' ' || rest[end] == '\t';
    if (starts && ends) return program;
  }
  return std::nullopt;
}

// Where a client's program folder may lie: Program Files, and for a run
// without administrator rights the user's own program folder.
std::vector<std::string> client_folders(Machine& m) {
  std::vector<std::string> folders = {program_files_dir(m.env)};
  if (!is_admin(m))
    if (const auto local = m.env.get("LOCALAPPDATA"); local && !local->empty()) folders.push_back(*local);
  return folders;
}

// Whether the program is RustDesk's own, built under another name: its core
// library beside it (RustDesk's Windows program loads it from its own
// folder), or its version resource naming RustDesk. Both are the program's
// maker's, not anybody's who happens to name a folder after it.
bool is_rustdesk_program(Machine& m, const std::string& program) {
  try {
    if (!m.fs.exists(program)) return false;
    if (m.fs.exists(path_join(parent_path(program), "librustdesk.dll"))) return true;
    const auto names = m.fs.program_names(program);
    return names && (ascii_lower(trim(names->internal_name)) == "rustdesk" ||
                     ascii_lower(trim(names->original_filename)) == "rustdesk.exe");
  } catch (const std::exception&) {
    return false;  // a folder that can't be looked into shows nothing
  }
}

}  // namespace

Wording ClientProof::looked_for() const {
  return [sought = worded(Msg::client_service_sought, {{"name", name}, {"exe", name + ".exe"}}),
          programs = programs, admins = admins_folder](Language language) {
    std::string text = sought(language);
    for (const auto& p : programs) text += ", " + p;
    return text + " " + tr(admins ? Msg::client_program_sought : Msg::client_program_marks, language);
  };
}

std::vector<std::string> installed_clients(Machine& m) {
  std::vector<std::string> found = {DEFAULT_APP_NAME};
  for (const std::string& folder : client_folders(m)) {
    std::vector<DirEntry> entries;
    try {
      entries = m.fs.list(folder);
    } catch (const std::exception&) {
      continue;  // a folder that can't be looked into shows nothing
    }
    for (const DirEntry& e : entries) {
      if (!e.is_dir || !is_valid_app_name(e.name)) continue;
      const bool known = std::any_of(found.begin(), found.end(),
                                     [&](const std::string& f) { return ascii_lower(f) == ascii_lower(e.name); });
      if (!known && prove_client(m, e.name).proven) found.push_back(e.name);
    }
  }
  std::sort(found.begin() + 1, found.end(),
            [](const std::string& a, const std::string& b) { return ascii_lower(a) < ascii_lower(b); });
  return found;
}

bool is_windows_own_name(std::string_view name) {
  std::string lower = ascii_lower(name);
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) lower.resize(lower.size() - 4);
  for (const std::string_view own : WINDOWS_NAMES)
    if (lower == own) return true;
  return false;
}

ClientProof prove_client(Machine& m, const std::string& name) {
  ClientProof proof;
  if (ascii_lower(name) == ascii_lower(DEFAULT_APP_NAME)) {
    proof.proven = true;
    return proof;
  }
  proof.name = name;
  proof.admins_folder = is_admin(m);
  std::vector<std::string>& programs = proof.programs;
  for (const std::string& folder : client_folders(m)) programs.push_back(path_join(path_join(folder, name), name + ".exe"));
  if (is_windows_own_name(name) || ascii_lower(name) == ascii_lower(SETTINGS_APP)) return proof;
  // Elevated, the name is acted on with rights its user lacks, so the
  // program must lie where that user can't have planted it. A run with the
  // user's own rights can't be turned against them by their own files: the
  // program's marks are enough there.
  const bool elevated = proof.admins_folder;
  const auto vouched = [&](const std::string& program) {
    return (!elevated || m.fs.only_admins_can_write(parent_path(program))) && is_rustdesk_program(m, program);
  };
  // A service of that name decides which program is meant: the one it runs.
  if (const auto command = m.services.command_line(name)) {
    const auto program = service_client_program(*command, name);
    proof.proven = program && vouched(*program);
    return proof;
  }
  for (size_t i = 0; i < programs.size() && !proof.proven; ++i) proof.proven = vouched(programs[i]);
  return proof;
}

}  // namespace zw
