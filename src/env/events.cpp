/*
 * Builds one LogEvent for a run or a put-back and hands it to m.events. Both report functions pass
 * write_event a lambda, so building the event and reporting it share one try block. A run's number
 * and level come from two separate switches over the same outcome, so a new outcome has to be
 * considered in both. The strings are positional: an empty one becomes "(none)" instead of being
 * left out, which keeps the later ones in place.
 */
#include "env/events.h"

#include <exception>
#include <functional>

#include "common/file_result.h"

namespace zw {
namespace {

// An empty value would leave its line in the message looking cut off.
std::string event_value(const std::string& value) { return value.empty() ? "(none)" : value; }

std::string event_files(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text;
  for (const auto& [path, outcome] : files) {
    // The line break goes only between entries, so an empty list leaves the text empty and ends as
    // "(none)".
    if (!text.empty()) text += '\n';
    text += path + " (" + outcome + ")";
  }
  return event_value(text);
}

EventLevel event_level(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Partial: return EventLevel::warning;
    case RunOutcome::Failed: return EventLevel::error;
    case RunOutcome::Done:
    case RunOutcome::NothingToDo: break;
  }
  return EventLevel::information;
}

// Whatever goes wrong on the way to the log, the run it records has happened.
void write_event(Machine& m, const std::function<LogEvent()>& make_event) {
  try {
    m.events.report(make_event());
  } catch (const std::exception&) {
  }
}

}  // namespace

unsigned event_id(Operation action, RunOutcome outcome) {
  unsigned base = 1000;
  switch (action) {
    case Operation::Public: base = 1010; break;
    case Operation::Undo: base = 1020; break;
    // Returns before the outcome is added: a restart gives 1033 for Failed and 1030 for any other
    // outcome.
    case Operation::Restart: return outcome == RunOutcome::Failed ? 1033 : 1030;
    case Operation::Custom: break;
  }
  switch (outcome) {
    case RunOutcome::NothingToDo: return base + 1;
    // A partial undo, for example, gives 1020 + 2 = 1022.
    case RunOutcome::Partial: return base + 2;
    case RunOutcome::Failed: return base + 3;
    case RunOutcome::Done: break;
  }
  return base;
}

void report_run_event(Machine& m, const TrailEntry& entry) {
  write_event(m, [&] {
    LogEvent event{event_id(entry.action, entry.outcome), event_level(entry.outcome), {}};
    Profile servers;
    if (entry.servers) servers = entry.servers->trimmed();
    // Three cases: no servers in the entry ends as "(none)", an empty key as "not set", any other
    // as "set".
    const std::string key = !entry.servers ? "" : servers.key.empty() ? "not set" : "set";
    event.strings = {event_value(m.env.user_name()), event_value(servers.rendezvous), event_value(servers.relay),
                     event_value(servers.api),       event_value(key),                event_files(entry.files),
                     event_value(entry.undone),      event_value(entry.error)};
    return event;
  });
}

void report_put_back_event(Machine& m, const Confirmation& c, bool done, const std::vector<FileResult>& files,
                           const std::string& error) {
  write_event(m, [&] {
    std::vector<std::pair<std::string, std::string>> outcomes;
    for (const FileResult& f : files) outcomes.emplace_back(f.path, outcome_word(f.outcome));
    // Even a put-back that succeeded is logged as a warning, since the switch before it did not
    // last.
    LogEvent event{done ? EVENT_PUT_BACK : EVENT_PUT_BACK_FAILED, done ? EventLevel::warning : EventLevel::error, {}};
    event.strings = {event_value(m.env.user_name()),
                     event_value(c.server),
                     event_value(c.id),
                     std::to_string(c.seconds),
                     c.asked_put_back ? "asked for before the time was up" : "not online when the time was up",
                     event_files(outcomes),
                     event_value(error.empty() && !done ? "not every file could be restored" : error)};
    return event;
  });
}

}  // namespace zw
