#pragma once
// The history: one JSON line per switch, undo and restart, so that later
// anybody can tell who changed RustDesk's servers on this machine and when.
// Kept under a size limit by moving it to one older file.
#include <string>
#include <string_view>
#include <optional>
#include <utility>
#include <vector>

#include "common/online_facts.h"
#include "common/operation.h"
#include "common/profile.h"
#include "platform/machine.h"
#include "texts/note.h"

namespace zw {

struct TrailEntry {
  Operation action = Operation::Custom;
  RunOutcome outcome = RunOutcome::Failed;
  std::vector<std::pair<std::string, std::string>> files;  // path, what became of it
  const Profile* servers = nullptr;  // the servers switched to; the key only as set or not
  std::string undone;   // for an undo: the time of the set it restored
  std::string error;    // for a failure: its message
};

inline constexpr unsigned long long TRAIL_LIMIT = 1024 * 1024;

// The entry as one line of JSON (with its LF), the time and the user added.
std::string trail_line(Machine& m, const TrailEntry& entry);

// Appends the entry to trail_file(), first moving a file that would grow past
// TRAIL_LIMIT to "zielweiche.log.1" (replacing the one there). Never throws:
// a history that can't be written must not fail what it records, so the
// failure comes back as a note for the caller's text (none when written).
std::optional<Note> append_trail(Machine& m, const TrailEntry& entry);

// The line after a switch's own: whether RustDesk came online at the new
// server, and whether the switch was put back (done or not; nothing when
// that wasn't tried). Appended like append_trail's.
std::string confirmation_trail_line(Machine& m, const Confirmation& c, std::optional<bool> put_back);
std::optional<Note> append_confirmation_trail(Machine& m, const Confirmation& c, std::optional<bool> put_back);

}  // namespace zw
