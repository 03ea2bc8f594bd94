#pragma once
// The saved settings: language and the four server entries.
#include <string>

#include "common/profile.h"
#include "platform/machine.h"

namespace zw {

struct Settings {
  std::string language = "de";  // "de" or "en"
  Profile profile;

  bool operator==(const Settings&) const = default;
};

// Always complete and valid; a file that can't be read or parsed is ignored.
Settings load_settings(Machine& m);
// Writes the language and the four entries atomically, in the file's fixed
// member order; errors travel up.
void save_settings(Machine& m, const Settings& data);

bool is_admin(Machine& m);

}  // namespace zw
