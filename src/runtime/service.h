#pragma once
// Stopping and starting RustDesk's service and program.
#include <string>
#include <vector>

#include "platform/machine.h"
#include "texts/note.h"

namespace zw {

// What a stop or start did to RustDesk's service and program, for results
// that scripts read. NotAsked: the step wasn't run (no restart, nothing to do).
enum class ServiceStep { NotAsked, Missing, AlreadyThere, Done, Pending, Failed };
enum class ProgramEnd { NotAsked, Ended, NotEnded };
enum class ProgramStart { NotAsked, Started, NotStarted, NotFound };
struct RuntimeRecord {
  ServiceStep stop = ServiceStep::NotAsked;
  ServiceStep start = ServiceStep::NotAsked;
  ProgramEnd program_end = ProgramEnd::NotAsked;
  ProgramStart program_start = ProgramStart::NotAsked;
  std::string program;  // the program started (or not started), when one was found
};
// Stop and start RustDesk's service and program, adding a line to `notes` as
// each step is done, so a failure part-way keeps the lines of the steps
// before it. `touched` becomes true once the stop was asked of the service or
// taskkill. `record`, where given, gets what each step did.
void stop_rustdesk_runtime(Machine& m, std::vector<Note>& notes, bool* touched = nullptr,
                           RuntimeRecord* record = nullptr);
void start_rustdesk_runtime(Machine& m, std::vector<Note>& notes, RuntimeRecord* record = nullptr);

}  // namespace zw
