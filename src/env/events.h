#pragma once
// The events in the system's log: one for each history line of a switch,
// undo or restart, and one for a put-back, so that the tools administrators
// run on their machines see what changed without a parser for the history.
// The numbers are fixed (docs/events.md); the message table of
// res/events.mc holds each one's text, and the strings it takes in come in
// one order for every run:
//   runs:      1 user, 2 ID server, 3 relay server, 4 API server, 5 key
//              ("set" / "not set", never the key), 6 files, 7 the time of
//              the set an undo restored, 8 the error
//   put-backs: 1 user, 2 the ID server RustDesk was not online at, 3
//              RustDesk's ID there, 4 seconds waited, 5 why it was put back,
//              6 files, 7 the error
#include <string>
#include <vector>

#include "common/file_result.h"
#include "common/online_facts.h"
#include "common/operation.h"
#include "env/trail.h"
#include "platform/machine.h"

namespace zw {

inline constexpr unsigned EVENT_PUT_BACK = 1040;
inline constexpr unsigned EVENT_PUT_BACK_FAILED = 1043;

// The number of a run's event: the action's ten (own servers 1000, public
// 1010, undo 1020, restart 1030) plus 0 done, 1 nothing to do, 2 partial,
// 3 error. A restart has no files: it is done or ends with an error.
unsigned event_id(Operation action, RunOutcome outcome);

// The event of the run the entry records. Never throws, and an event that
// can't be written fails nothing: the history line has the same facts.
void report_run_event(Machine& m, const TrailEntry& entry);

// The event of a put-back after `c`: done or not, the put-back's files and,
// failed, why.
void report_put_back_event(Machine& m, const Confirmation& c, bool done, const std::vector<FileResult>& files,
                           const std::string& error);

}  // namespace zw
