#include "env/trail.h"

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/path.h"
#include "env/locations.h"
#include "texts/texts.h"

namespace zw {

namespace {

using json = nlohmann::ordered_json;

json line_start(Machine& m) {
  const std::tm t = m.clock.local_time();
  char time[80];  // room for any int in each field
  std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  json doc = json::object();
  doc["time"] = time;
  doc["user"] = m.env.user_name();
  return doc;
}

std::string dumped(const json& doc) { return doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

// `make_line` is called once the file's path is known, so a failure names it.
std::optional<Note> append_line(Machine& m, const std::function<std::string()>& make_line);

}  // namespace

std::string trail_line(Machine& m, const TrailEntry& entry) {
  json doc = line_start(m);
  doc["action"] = operation_code(entry.action);
  doc["outcome"] = run_outcome_code(entry.outcome);
  if (!entry.undone.empty()) doc["undone"] = entry.undone;
  json files = json::array();
  for (const auto& [path, outcome] : entry.files)
    files.push_back(json{{"path", path}, {"outcome", outcome}});
  doc["files"] = std::move(files);
  if (entry.servers) {
    const Profile p = entry.servers->trimmed();
    // Never the key itself: the history is readable by every user.
    doc["servers"] = json{{"rendezvous", p.rendezvous}, {"relay", p.relay}, {"api", p.api},
                          {"key_set", !p.key.empty()}};
  }
  if (!entry.error.empty()) doc["error"] = entry.error;
  return dumped(doc);
}

std::string confirmation_trail_line(Machine& m, const Confirmation& c, std::optional<bool> put_back) {
  json doc = line_start(m);
  doc["action"] = "confirm";
  doc["state"] = online_state_code(c.state);
  doc["server"] = c.server;
  doc["id"] = c.id.empty() ? json(nullptr) : json(c.id);
  doc["id_before"] = c.id_before.empty() ? json(nullptr) : json(c.id_before);
  doc["seconds"] = c.seconds;
  const auto reason = confirmation_reason_code(c);
  doc["reason"] = reason ? json(std::string(*reason)) : json(nullptr);
  doc["put_back"] = !put_back ? json(nullptr) : json(*put_back ? "done" : "failed");
  return dumped(doc);
}

std::optional<Note> append_trail(Machine& m, const TrailEntry& entry) {
  return append_line(m, [&] { return trail_line(m, entry); });
}

std::optional<Note> append_confirmation_trail(Machine& m, const Confirmation& c, std::optional<bool> put_back) {
  return append_line(m, [&] { return confirmation_trail_line(m, c, put_back); });
}

namespace {

std::optional<Note> append_line(Machine& m, const std::function<std::string()>& make_line) {
  std::string path;
  try {
    path = trail_file(m.env);
    const std::string line = make_line();
    m.fs.make_own_folder(parent_path(path));
    if (const auto size = m.fs.size(path); size && *size + line.size() > TRAIL_LIMIT) {
      // A rotation that fails names the file in its way, not the log. What
      // is there goes first: a file, or a link itself (never what it points
      // at); a folder stays and blocks the rotation. The log then moves to a
      // name that must be free, so nothing is renamed over or into anything.
      const std::string log = path;
      path += ".1";
      m.fs.remove(path);
      if (!m.fs.move_new(log, path)) throw IoError(worded(Msg::exists_already));
      path = log;
    }
    m.fs.append(path, line);
    return std::nullopt;
  } catch (const std::exception& e) {
    return Note{Msg::trail_failed, path, "", wording_of(e)};
  }
}

}  // namespace

}  // namespace zw
