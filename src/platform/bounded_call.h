#pragma once
// A blocking call that can't be cancelled (name resolution), waited for only
// until a deadline.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zw {

// Runs `call` on a thread of its own and returns its result, or nothing when
// it has not returned within `timeout_seconds`. The thread then runs on by
// itself: everything it touches afterwards is in the shared state it keeps
// alive, never in the caller's frame. `call` must not throw.
template <typename Result, typename Call>
std::optional<Result> call_with_deadline(Call call, double timeout_seconds) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto state = std::make_shared<State>();
  std::thread([state, call = std::move(call)]() mutable {
    Result r = call();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->result = std::move(r);
    state->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mutex);
  const auto timeout = std::chrono::duration<double>(timeout_seconds > 0 ? timeout_seconds : 0);
  if (!state->done.wait_for(lock, timeout, [&] { return state->result.has_value(); }))
    return std::nullopt;
  return std::move(state->result);
}

}  // namespace zw
