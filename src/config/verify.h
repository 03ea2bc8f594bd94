#pragma once
// The check before a configuration is written: the new text is read the way
// RustDesk reads it, and unless RustDesk would take exactly the intended
// servers from it, the file is not written.
#include <functional>
#include <string>
#include <string_view>

#include "common/profile.h"
#include "config/built_in.h"

namespace zw {

// Throw UneditableOptionsError (a per-file failure: the file stays as it is)
// with the reason.
void verify_custom_result(std::string_view old_text, std::string_view new_text,
                          const Profile& profile);
void verify_public_result(std::string_view old_text, std::string_view new_text);

// The two rewrites as a switch applies them: transform, then verify.
using CheckedTransform = std::function<std::string(const std::string& old_text)>;
// A custom-built client's built-in settings change what is written
// (built_in.h: custom_switch_entries, public_switch_entries).
CheckedTransform custom_transform(const Profile& profile, const BuiltInSettings& built_in = {});
CheckedTransform public_transform(const BuiltInSettings& built_in = {});

}  // namespace zw
