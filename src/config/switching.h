#pragma once
// The two switch operations.
#include <string>
#include <string_view>

#include "common/profile.h"
#include "platform/machine.h"

namespace zw {

std::string switch_to_custom(Machine& m, const Profile& profile, bool restart,
                             std::string_view language);
std::string switch_to_public(Machine& m, bool restart, std::string_view language);

}  // namespace zw
