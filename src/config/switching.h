#pragma once
// The two switch operations.
#include <string>
#include <string_view>

#include <vector>

#include "common/profile.h"
#include "config/writing.h"
#include "platform/machine.h"
#include "runtime/service.h"

namespace zw {

// Done: every file has the new settings. NothingToDo: every file had them
// already, and RustDesk was left running. Partial: some file could not be
// changed (its line says why, and a warning line ends the text).
enum class Outcome { Done, NothingToDo, Partial };
struct SwitchResult {
  std::string text;  // the notes, joined with LF
  Outcome outcome = Outcome::Done;
  // Each file's outcome (what would happen, where nothing was written) and
  // what became of RustDesk's service and program.
  std::vector<FileResult> files;
  RuntimeRecord runtime;
};

SwitchResult switch_to_custom(Machine& m, const Profile& profile, bool restart,
                              std::string_view language);
SwitchResult switch_to_public(Machine& m, bool restart, std::string_view language);
// The same, filling `result` as the switch goes: when it throws, `result`
// holds the files and the steps done before the failure.
void switch_to_custom(Machine& m, const Profile& profile, bool restart, std::string_view language,
                      SwitchResult& result);
void switch_to_public(Machine& m, bool restart, std::string_view language, SwitchResult& result);

// Whether these entries are the servers RustDesk uses now: what RustDesk reads
// from the copy that counts (the service's, else the user's) is what a
// switch to them would write.
bool entries_active(Machine& m, const Profile& profile);

}  // namespace zw
