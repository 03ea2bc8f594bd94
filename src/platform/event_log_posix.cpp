#include "platform/machine_parts.h"

namespace zw {
namespace {

// The native build is never shipped: its runs leave their history only.
class NoEventLog : public EventLog {
 public:
  bool report(const LogEvent&) override { return false; }
};

}  // namespace

EventLog& platform_event_log() {
  static NoEventLog log;
  return log;
}

}  // namespace zw
