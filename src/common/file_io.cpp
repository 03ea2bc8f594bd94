#include "common/file_io.h"

#include <random>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"

namespace zw {

std::string read_text_lossy(FileSystem& fs, const std::string& path) {
  return decode_utf8_lossy(strip_bom(fs.read(path)));
}

namespace {

std::string temporary_name_for(const std::string& path) {
  static std::mt19937_64 rng{std::random_device{}()};
  const std::string folder = parent_path(path);
  const std::string name = folder.empty() ? path : path.substr(folder.size() + 1);
  // Hidden-looking, clearly ours, and unlike any name RustDesk uses.
  std::string tmp = "." + name + ".zw-" + std::to_string(rng() % 1000000000000ULL) + ".tmp";
  return folder.empty() ? tmp : path_join(folder, tmp);
}

void remove_quietly(FileSystem& fs, const std::string& path) {
  try {
    fs.remove(path);
  } catch (const Error&) {
    // The original failure is the one worth reporting.
  }
}

}  // namespace

void write_file_atomically(FileSystem& fs, const std::string& path, const std::string& bytes) {
  // The temporary file lives next to the target so the final step is a rename
  // within one folder (one volume), which the platform can do in one step.
  std::string tmp;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) throw IoError("no free name for a temporary file next to " + path);
    tmp = temporary_name_for(path);
    try {
      if (fs.create_new(tmp, bytes)) break;
    } catch (const Error&) {
      remove_quietly(fs, tmp);
      throw;
    }
  }
  try {
    fs.replace(tmp, path);
  } catch (const Error&) {
    remove_quietly(fs, tmp);
    throw;
  }
}

std::string config_file_bytes(const std::string& text) {
  return crlf_line_ends(trim_right(text) + "\n");
}

}  // namespace zw
