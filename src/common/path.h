#pragma once
// Paths are plain strings in the platform's own form: "\" on Windows (the form
// users see), "/" in the native build, where the same environment variables
// hold POSIX folders.
#include <string>
#include <string_view>
#include <vector>

namespace zw {

#ifdef _WIN32
inline constexpr char PATH_SEP = '\\';
#else
inline constexpr char PATH_SEP = '/';
#endif

// Joins path parts with the separator, without doubling one at the seam.
std::string path_join(std::string_view base, std::string_view name);

// The folder part of a path ("" when there is none).
std::string parent_path(std::string_view path);

// Two paths name the same file when their texts are equal, ignoring case
// where the file system does (on Windows).
bool same_path(std::string_view a, std::string_view b);

// Adds `path` to `paths` unless it is there already (same_path); returns
// whether it was added.
bool add_path_once(std::vector<std::string>& paths, std::string path);

}  // namespace zw
