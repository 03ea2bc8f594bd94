#pragma once
// Reading and writing configuration files.
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zw {

// A file's content as text: leading BOM dropped, invalid UTF-8 turned into
// U+FFFD. Throws IoError.
std::string read_text_lossy(FileSystem& fs, const std::string& path);

// Writes bytes to a temporary file in the target's folder, then replaces the
// target with it. On failure the target is untouched and the temporary file is
// gone. Throws IoError.
void write_file_atomically(FileSystem& fs, const std::string& path, const std::string& bytes);

// Writes bytes under the first of `names` that doesn't exist yet, as one step
// (a temporary file, then a rename that never replaces anything), so a killed
// run never leaves a half-written file under a final name. Nothing when every
// name is taken. Throws IoError.
std::optional<std::string> write_new_file_atomically(FileSystem& fs,
                                                     const std::vector<std::string>& names,
                                                     const std::string& bytes);

// The folders from the first one below `base` down to `path` (itself
// included), each as a full path; none when `path` is not below `base`.
std::vector<std::string> folders_below(const std::string& base, const std::string& path);

// Removes the temporary files this program left in `folder` more than an
// hour ago (a run killed half-way); nothing else. The first failure ends it
// and is not reported.
void remove_stale_temporary_files(FileSystem& fs, const std::string& folder);

}  // namespace zw
