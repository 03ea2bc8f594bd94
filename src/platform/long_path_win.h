#pragma once
// Paths at the file calls: in the long form that Windows takes at any
// length, and failures that name the length when it was the reason.
#include <windows.h>

#include <string>
#include <string_view>

#include "common/errors.h"

namespace zw {

// The path as a file call should get it: a full path with the \\?\ (or
// \\?\UNC\) prefix, which lifts the limit of MAX_PATH characters. The
// prefix also turns off Windows' clean-up of the text, so the path is made
// full and clean first, as the call itself would. Paths the program shows
// or returns keep their usual form; only the calls see this one.
std::wstring api_path(std::string_view path);

// Whether the path's length is why a file call on it failed with `error`.
bool failed_for_length(DWORD error, std::string_view path);

// The failure of a file call on `path`, which says that the path is too long
// when that is why the call failed.
IoError path_error(DWORD error, std::string_view path);

}  // namespace zw
