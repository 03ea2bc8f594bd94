#pragma once
// Stopping and starting RustDesk's service and program.
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "common/run_result.h"
#include "texts/note.h"

namespace zw {

// Stop and start RustDesk's service and program, adding a line to `notes` as
// each step is done, so a failure part-way keeps the lines of the steps
// before it. `touched` becomes true once the stop was asked of the service or
// taskkill; `before_stop` is called once, right before that (a service
// already stopped is not asked). `record`, where given, gets what each step
// did.
void stop_rustdesk_runtime(Machine& m, std::vector<Note>& notes, bool* touched = nullptr,
                           RuntimeRecord* record = nullptr, const std::function<void()>& before_stop = {});
void start_rustdesk_runtime(Machine& m, std::vector<Note>& notes, RuntimeRecord* record = nullptr);

// Whether RustDesk is up after start_rustdesk_runtime: its service running,
// or, with none installed, its program started wherever one was found. A
// running service starts RustDesk's own processes in the user's session, so
// there the window is a courtesy; without one, the program is the only way
// in. A start still pending after the wait counts as not up: nothing says it
// will ever get there, and a machine whose way in is down must not be told
// done.
bool rustdesk_up(const RuntimeRecord& record);

}  // namespace zw
