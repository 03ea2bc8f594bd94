#pragma once
// Reading and writing configuration files.
#include <string>

#include "platform/machine.h"

namespace zw {

// A file's content as text: leading BOM dropped, invalid UTF-8 turned into
// U+FFFD. Throws IoError.
std::string read_text_lossy(FileSystem& fs, const std::string& path);

// Writes bytes to a temporary file in the target's folder, then replaces the
// target with it. On failure the target is untouched and the temporary file is
// gone. Throws IoError.
void write_file_atomically(FileSystem& fs, const std::string& path, const std::string& bytes);

// The on-disk form of a configuration text: trailing white space removed,
// exactly one line end, every LF as CR LF.
std::string config_file_bytes(const std::string& text);

}  // namespace zw
