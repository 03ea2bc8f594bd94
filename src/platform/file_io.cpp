#include "platform/file_io.h"

#include <random>

#include "common/errors.h"
#include "common/path.h"
#include "common/text.h"

namespace zw {

std::string read_text_lossy(FileSystem& fs, const std::string& path) {
  return decode_utf8_lossy(strip_bom(fs.read(path)));
}

std::vector<std::string> folders_below(const std::string& base, const std::string& path) {
  std::vector<std::string> folders;
  std::string top = base;
  while (top.size() > 1 && top.back() == PATH_SEP) top.pop_back();
  if (top.empty() || path.size() <= top.size() + 1 || path[top.size()] != PATH_SEP ||
      !same_path(std::string_view(path).substr(0, top.size()), top))
    return folders;
  for (size_t end = top.size() + 1; end <= path.size(); ++end) {
    if (end != path.size() && path[end] != PATH_SEP) continue;
    if (end > top.size() + 1 && path[end - 1] != PATH_SEP) folders.push_back(path.substr(0, end));
  }
  return folders;
}

std::unique_ptr<FolderHold> FileSystem::hold_folders(const std::string& base, const std::string& path) {
  for (const std::string& folder : folders_below(base, path)) {
    if (is_link(folder)) throw IoError(worded(Msg::folder_on_way_is_link, {{"folder", folder}}));
  }
  return nullptr;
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

// A complete temporary file next to `path` (same folder, so the final step
// is a rename within one volume, which the platform does in one step).
std::string write_temporary_file(FileSystem& fs, const std::string& path,
                                 const std::string& bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = temporary_name_for(path);
    try {
      if (fs.create_new(tmp, bytes)) return tmp;
    } catch (const Error&) {
      remove_quietly(fs, tmp);
      throw;
    }
  }
  throw IoError(worded(Msg::no_temp_name, {{"path", path}}));
}

// A name temporary_name_for made: "." name ".zw-" digits ".tmp".
bool is_our_temporary_name(std::string_view name) {
  constexpr std::string_view tail = ".tmp", mark = ".zw-";
  if (name.size() < 1 + mark.size() + 1 + tail.size() || name[0] != '.' ||
      name.substr(name.size() - tail.size()) != tail)
    return false;
  const std::string_view rest = name.substr(0, name.size() - tail.size());
  const size_t at = rest.rfind(mark);
  if (at == std::string_view::npos || at == 0 || at + mark.size() == rest.size()) return false;
  for (const char c : rest.substr(at + mark.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

void write_file_atomically(FileSystem& fs, const std::string& path, const std::string& bytes) {
  const std::string tmp = write_temporary_file(fs, path, bytes);
  try {
    fs.replace(tmp, path);
  } catch (const Error&) {
    remove_quietly(fs, tmp);
    throw;
  }
}

std::optional<std::string> write_new_file_atomically(FileSystem& fs,
                                                     const std::vector<std::string>& names,
                                                     const std::string& bytes) {
  if (names.empty()) return std::nullopt;
  const std::string tmp = write_temporary_file(fs, names.front(), bytes);
  try {
    for (const auto& name : names)
      if (fs.move_new(tmp, name)) return name;
  } catch (const Error&) {
    remove_quietly(fs, tmp);
    throw;
  }
  remove_quietly(fs, tmp);
  return std::nullopt;
}

void remove_stale_temporary_files(FileSystem& fs, const std::string& folder) {
  // A run killed between writing its temporary file and the rename leaves
  // the file behind. An hour is far beyond any run's length, so a younger one
  // may belong to a run going on now.
  constexpr double STALE_SECONDS = 3600;
  // The first one that can't go ends it: one held by someone else may keep
  // each removal waiting for seconds.
  try {
    for (const auto& entry : fs.list(folder))
      if (!entry.is_dir && entry.age_seconds > STALE_SECONDS && is_our_temporary_name(entry.name))
        fs.remove(path_join(folder, entry.name));
  } catch (const Error&) {
    // Tidying up is no reason to fail what the caller is doing.
  }
}

}  // namespace zw
