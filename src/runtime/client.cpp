#include "runtime/client.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/fill.h"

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

// The program part of a service's command line and what follows it: quoted,
// or (unquoted, as older installers register it) up to "\NAME.exe".
bool service_runs_client(const std::string& command, const std::string& name) {
  const std::string lower = ascii_lower(command);
  const std::string tail = "\\" + ascii_lower(name) + ".exe";
  std::string program, rest;
  const std::string trimmed = trim(lower);
  if (!trimmed.empty() && trimmed[0] == '"') {
    const size_t close = trimmed.find('"', 1);
    if (close == std::string::npos) return false;
    program = trimmed.substr(1, close - 1);
    rest = trimmed.substr(close + 1);
  } else {
    const size_t at = trimmed.find(tail);
    if (at == std::string::npos) return false;
    program = trimmed.substr(0, at + tail.size());
    rest = trimmed.substr(at + tail.size());
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return false;
  }
  if (program.size() <= tail.size() || program.compare(program.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  // "--service" as a word of its own among the arguments.
  for (size_t at = rest.find("--service"); at != std::string::npos; at = rest.find("--service", at + 1)) {
    const size_t end = at + 9;
    const bool starts = at == 0 || rest[at - 1] == ' ' || rest[at - 1] == '\t';
    const bool ends = end == rest.size() || rest[end] == ' ' || rest[end] == '\t';
    if (starts && ends) return true;
  }
  return false;
}

// Where a client's program folder may lie: Program Files, and for a run
// without administrator rights the user's own program folder.
std::vector<std::string> client_folders(Machine& m) {
  std::vector<std::string> folders = {program_files_dir(m.env)};
  if (!is_admin(m))
    if (const auto local = m.env.get("LOCALAPPDATA"); local && !local->empty()) folders.push_back(*local);
  return folders;
}

}  // namespace

Wording ClientProof::looked_for() const {
  return [sought = worded(Msg::client_service_sought, {{"name", name}, {"exe", name + ".exe"}}),
          programs = programs](Language language) {
    std::string text = sought(language);
    for (const auto& p : programs) text += ", " + p;
    return text;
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
  std::vector<std::string>& programs = proof.programs;
  for (const std::string& folder : client_folders(m)) programs.push_back(path_join(path_join(folder, name), name + ".exe"));
  if (is_windows_own_name(name)) return proof;
  if (const auto command = m.services.command_line(name); command && service_runs_client(*command, name)) {
    proof.proven = true;
    return proof;
  }
  for (const auto& p : programs) {
    try {
      if (m.fs.exists(p)) proof.proven = true;
    } catch (const std::exception&) {
      // A folder that can't be looked into shows nothing.
    }
    if (proof.proven) break;
  }
  return proof;
}

}  // namespace zw
