#pragma once
// Backups and writing of every configuration file.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_result.h"
#include "platform/machine.h"
#include "texts/note.h"

namespace zw {

using Transform = std::function<std::string(const std::string& old_text)>;
// Whether a file's bytes already give RustDesk what a change asks for
// (config/already.h): such a file is left as it is, whatever its text says.
// Empty: only a file whose text the change keeps is left.
using AlreadyThere = std::function<bool(const std::string& bytes)>;

// The on-disk form of a configuration text: trailing white space removed,
// exactly one line end, every LF as CR LF.
std::string config_file_bytes(const std::string& text);

// The backup name's parts: the path as a file name (backslashes and colons
// trimmed from both ends, every run of characters other than A-Z a-z 0-9 _ . -
// made one "_"), and the local time as "%Y%m%d-%H%M%S".
std::string backup_safe_name(std::string_view path);
std::string backup_stamp(const std::tm& local_time);

// A copy of `bytes` (read from `cfg`) in backup_dir(), named
// {safe name}.{stamp}.bak, or {safe name}.{stamp}-2.bak, -3, ... when that
// name is taken; stamped with `when` (every backup of one run carries the
// same). Throws IoError.
// Removes a backup just made for a write that then failed; "" and a backup
// that can't be removed are left as they are.
void discard_backup(FileSystem& fs, const std::string& backup);
std::string make_backup_of(Machine& m, const std::string& cfg, const std::string& bytes,
                           const std::tm& when);
// The backup's file name without ".bak": the safe name and the stamp, the
// safe name shortened (start, a hash of the path, end) where the whole would
// exceed the file system's 255 characters.
std::string backup_file_name(std::string_view path, const std::tm& local_time);

// A Preview backs nothing up and writes nothing; its results carry each
// change's diff.
enum class WriteMode { Preview, Write };

// What a run would write to each candidate configuration file, worked out
// once: the bytes it read (nothing: the file doesn't exist) and the bytes
// that would replace them. The user's and the service's copies are
// candidates whether they exist or not, further copies where they exist.
struct PlannedFile {
  FileResult result;  // as it would be, each change's diff included
  std::optional<std::string> old_bytes;
  std::string new_bytes;
};
struct WritePlan {
  std::vector<PlannedFile> files;
  bool not_admin = false;  // said before the files' lines
};
// Reads each candidate once and transforms it unless `already` says it has
// what is asked (then it is "unchanged"); writes nothing (the diffs: for a
// Preview). `notes` gets
// what there is to say when nothing is written: the files that stay and
// those that can't be changed (a file's input/output failure, its existence
// test included, or the transform's refusal). Any other error ends the plan.
WritePlan plan_all_configs(Machine& m, const Transform& transform, std::vector<Note>& notes, WriteMode mode,
                           const AlreadyThere& already = {});
std::vector<FileResult> planned_results(const WritePlan& plan);
// Backs up and writes what `plan` worked out, a line per file in `notes` as
// each is done. A file is read again only to notice that it is no longer
// what the plan read (RustDesk saved it while being stopped): that file is
// planned again with `transform` and `already`, and its lines say so. A file's
// input/output failure is its line; any other error ends the whole write,
// with the lines so far in `notes`. The backups are stamped with `when`.
std::vector<FileResult> write_plan(Machine& m, const Transform& transform, const WritePlan& plan,
                                   std::vector<Note>& notes, const std::tm& when,
                                   const AlreadyThere& already = {});

// Plans and (unless a Preview) writes in one go: rewrites every candidate configuration file with `transform`, backing each
// existing one up first, adding a line per file to `notes` as each is done
// and returning each file's result. A file's input/output failure (its
// existence test included) is its note; any other error ends the whole
// operation, with the notes so far in `notes`. A file whose bytes would stay the same is "unchanged":
// no backup, no write. A Preview backs nothing up and writes nothing;
// the results say what would happen, with each change's diff. The backups
// are stamped with `when` (default: now).
std::vector<FileResult> write_all_configs(Machine& m, const Transform& transform,
                                          std::vector<Note>& notes, WriteMode mode,
                                          const std::tm* when = nullptr);

// The unified diff between a file's bytes and the bytes that would replace
// it (nothing: the file doesn't exist, or would be removed), into `result`.
void set_preview_diff(FileResult& result, const std::optional<std::string>& old_bytes,
                      const std::optional<std::string>& new_bytes);

}  // namespace zw
