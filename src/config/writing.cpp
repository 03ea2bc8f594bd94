#include "config/writing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/file_io.h"
#include "platform/sha256.h"
#include "config/backup_manifest.h"
#include "config/diff.h"
#include "config/reading.h"
#include "env/locations.h"
#include "env/settings.h"
#include "texts/texts.h"

namespace zw {
namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool is_edge_char(char c) { return c == '\\' || c == ':' || c == PATH_SEP; }

// Enough for any number of runs in one second; past it something is wrong
// with the folder, and saying so beats looping.
constexpr int MAX_BACKUPS_PER_SECOND = 10000;
// File names may be 255 characters long; the stamp, a "-N" for a second
// backup within the same second and ".bak" need the rest.
constexpr size_t MAX_SAFE_NAME = 255 - 1 - 15 - 6 - 4;

}  // namespace

std::string backup_safe_name(std::string_view path) {
  size_t begin = 0, end = path.size();
  while (begin < end && is_edge_char(path[begin])) ++begin;
  while (end > begin && is_edge_char(path[end - 1])) --end;
  std::string out;
  bool in_run = false;
  // Bytes of a multi-byte UTF-8 character are never name characters, so a run
  // of them is a run of characters.
  for (size_t i = begin; i < end; ++i) {
    if (is_name_char(path[i])) {
      out += path[i];
      in_run = false;
    } else if (!in_run) {
      out += '_';
      in_run = true;
    }
  }
  return out;
}

