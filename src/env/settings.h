#pragma once
// The saved settings: language, the four server entries and the RustDesk
// client's application name.
#include <string>

#include "common/profile.h"
#include "env/locations.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

struct Settings {
  Language language = Language::German;
  Profile profile;
  std::string app = DEFAULT_APP_NAME;  // always valid (is_valid_app_name)

  bool operator==(const Settings&) const = default;
};

// Always complete and valid; a file that can't be read or parsed is ignored.
Settings load_settings(Machine& m);
// Writes the language, the four entries and the application name atomically, in the file's fixed
// member order; errors travel up.
void save_settings(Machine& m, const Settings& data);

bool is_admin(Machine& m);

}  // namespace zw
