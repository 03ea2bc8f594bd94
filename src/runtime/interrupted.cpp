#include "runtime/interrupted.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "env/locations.h"
#include "runtime/service.h"
#include "texts/texts.h"

namespace zw {
namespace {

using json = nlohmann::ordered_json;

// A note is a few dozen bytes; anything much larger was not written here.
constexpr unsigned long long RECORD_LIMIT = 4096;

// The notes of this client that the take-over of the folder set aside.
void drop_set_aside_notes(Machine& m, std::vector<Note>& notes) {
  const std::string path = stopped_record_file(m.env);
  const std::string folder = parent_path(path);
  const std::string prefix = path.substr(folder.size() + 1) + std::string(SET_ASIDE_SUFFIX);
  try {
    for (const DirEntry& e : m.fs.list(folder)) {
      if (e.is_dir || e.name.rfind(prefix, 0) != 0) continue;
      const std::string aside = path_join(folder, e.name);
      m.fs.remove(aside);
      notes.push_back({Msg::planted_note_dropped, aside, "", {}});
    }
  } catch (const std::exception&) {
    // Left for the next run, which drops it then; it is never read.
  }
}

}  // namespace

std::optional<StoppedRecord> pending_stopped_record(Machine& m) {
  std::string text;
  try {
    const std::string path = stopped_record_file(m.env);
    if (!m.fs.exists(path)) return std::nullopt;
    // A take-over that has not set everything aside yet: the note may be
    // one that was planted and could not go.
    if (m.fs.exists(path_join(parent_path(path), TAKE_OVER_MARK))) return std::nullopt;
    text = m.fs.read_regular(path, RECORD_LIMIT);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The note is complete and flushed before the stop is asked for; a note
  // cut short means the run ended before it stopped anything.
  // A time that isn't one was not written by this program, and shown it
  // could make a line of its own.
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object() || !doc.contains("time") || !doc["time"].is_string()) return std::nullopt;
  std::string time = doc["time"].get<std::string>();
  if (!is_readable_time(time)) return std::nullopt;
  return StoppedRecord{std::move(time)};
}

void write_stopped_record(Machine& m) {
  const std::string path = stopped_record_file(m.env);
  m.fs.make_own_folder(parent_path(path));
  json doc = json::object();
  doc["time"] = readable_time(m.clock.local_time());
  doc["app"] = m.env.app_name();
  doc["user"] = m.env.user_name();
  // Whatever is there goes first (a link itself, never what it points at),
  // and the new file must be new: nothing planted there is written through.
  m.fs.remove(path);
  if (!m.fs.create_new(path, doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"))
    throw IoError(worded(Msg::exists_already));
}

void remove_stopped_record(Machine& m) { m.fs.remove(stopped_record_file(m.env)); }

Note interrupted_run_note(const StoppedRecord& record) { return {Msg::interrupted_run, record.time, "", {}}; }

std::optional<StoppedRecord> recover_interrupted_run(Machine& m, std::vector<Note>& notes, bool* still_down) {
  // Only a note in a folder that nobody else can change was left by a run
  // of this program; a folder that can't be made so holds none of ours. The
  // folder is made so before the note is read: one found in it when it was
  // taken over is set aside (FileSystem::make_own_folder) and dropped here.
  try {
    m.fs.make_own_folder(parent_path(stopped_record_file(m.env)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  drop_set_aside_notes(m, notes);
  auto record = pending_stopped_record(m);
  if (!record) return std::nullopt;
  std::vector<Note> started;
  RuntimeRecord steps;
  try {
    start_rustdesk_runtime(m, started, &steps);
  } catch (const std::exception& e) {
    notes.push_back({Msg::service_start_failed, "", "", wording_of(e)});
    if (still_down) *still_down = true;
    return std::nullopt;
  }
  if (!rustdesk_up(steps)) {
    notes.insert(notes.end(), started.begin(), started.end());
    if (still_down) *still_down = true;
    return std::nullopt;
  }
  try {
    remove_stopped_record(m);
  } catch (const IoError&) {
    // Found again next time: starting a running RustDesk changes nothing.
  }
  notes.push_back({Msg::started_again, record->time, "", {}});
  // What the program's start said where it did not go as planned.
  if (steps.program_start != ProgramStart::Started && !started.empty())
    notes.push_back(started.back());
  return record;
}

}  // namespace zw
