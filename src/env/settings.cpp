#include "env/settings.h"

#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/file_io.h"
#include "env/locations.h"
#include "texts/texts.h"

namespace zw {

namespace {

// Far more than the few entries the file holds.
constexpr unsigned long long SETTINGS_LIMIT = 64 * 1024;

// The saved values found in the file's bytes; anything unusable is skipped.
void merge_from_file(const std::string& bytes, Settings& settings) {
  const std::string_view text = strip_bom(bytes);
  if (!is_valid_utf8(text)) return;
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return;
  auto take = [&](const char* name, std::string& into) {
    auto it = doc.find(name);
    if (it != doc.end() && it->is_string()) into = it->get<std::string>();
  };
  std::string code;
  take("language", code);
  settings.language = language_from_code(code);
  if (auto it = doc.find("put_back_unless_online"); it != doc.end() && it->is_boolean())
    settings.put_back_unless_online = it->get<bool>();
  for (const auto& f : PROFILE_FIELDS) take(f.name, settings.profile.*f.member);
  take("app", settings.app);
}

}  // namespace

Settings load_settings(Machine& m) {
  Settings settings;
  const std::string path = settings_file(m.env);
  try {
    // The user's own file, read by elevated runs too: a pipe or a huge file
    // put there must not hang or swamp them.
    const ProfileHold hold = refuse_profile_links(m, parent_path(path));
    if (m.fs.exists(path)) merge_from_file(m.fs.read_regular(path, SETTINGS_LIMIT), settings);
  } catch (const IoError&) {
    // An unreadable settings file is as good as none: the entries are a
    // convenience, and the program must still start.
  }
  // A saved name that can't be a client's is no reason to point elsewhere:
  // RustDesk's own files are meant then.
  if (!is_valid_app_name(settings.app)) settings.app = DEFAULT_APP_NAME;
  return settings;
}

void save_settings(Machine& m, const Settings& data) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // Values can come from raw command-line bytes; the file must stay valid
  // UTF-8, or the next load would drop every entry in it.
  doc["language"] = language_code(data.language);
  doc["put_back_unless_online"] = data.put_back_unless_online;
  for (const auto& f : PROFILE_FIELDS) doc[f.name] = decode_utf8_lossy(data.profile.*f.member);
  doc["app"] = is_valid_app_name(data.app) ? data.app : std::string(DEFAULT_APP_NAME);
  const ProfileHold hold = make_profile_folder(m, settings_dir(m.env));
  write_file_atomically(m.fs, settings_file(m.env), doc.dump(2) + "\n");
}

bool is_admin(Machine& m) { return m.rights.is_admin(); }

}  // namespace zw
