// No Windows service manager here: the service's state can't be told, so
// nothing ever asks to stop or start one.
#include "platform/machine_parts.h"

namespace zw {
namespace {

class PosixServices : public ServiceManager {
 public:
  ServiceState state(const std::string&) override { return {}; }
  std::optional<std::string> command_line(const std::string&) override { return std::nullopt; }
  ServiceReply stop(const std::string&) override { return {false, "no service manager"}; }
  ServiceReply start(const std::string&) override { return {false, "no service manager"}; }
  bool wait_for(const std::string&, const std::string&, double) override { return false; }
};

}  // namespace

ServiceManager& platform_services() {
  static PosixServices services;
  return services;
}

}  // namespace zw
