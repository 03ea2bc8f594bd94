#include "platform/long_path_win.h"

#include <algorithm>

#include "platform/wide_win.h"

namespace zw {
namespace {

// What Windows takes with the long prefix: in all, and for each name.
constexpr size_t MAX_LONG_PATH = 32767;
constexpr size_t MAX_NAME = 255;

bool has_prefix(const std::wstring& path, std::wstring_view prefix) {
  return path.compare(0, prefix.size(), prefix) == 0;
}

size_t longest_name(std::wstring_view path) {
  size_t longest = 0, start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring_view::npos) end = path.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

std::wstring full_path(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return {};
  full.resize(n);
  return full;
}

}  // namespace

std::wstring api_path(std::string_view path) {
  const std::wstring wide = widen(path);
  // Already in a device form, or nothing to make full.
  if (wide.empty() || has_prefix(wide, L"\\\\?\\") || has_prefix(wide, L"\\\\.\\")) return wide;
  const std::wstring full = full_path(wide);
  if (has_prefix(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  // Anything else the call itself makes sense of, or reports.
  return wide;
}

bool failed_for_length(DWORD error, std::string_view path) {
  if (error == ERROR_FILENAME_EXCED_RANGE) return true;
  // Other calls say the path was not found, or is not a valid name.
  if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND &&
      error != ERROR_INVALID_NAME && error != ERROR_BAD_PATHNAME)
    return false;
  return api_path(path).size() >= MAX_LONG_PATH || longest_name(widen(path)) > MAX_NAME;
}

IoError path_error(DWORD error, std::string_view path) {
  if (!failed_for_length(error, path)) return IoError(system_wording(error));
  const std::wstring wide = widen(path);
  const size_t name = longest_name(wide);
  return IoError(worded(Msg::path_too_long, {{"length", std::to_string(wide.size())},
                                              {"name", std::to_string(name)},
                                              {"max", std::to_string(MAX_LONG_PATH)},
                                              {"max_name", std::to_string(MAX_NAME)},
                                              {"error", std::to_string(error)}}));
}

}  // namespace zw