std::string backup_stamp(const std::tm& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string backup_file_name(std::string_view path, const std::tm& local_time) {
  std::string safe = backup_safe_name(path);
  if (safe.size() > MAX_SAFE_NAME) {
    // A deep or redirected profile folder makes the name too long for the
    // file system. Its start (the drive and the first folders) and its end
    // (the file's own name) say the most; a hash of the whole path keeps two
    // long names from meeting in the middle.
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (const char c : path) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char hash[20];
    std::snprintf(hash, sizeof hash, "%08llx", static_cast<unsigned long long>(h & 0xFFFFFFFFULL));
    const size_t head = 60;
    const size_t tail = MAX_SAFE_NAME - head - 2 - 8;
    safe = safe.substr(0, head) + "~" + hash + "~" + safe.substr(safe.size() - tail);
  }
  return safe + "." + backup_stamp(local_time);
}

std::string make_backup_of(Machine& m, const std::string& cfg, const std::string& bytes,
                           const std::tm& when) {
  const std::string dir = backup_dir(m.env);
  // The copies' bytes must not land where a link in the user's profile
  // points: perhaps a folder the user could not otherwise read from.
  const ProfileHold hold = make_profile_folder(m, dir);
  const std::string base = path_join(dir, backup_file_name(cfg, when));
  // An existing backup may be the only copy of an older content: never write
  // over it. Taking a name only by a rename that can't replace also keeps two
  // runs from sharing one, and a killed run from leaving a cut-off backup.
  constexpr int BATCH = 100;
  for (int first = 1; first <= MAX_BACKUPS_PER_SECOND; first += BATCH) {
    std::vector<std::string> names;
    for (int n = first; n < first + BATCH; ++n)
      names.push_back(n == 1 ? base + ".bak" : base + "-" + std::to_string(n) + ".bak");
    if (auto name = write_new_file_atomically(m.fs, names, bytes)) return *name;
  }
  throw IoError(worded(Msg::no_backup_name, {{"name", base + ".bak"}}));
}

void discard_backup(FileSystem& fs, const std::string& backup) {
  if (backup.empty()) return;
  try {
    fs.remove(backup);
  } catch (const IoError&) {
    // Then it stays behind; the write's own failure is what gets said.
  }
}

std::string config_file_bytes(const std::string& text) {
  return crlf_line_ends(trim_right(text) + "\n");
}

void set_preview_diff(FileResult& result, const std::optional<std::string>& old_bytes,
                      const std::optional<std::string>& new_bytes) {
  auto text = [](const std::optional<std::string>& b) {
    return b ? lf_line_ends(decode_utf8_lossy(strip_bom(*b))) : std::string();
  };
  const std::string old_label = old_bytes ? result.path : "/dev/null";
  const std::string new_label = new_bytes ? result.path : "/dev/null";
  result.diff = unified_diff(text(old_bytes), text(new_bytes), old_label, new_label);
  result.line_ends_only = result.diff.empty() && old_bytes != new_bytes;
  // The line that says so is the reader's: see file_diff().
  if (result.line_ends_only) result.diff = "--- " + old_label + "\n+++ " + new_label + "\n";
}

namespace {

// The file's bytes now; nothing when it doesn't exist. Read again while
// RustDesk is stopped, it has the same bounds as in the plan.
std::optional<std::string> current_bytes(Machine& m, const std::string& cfg) {
  return read_config_bytes(m, cfg);
}

// One file's new text from its bytes (nothing: it doesn't exist), with the
// change's diff for a preview. A file that already has what is asked, or
// whose bytes would stay the same, is "unchanged". Throws IoError for a file
// the transform refuses.
PlannedFile plan_one(const std::string& cfg, std::optional<std::string> bytes, const Transform& transform,
                     WriteMode mode, const AlreadyThere& already) {
  PlannedFile p;
  if (bytes && already && already(*bytes)) {
    p.new_bytes = *bytes;
    p.result = {cfg, FileOutcome::Unchanged, "", {}, fingerprint(p.new_bytes), "", ""};
    p.old_bytes = std::move(bytes);
    return p;
  }
  p.new_bytes = config_file_bytes(transform(bytes ? lf_line_ends(decode_utf8_lossy(strip_bom(*bytes))) : std::string()));
  p.result = {cfg, bytes ? FileOutcome::Changed : FileOutcome::Created, "", {}, fingerprint(p.new_bytes), "", ""};
  if (bytes && p.new_bytes == *bytes)
    p.result.outcome = FileOutcome::Unchanged;
  else if (mode == WriteMode::Preview)
    set_preview_diff(p.result, bytes, p.new_bytes);
  p.old_bytes = std::move(bytes);
  return p;
}

PlannedFile failed(const std::string& cfg, const std::exception& e) {
  PlannedFile p;
  p.result = {cfg, FileOutcome::Failed, "", wording_of(e), "", "", ""};
  return p;
}

// The line a planned file gets when nothing is written: the files that stay
// and those that can't be changed.
std::optional<Note> plan_note(const FileResult& r) {
  if (r.outcome == FileOutcome::Unchanged) return Note{Msg::unchanged, r.path, "", {}};
  if (r.outcome == FileOutcome::Failed) return Note{Msg::change_failed, r.path, "", r.reason};
  return std::nullopt;
}

// Backs the old bytes up and writes the new ones; the result as done.
FileResult write_planned_file(Machine& m, const PlannedFile& p, const std::tm& when) {
  FileResult result = p.result;
  if (p.old_bytes) {
    result.backup = make_backup_of(m, result.path, *p.old_bytes, when);
    result.backup_sha256 = sha256_hex(*p.old_bytes);
  }
  try {
    const ProfileHold hold = make_profile_folder(m, parent_path(result.path));
    write_file_atomically(m.fs, result.path, p.new_bytes);
  } catch (const IoError&) {
    // The file is as it was: a backup of it would belong to no set and stay
    // behind for good.
    discard_backup(m.fs, result.backup);
    throw;
  }
  return result;
}

}  // namespace

WritePlan plan_all_configs(Machine& m, const Transform& transform, std::vector<Note>& notes, WriteMode mode,
                           const AlreadyThere& already) {
  WritePlan plan;
  plan.not_admin = !is_admin(m);
  if (plan.not_admin) notes.push_back({Msg::admin_warn, "", "", {}});
  for (const std::string& cfg : candidate_config_files(m.env)) {
    try {
      std::optional<std::string> bytes = current_bytes(m, cfg);
      // The user's and the service's copies are written whether or not they
      // exist yet; further copies only where RustDesk left one.
      if (!bytes && is_optional_candidate(m.env, cfg)) continue;
      plan.files.push_back(plan_one(cfg, std::move(bytes), transform, mode, already));
    } catch (const IoError& e) {
      plan.files.push_back(failed(cfg, e));
    }
    if (auto note = plan_note(plan.files.back().result)) notes.push_back(std::move(*note));
  }
  // A change is only made after its backup, and the backup folder is the
  // user's: one that can't be used (a file, or a link, in its place) fails
  // those changes now, before RustDesk is stopped for them.
  const auto needs_backup = [](const PlannedFile& p) {
    return p.old_bytes && (p.result.outcome == FileOutcome::Changed || p.result.outcome == FileOutcome::Removed);
  };
  if (mode == WriteMode::Write && std::any_of(plan.files.begin(), plan.files.end(), needs_backup)) {
    try {
      const ProfileHold hold = make_profile_folder(m, backup_dir(m.env));
    } catch (const Error& e) {
      for (PlannedFile& p : plan.files)
        if (needs_backup(p)) {
          p = failed(p.result.path, e);
          notes.push_back(*plan_note(p.result));
        }
    }
  }
  return plan;
}

std::vector<FileResult> planned_results(const WritePlan& plan) {
  std::vector<FileResult> results;
  for (const PlannedFile& p : plan.files) results.push_back(p.result);
  return results;
}

std::vector<FileResult> write_plan(Machine& m, const Transform& transform, const WritePlan& plan,
                                   std::vector<Note>& notes, const std::tm& when,
                                   const AlreadyThere& already) {
  std::vector<FileResult> results;
  if (plan.not_admin) notes.push_back({Msg::admin_warn, "", "", {}});
  for (const PlannedFile& planned : plan.files) {
    const std::string& cfg = planned.result.path;
    try {
      // A file that can't be changed stays so: nothing is read from it again.
      if (planned.result.outcome == FileOutcome::Failed) {
        results.push_back(planned.result);
        notes.push_back(*plan_note(planned.result));
        continue;
      }
      // Read again only to notice a change: RustDesk may save its file while
      // it is being stopped, and what it saved is what gets switched.
      std::optional<std::string> bytes = current_bytes(m, cfg);
      std::optional<PlannedFile> again;
      if (bytes != planned.old_bytes) {
        notes.push_back({Msg::changed_meanwhile, cfg, "", {}});
        again = plan_one(cfg, std::move(bytes), transform, WriteMode::Write, already);
      }
      const PlannedFile& p = again ? *again : planned;
      if (p.result.outcome == FileOutcome::Unchanged) {
        results.push_back(p.result);
        notes.push_back(*plan_note(p.result));
        continue;
      }
      results.push_back(write_planned_file(m, p, when));
      const FileResult& r = results.back();
      notes.push_back(p.old_bytes ? Note{Msg::changed, cfg, r.backup, {}} : Note{Msg::created, cfg, "", {}});
    } catch (const IoError& e) {
      results.push_back(failed(cfg, e).result);
      notes.push_back({Msg::change_failed, cfg, "", wording_of(e)});
    }
  }
  return results;
}

std::vector<FileResult> write_all_configs(Machine& m, const Transform& transform,
                                          std::vector<Note>& notes, WriteMode mode,
                                          const std::tm* when) {
  if (mode == WriteMode::Preview) return planned_results(plan_all_configs(m, transform, notes, mode));
  std::vector<Note> planned;
  const WritePlan plan = plan_all_configs(m, transform, planned, mode);
  return write_plan(m, transform, plan, notes, when ? *when : m.clock.local_time());
}

}  // namespace zw
