#include "runtime/built_in_files.h"

#include <exception>

#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"

namespace zw {
namespace {

// RustDesk's builder writes a few hundred bytes; anything far beyond is not
// one of its files.
constexpr unsigned long long BUILT_IN_SETTINGS_LIMIT = 64 * 1024;

// The program part of a service's command line: quoted, or (as older
// installers register it) unquoted up to the first ".exe".
std::string program_of_command(const std::string& command) {
  const std::string t = trim(command);
  if (!t.empty() && t[0] == '"') {
    const size_t close = t.find('"', 1);
    return close == std::string::npos ? "" : t.substr(1, close - 1);
  }
  const size_t exe = ascii_lower(t).find(".exe");
  return exe == std::string::npos ? "" : t.substr(0, exe + 4);
}

void add_folder(std::vector<std::string>& folders, const std::string& folder) {
  if (!folder.empty()) add_path_once(folders, folder);
}

}  // namespace

std::vector<std::string> built_in_settings_folders(Machine& m) {
  std::vector<std::string> folders;
  if (const auto command = m.services.command_line(service_name(m.env)))
    add_folder(folders, parent_path(program_of_command(*command)));
  if (const auto exe = find_rustdesk_exe(m)) add_folder(folders, parent_path(*exe));
  add_folder(folders, path_join(program_files_dir(m.env), m.env.app_name()));
  return folders;
}

std::vector<FoundFile> built_in_settings_files(Machine& m) {
  std::vector<FoundFile> found;
  for (const auto& folder : built_in_settings_folders(m)) {
    const std::string path = path_join(folder, "custom.txt");
    try {
      // The program's folder may be the user's (in %LOCALAPPDATA%).
      const ProfileHold hold = refuse_profile_links(m, folder);
      if (m.fs.exists(path)) found.push_back({path, m.fs.read_regular(path, BUILT_IN_SETTINGS_LIMIT)});
    } catch (const std::exception&) {
      // Left out, as said above.
    }
  }
  return found;
}

}  // namespace zw
