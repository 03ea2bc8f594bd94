#pragma once
// The window's operations on a worker thread, so the window stays responsive
// (a switch can take a minute) while the window thread keeps every control to
// itself. What comes back is data: the window renders it. Only the work takes
// the machine's lock and runs programs; meanwhile the window's thread makes
// only the calls platform/machine.h allows on two threads at once.
#include <windows.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/server_check_facts.h"
#include "ops/entries.h"
#include "ops/flow.h"
#include "ops/result.h"
#include "texts/language.h"

namespace zw::gui {

// How the window sums up an operation beside the log's caption; declined:
// the user said No to switching after a failed check.
enum class LastResult { none, done, partial, failed, declined };

// What one operation of the window did: a server check, a run that changed
// the machine (a switch after its check, an undo, a restart), or both.
struct WorkResult {
  // Which run it was meant to be, for its headline when it failed before it
  // had a result (the check alone: none).
  std::optional<Operation> operation;
  // What the headline names: the ID server of a switch to own servers, the
  // time of the switch an undo takes back.
  std::string subject;
  std::optional<CheckReport> check;
  std::optional<OperationResult> run;
  // After a switch to own servers: whether RustDesk came online there, and
  // the put-back when it did not.
  std::optional<Confirmation> confirmation;
  std::optional<PutBack> put_back;
  std::string escaped;  // a failure that escaped the operation itself
  Wording escaped_in;   // the same in the window's language
  bool declined = false;
  // The entries the run saved, for the window's own copy.
  std::optional<Settings> saved;

  // The result of `op`, before it has run.
  static WorkResult of(Operation op, std::string subject = "") {
    WorkResult w;
    w.operation = op;
    w.subject = std::move(subject);
    return w;
  }
  bool check_failed() const { return check && !check->passed(); }
  // A failed check that ended the operation (not one switched past).
  bool stopped_by_check() const { return check_failed() && !run; }
  bool run_failed() const { return run && run->failed(); }
  LastResult summary() const;
  // The last-result line: the action and how it ended ("Switched to own
  // servers (id.example.com); RustDesk restarted"); after a confirmation,
  // how that ended ("Online at id.example.com as 123 456 789").
  std::string headline(Language language) const;
  // The log's entry: the check's lines, then the run's, then its error;
  // then the confirmation's and the put-back's.
  std::vector<std::string> log_lines(Language language) const;
};

// The lines of the servers that failed their check.
std::vector<std::string> failed_lines(const CheckReport& report, Language language);

// What the window is doing while an operation runs, as the busy line says it.
enum class WorkStep { checking, switching, restarting, undoing, confirming, putting_back };
// `waiting`: for confirming, the server and the time left.
std::string step_text(WorkStep step, Language language, const WaitingFacts& waiting = {});

class OperationWorker {
 public:
  // `done` is the message posted to the window when the work has returned.
  ~OperationWorker();
  OperationWorker(const OperationWorker&) = delete;
  OperationWorker& operator=(const OperationWorker&) = delete;

  // `step` is the message that posts a WorkStep (as its wParam) from the
  // work, `ask` the one the work sends with its question, `wait` the one it
  // sends at each poll while RustDesk is not online yet.
  OperationWorker(UINT done, UINT step, UINT ask, UINT wait) : done_(done), step_(step), ask_(ask), wait_(wait) {}
  // Throws when no thread can be started.
  void start(HWND target, std::function<WorkResult()> work);
  // From the work: the window is told the step it has come to.
  void post_step(WorkStep step) const { PostMessageW(target_, step_, static_cast<WPARAM>(step), 0); }
  // From the work: asks the window's thread and waits for the answer (no
  // when the window is gone).
  bool ask(const void* question) const {
    return SendMessageW(target_, ask_, 0, reinterpret_cast<LPARAM>(question)) != 0;
  }
  // From the work, while it waits for RustDesk to come online: tells the
  // window the time left and takes its answer (wait on when the window is
  // gone: the run then ends as it would without anyone there).
  ConfirmChoice waiting(const WaitingFacts& facts) const {
    return static_cast<ConfirmChoice>(SendMessageW(target_, wait_, 0, reinterpret_cast<LPARAM>(&facts)));
  }
  bool running() const { return thread_.joinable(); }
  // After `done` arrived: waits for the thread and hands over its result.
  // Questions the work sends meanwhile are answered, so waiting for a run
  // that is asking never blocks both threads.
  WorkResult finish();

 private:
  UINT done_, step_, ask_, wait_;
  std::atomic<bool> returned_{false};
  HWND target_ = nullptr;
  std::thread thread_;
  WorkResult result_;  // written by the worker, read after join()
};

}  // namespace zw::gui
