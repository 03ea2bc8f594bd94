#include "gui/operation_worker.h"

#include <exception>
#include <utility>

namespace zw::gui {

OperationWorker::~OperationWorker() {
  if (thread_.joinable()) thread_.join();
}

void OperationWorker::start(HWND target, std::function<WorkResult()> work) {
  thread_ = std::thread([this, target, work = std::move(work)] {
    WorkResult result;
    try {
      result = work();
    } catch (const std::exception& e) {
      result.escaped = e.what();
    } catch (...) {
      result.escaped = "unknown failure";
    }
    result_ = std::move(result);
    PostMessageW(target, done_, 0, 0);
  });
}

WorkResult OperationWorker::finish() {
  if (thread_.joinable()) thread_.join();
  return std::exchange(result_, WorkResult{});
}

}  // namespace zw::gui
