#pragma once
// Where a custom-built client keeps its built-in settings: custom.txt beside
// its program. RustDesk reads it beside the program that runs, so the
// service's program (from its registered command line) comes first, then the
// program this program starts after a switch.
#include <optional>
#include <string>
#include <vector>

#include "config/built_in.h"
#include "platform/machine.h"

namespace zw {

// The folders looked into, in order, each once.
std::vector<std::string> built_in_settings_folders(Machine& m);

// The first custom.txt there that holds settings; nothing when there is none.
// A file that is missing, too big, not a regular file or not a custom.txt
// counts as none: it is input from a folder, not a fault of this machine.
std::optional<BuiltInSettings> read_built_in_settings(Machine& m);

}  // namespace zw
