#pragma once
// The window's operations on a worker thread, so the window stays responsive
// (a switch can take a minute) while the window thread keeps every control to
// itself. What comes back is data: the window renders it.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/server_check.h"
#include "ops/result.h"

namespace zw::gui {

// How the window sums up an operation beside the log's caption.
enum class LastResult { none, done, partial, failed };

// What one operation of the window did: a server check, a run that changed
// the machine (a switch after its check, an undo, a restart), or both.
struct WorkResult {
  std::optional<CheckReport> check;
  std::optional<OperationResult> run;
  std::string escaped;  // a failure that escaped the operation itself

  bool check_failed() const { return check && !check->passed(); }
  bool run_failed() const { return run && run->failed(); }
  LastResult summary() const;
  // The log's entry: the check's lines, then the run's, then its error.
  std::vector<std::string> log_lines() const;
};

class OperationWorker {
 public:
  // `done` is the message posted to the window when the work has returned.
  explicit OperationWorker(UINT done) : done_(done) {}
  ~OperationWorker();
  OperationWorker(const OperationWorker&) = delete;
  OperationWorker& operator=(const OperationWorker&) = delete;

  // Throws when no thread can be started.
  void start(HWND target, std::function<WorkResult()> work);
  bool running() const { return thread_.joinable(); }
  // After `done` arrived: waits for the thread and hands over its result.
  WorkResult finish();

 private:
  UINT done_;
  std::thread thread_;
  WorkResult result_;  // written by the worker, read after join()
};

}  // namespace zw::gui
