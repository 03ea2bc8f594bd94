#pragma once
// Backups and writing of every configuration file.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "platform/machine.h"
#include "texts/language.h"

namespace zw {

using Transform = std::function<std::string(const std::string& old_text)>;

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

// What became of one file.
// Removed: only an undo removes a file (one its switch had created).
enum class FileOutcome { Changed, Created, Unchanged, Failed, Removed };
struct FileResult {
  std::string path;
  FileOutcome outcome = FileOutcome::Changed;
  std::string backup;  // where a changed file's old bytes went
  Wording reason;       // why a failed one failed, in the language it is shown in
  std::string written;  // fingerprint() of the bytes written (or, dry, to be written)
  std::string diff;     // dry run: the change as a unified diff, the key masked
  std::string backup_fingerprint;  // fingerprint() of the bytes backed up

  std::string reason_in(Language language) const { return reason ? reason(language) : std::string(); }
};
// The result's outcome as a word for machines: "changed", "created",
// "unchanged", "failed", "removed".
const char* outcome_word(FileOutcome outcome);
// Rewrites every candidate configuration file with `transform`, backing each
// existing one up first, adding a note per file to `notes` as each is done
// and returning each file's result. A file's input/output failure (its
// existence test included) is its note; any other error ends the whole
// operation, with the notes so far in `notes`. A file whose bytes would stay the same is "unchanged":
// no backup, no write. A Preview backs nothing up and writes nothing;
// the results say what would happen, with each change's diff. The backups
// are stamped with `when` (default: now).
enum class WriteMode { Preview, Write };
std::vector<FileResult> write_all_configs(Machine& m, const Transform& transform,
                                          Language language,
                                          std::vector<std::string>& notes, WriteMode mode,
                                          const std::tm* when = nullptr);

// The unified diff between a file's bytes and the bytes that would replace
// it (nothing: the file doesn't exist, or would be removed), as the preview
// shows it.
std::string preview_diff(const std::string& path, const std::optional<std::string>& old_bytes,
                         const std::optional<std::string>& new_bytes, Language language);

}  // namespace zw
