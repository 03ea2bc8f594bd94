#pragma once
// Backups and writing of every configuration file.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace zw {

using Transform = std::function<std::string(const std::string& old_text)>;

std::optional<std::string> make_backup_for(Machine& m, const std::string& cfg);
std::vector<std::string> write_all_configs(Machine& m, const Transform& transform,
                                           std::string_view language);

}  // namespace zw
