#pragma once
// Stopping and starting RustDesk's service and program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace zw {

inline constexpr const char* SERVICE_NAME = "RustDesk";
inline constexpr const char* IMAGE_NAME = "rustdesk.exe";

CommandResult run_quiet(Machine& m, const std::vector<std::string>& command, double timeout = 20);
std::optional<std::string> query_service_state(Machine& m);
bool wait_for_service_state(Machine& m, std::string_view expected, double timeout = 20);
std::vector<std::string> stop_rustdesk_runtime(Machine& m, std::string_view language);
std::vector<std::string> start_rustdesk_runtime(Machine& m, std::string_view language);
std::string restart_rustdesk(Machine& m, std::string_view language);

}  // namespace zw
