#pragma once
// The saved settings: language, the four server entries, the RustDesk
// client's application name, and the window's choice to put a switch back.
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
  // A window preference, kept beside the language: the window puts a switch
  // to own servers back when RustDesk does not come online there.
  bool put_back_unless_online = true;

  bool operator==(const Settings&) const = default;
};

// Always complete and valid; a file that can't be read or parsed is ignored.
Settings load_settings(Machine& m);
// Writes the language, the window's put-back choice, the four entries and the application name
// atomically, in the file's fixed member order; errors travel up.
void save_settings(Machine& m, const Settings& data);

bool is_admin(Machine& m);

}  // namespace zw
