#include "platform/cancellable_call_win.h"

#include <windows.h>

#include <exception>
#include <memory>

#include "platform/deadline_win.h"
#include "platform/win_handles.h"

namespace zw {
namespace {

struct Work {
  std::function<void()> call;
  std::exception_ptr error;
};

DWORD WINAPI run_work(LPVOID raw) {
  // The thread's own share of the work: it may outlive the caller.
  const std::unique_ptr<std::shared_ptr<Work>> work(static_cast<std::shared_ptr<Work>*>(raw));
  try {
    (*work)->call();
  } catch (...) {
    (*work)->error = std::current_exception();
  }
  return 0;
}

}  // namespace

bool call_cancelled_after(double seconds, std::function<void()> call) {
  auto work = std::make_shared<Work>();
  work->call = std::move(call);
  auto* share = new std::shared_ptr<Work>(work);
  Handle thread(::CreateThread(nullptr, 0, run_work, share, 0, nullptr));
  if (!thread.valid()) {
    // No thread to spare: the call as it is, which only waits when someone
    // makes it.
    delete share;
    work->call();
    return true;
  }
  if (wait_until(thread.get(), deadline_after(seconds)) == WAIT_OBJECT_0) {
    if (work->error) std::rethrow_exception(work->error);
    return true;
  }
  // Cancelled again for a while: a call may start its next wait just after
  // one was cancelled.
  const ULONGLONG give_up = deadline_after(5);
  bool ended = false;
  do {
    ::CancelSynchronousIo(thread.get());
    ended = ::WaitForSingleObject(thread.get(), 50) == WAIT_OBJECT_0;
  } while (!ended && ::GetTickCount64() < give_up);
  // What was done just before the cancel came is done.
  return ended && !work->error;
}

}  // namespace zw
