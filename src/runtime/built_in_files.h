#pragma once
// Where a custom-built client keeps its built-in settings: custom.txt beside
// its program. RustDesk reads it beside the program that runs, so the
// service's program (from its registered command line) comes first, then the
// program this program starts after a switch. What the files say is
// config/built_in.h's to read.
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zw {

// The folders looked into, in order, each once.
std::vector<std::string> built_in_settings_folders(Machine& m);

struct FoundFile {
  std::string path;
  std::string bytes;
};
// Every custom.txt in those folders, in their order. One that is too big, not
// a regular file or can't be read is left out: it is input from a folder, not
// a fault of this machine, and RustDesk wouldn't take it either.
std::vector<FoundFile> built_in_settings_files(Machine& m);

}  // namespace zw
