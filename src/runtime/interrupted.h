#pragma once
// A run that is ended (killed, a power cut, a crash) between stopping
// RustDesk and starting it again would leave the machine without its way in,
// and nothing later would notice: the files already say what the next run
// wants. So a run notes in the program's own folder that it is about to stop
// RustDesk, removes the note once RustDesk is started again, and every later
// run that holds the lock and finds the note starts RustDesk first.
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "texts/note.h"

namespace zw {

struct StoppedRecord {
  std::string time;  // when RustDesk was being stopped, "2026-07-07 09:05:03"
};

// The note a run left behind, if any. A link, a folder or anything but a
// small regular file there is no note (and is never followed).
std::optional<StoppedRecord> pending_stopped_record(Machine& m);

// Before stopping RustDesk. Throws IoError when the note can't be written.
void write_stopped_record(Machine& m);
// After RustDesk was started again. Throws IoError.
void remove_stopped_record(Machine& m);

// "RustDesk was left stopped by an interrupted run (time)"
Note interrupted_run_note(const StoppedRecord& record);

// With the lock held, before anything else: when a run was ended with
// RustDesk stopped, starts RustDesk's service and program and says so in
// `notes`. The note stays while RustDesk is not up again (rustdesk_up), so
// the next run tries again. Returns the note when RustDesk was started again.
// `still_down`, where given, becomes true when such a note was found and
// RustDesk could not be got up.
std::optional<StoppedRecord> recover_interrupted_run(Machine& m, std::vector<Note>& notes,
                                                     bool* still_down = nullptr);

}  // namespace zw
