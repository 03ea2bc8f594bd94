// No Windows service manager here: the service's state can't be told.
#include "platform/machine_parts.h"

namespace zw {
namespace {

class PosixServices : public ServiceManager {
 public:
  ServiceStatus status(const std::string&) override { return {}; }
  std::optional<std::string> command_line(const std::string&) override { return std::nullopt; }
};

}  // namespace

ServiceManager& platform_services() {
  static PosixServices services;
  return services;
}

}  // namespace zw
