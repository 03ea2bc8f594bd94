#pragma once
// Child programs started with their standard handles given and nothing else
// inherited, inside a job object so that ending the job ends whatever the
// program started as well.
#include <windows.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/win_handles.h"

namespace zw {

// The failure to start a program: its name and the system's reason.
Error not_started(const std::vector<std::string>& command, DWORD err);

// NUL, inheritable: a child's input, and its output where that is discarded.
Handle open_nul(DWORD access);

struct Started {
  Handle process;
  Handle thread;
};

struct JobChild {
  Handle job;  // none when Windows refused one; then only the program is ended
  Started child;
};

// Starts the program (an absolute path, or a bare name that Windows looks up)
// inside a new job, with these standard handles.
JobChild start_in_job(const std::vector<std::string>& command, HANDLE in, HANDLE out, HANDLE err);

// Ends the program and all in its job, and returns the failure to report.
Error ended_past_limit(JobChild& c, const std::vector<std::string>& command,
                       double timeout_seconds);

}  // namespace zw
