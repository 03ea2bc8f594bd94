#pragma once
// The two switch operations.
#include <string>
#include <string_view>

#include "common/profile.h"
#include "platform/machine.h"

namespace zw {

// Done: every file has the new settings. NothingToDo: every file had them
// already, and RustDesk was left running. Partial: some file could not be
// changed (its line says why, and a warning line ends the text).
enum class Outcome { Done, NothingToDo, Partial };
struct SwitchResult {
  std::string text;  // the notes, joined with LF
  Outcome outcome = Outcome::Done;
};

SwitchResult switch_to_custom(Machine& m, const Profile& profile, bool restart,
                              std::string_view language);
SwitchResult switch_to_public(Machine& m, bool restart, std::string_view language);

// Whether these entries are the servers RustDesk uses now: what RustDesk reads
// from the copy that counts (the service's, else the user's) is what a
// switch to them would write.
bool entries_active(Machine& m, const Profile& profile);

}  // namespace zw
