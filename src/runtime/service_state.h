#pragma once
// RustDesk's service as the status sees it.
#include <string>

#include "platform/machine.h"

namespace zw {

// Not installed, in a state ("RUNNING", "STOPPED", "START_PENDING", ...), or
// not to be asked.
struct ServiceState {
  enum class Kind { Missing, Known, Unknown } kind = Kind::Unknown;
  std::string state;  // the state word, for Known
  bool installed() const { return kind != Kind::Missing; }
  bool running() const { return kind == Kind::Known && state == "RUNNING"; }
};

// The current client's service; never throws (a question that can't be
// answered is Unknown).
ServiceState read_service_state(Machine& m);

}  // namespace zw
