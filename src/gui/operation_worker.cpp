/*
 * Runs one operation at a time on a worker thread and turns the data it returns into words: a
 * result class, a headline, log lines and the busy line. start() runs the caller's function,
 * stores its WorkResult and posts the done message; finish() then joins the thread and hands the
 * result over. The texts are worked out from the stored result on each call, so the same result
 * can be worded again in another language.
 */
#include "gui/operation_worker.h"

#include <exception>
#include <utility>

#include "common/text.h"
#include "ops/entries.h"
#include "texts/check_lines.h"
#include "texts/confirm_lines.h"
#include "texts/fill.h"
#include "texts/run_lines.h"
#include "texts/texts.h"

namespace zw::gui {

namespace {

// What was done, and the run's name for when it failed.
Msg done_words(Operation op) {
  switch (op) {
    case Operation::Custom: return Msg::result_custom;
    case Operation::Public: return Msg::result_public;
    case Operation::Undo: return Msg::result_undo;
    case Operation::Restart: break;
  }
  return Msg::result_restart;
}

Msg run_name(Operation op) {
  switch (op) {
    case Operation::Custom: return Msg::run_custom;
    case Operation::Public: return Msg::run_public;
    case Operation::Undo: return Msg::run_undo;
    case Operation::Restart: break;
  }
  return Msg::run_restart;
}

}  // namespace

// The order decides: a failure outranks whatever follows it. A switch that was put back
// successfully is partial at best, even if its own run ended well, and so is one whose
// confirmation is anything but online. A failed check the user switched past does not count here,
// because stopped_by_check() needs run to be empty.
LastResult WorkResult::summary() const {
  if (declined) return LastResult::declined;
  if (!escaped.empty() || stopped_by_check() || run_failed()) return LastResult::failed;
  if (put_back) return put_back->failed() ? LastResult::failed : LastResult::partial;
  if (confirmation && confirmation->state != OnlineState::online) return LastResult::partial;
  if (run && run->outcome == RunOutcome::Partial) return LastResult::partial;
  return LastResult::done;
}

std::vector<std::string> failed_lines(const CheckReport& report, Language language) {
  std::vector<std::string> lines;
  for (const ServerCheck& s : report.servers)
    if (!s.passed()) lines.push_back(check_line(s, language));
  return lines;
}

std::string WorkResult::headline(Language language) const {
  if (declined) return tr(Msg::result_declined, language);
  if (stopped_by_check()) {
    const auto failed = failed_lines(*check, language);
    return tr_filled(Msg::result_check_failed, language, {{"reason", failed.empty() ? "" : failed.front()}});
  }
  // A run that came back names its own operation; the intended one only stands in when there is no
  // run. With neither, this was a check alone.
  const std::optional<Operation> op = run ? std::optional<Operation>(run->operation) : operation;
  if (!op) {
    if (!escaped.empty())
      return tr_filled(Msg::result_check_failed, language, {{"reason", shown(escaped_in(language))}});
    // A check that failed without a run has returned above, so every server passed and both
    // numbers are the same: three servers read as 3 of 3.
    const std::string n = std::to_string(check ? check->servers.size() : 0);
    return tr_filled(Msg::result_check_passed, language, {{"n", n}, {"total", n}});
  }
  if (!escaped.empty() || run_failed()) {
    const std::string action = tr_filled(run_name(*op), language, {{"subject", shown(subject)}});
    return tr_filled(Msg::result_failed, language, {{"action", action}}) +
           (escaped.empty() ? run_error(*run, language) : shown(escaped_in(language)));
  }
  // From here run is read without a test: a result that names an operation but has no run must
  // have been declined, stopped by its check or escaped.
  if (run->outcome == RunOutcome::NothingToDo) return tr(Msg::result_nothing, language);
  if (put_back && put_back->failed()) return put_back_failed_line(put_back->failure_reason(), language);
  // What the user wants to know first is whether the machine can be reached
  // through RustDesk now: online at the new server, or on the old ones again.
  const std::string server = confirmation ? shown(confirmation->server) : "";
  if (put_back) return tr_filled(Msg::result_put_back, language, {{"server", server}});
  std::string text;
  if (confirmation && confirmation->state == OnlineState::online) {
    text = tr_filled(Msg::result_online, language, {{"server", server}, {"id", grouped_id(confirmation->id)}});
  } else if (confirmation && confirmation->state == OnlineState::not_online) {
    text = tr_filled(Msg::result_not_online, language, {{"server", server}});
  } else {
    text = tr_filled(done_words(*op), language, {{"subject", shown(subject)}});
    if (run->rustdesk_stopped && *op != Operation::Restart) text += tr(Msg::result_restarted_too, language);
    if (confirmation)
      text += tr_filled(Msg::result_unconfirmed, language, {{"reason", confirmation_reason(*confirmation, language)}});
  }
  if (run->outcome == RunOutcome::Partial) text += tr(Msg::result_partial, language);
  return text;
}

std::string step_text(WorkStep step, Language language, const WaitingFacts& waiting) {
  switch (step) {
    // Adding 0.5 before the cast rounds to the nearest second, so a limit of 4.5 would be shown as
    // 5.
    case WorkStep::checking: {
      // The longest a check takes: its servers are checked at once.
      const int seconds = static_cast<int>(ENTRY_CHECK_SECONDS + 0.5);
      return tr_filled(Msg::step_checking, language, {{"seconds", std::to_string(seconds)}});
    }
    case WorkStep::switching: return tr(Msg::step_switching, language);
    case WorkStep::undoing: return tr(Msg::step_undoing, language);
    case WorkStep::confirming:
      return tr_filled(Msg::step_waiting, language,
                       {{"server", shown(waiting.server)}, {"seconds", std::to_string(waiting.seconds_left)}});
    case WorkStep::putting_back: return tr(Msg::step_putting_back, language);
    case WorkStep::restarting: break;
  }
  return tr(Msg::step_restarting, language);
}

std::vector<std::string> WorkResult::log_lines(Language language) const {
  std::vector<std::string> lines;
  if (check) lines = split_lines(check_text(*check, language));
  if (run) {
    const auto said = run_lines(*run, language);
    lines.insert(lines.end(), said.begin(), said.end());
    if (run->failed()) lines.push_back("Error: " + run_error(*run, language));
  }
  const auto add = [&lines](const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  if (confirmation) add(confirmation_lines(*confirmation, language));
  if (put_back) {
    if (put_back->run) add(run_lines(*put_back->run, language));
    if (put_back->failed()) {
      lines.push_back(put_back_failed_line(put_back->failure_reason(), language));
    } else {
      lines.push_back(put_back_line(put_back->run->id_server, language));
      if (put_back->confirmation) add(confirmation_lines(*put_back->confirmation, language));
    }
  }
  return lines;
}

// A std::thread destroyed while joinable ends the program. This plain join answers no sent
// messages, so an owner whose work may still ask calls finish() first, as SwitcherApp's destructor
// does.
OperationWorker::~OperationWorker() {
  if (thread_.joinable()) thread_.join();
}

// The previous thread must have been joined, normally by finish(): assigning to a joinable
// std::thread terminates the program.
void OperationWorker::start(HWND target, std::function<WorkResult()> work) {
  target_ = target;
  returned_ = false;
  thread_ = std::thread([this, target, work = std::move(work)] {
    WorkResult result;
    try {
      result = work();
    } catch (const std::exception& e) {
      // No exception may leave the thread's function, or the program ends. summary() and
      // headline() recognise the failure by escaped not being empty.
      result.escaped = e.what();
      result.escaped_in = wording_of(e);
    } catch (...) {
      result.escaped = "unknown failure";
      result.escaped_in = [text = result.escaped](Language) { return text; };
    }
    // The result is stored before the flag is set, and the message goes last, so whoever sees
    // either finds the result complete.
    result_ = std::move(result);
    returned_ = true;
    PostMessageW(target, done_, 0, 0);
  });
}

WorkResult OperationWorker::finish() {
  // The work may be blocked in SendMessageW to this thread, so a bare join could wait forever.
  // Setting returned_ does not wake the wait, hence the 50 ms limit, after which the flag is read
  // again. Posted messages stay in the queue for the normal loop.
  while (thread_.joinable() && !returned_) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles sent messages
  }
  if (thread_.joinable()) thread_.join();
  // Leaves an empty result behind, so a second call without a new start() returns a blank
  // WorkResult.
  return std::exchange(result_, WorkResult{});
}

}  // namespace zw::gui
