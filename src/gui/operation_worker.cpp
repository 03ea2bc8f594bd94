#include "gui/operation_worker.h"

#include <exception>
#include <utility>

#include "common/text.h"

namespace zw::gui {

LastResult WorkResult::summary() const {
  if (!escaped.empty() || check_failed() || run_failed()) return LastResult::failed;
  if (run && run->outcome == RunOutcome::Partial) return LastResult::partial;
  return LastResult::done;
}

std::vector<std::string> WorkResult::log_lines() const {
  std::vector<std::string> lines;
  if (check) lines = split_lines(check->text());
  if (run) {
    const auto run_lines = run->lines();
    lines.insert(lines.end(), run_lines.begin(), run_lines.end());
    if (run->failed()) lines.push_back("Error: " + *run->error);
  }
  return lines;
}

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
