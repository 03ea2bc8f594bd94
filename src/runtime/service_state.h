#pragma once
// RustDesk's service as the status and the warnings see it. Read straight
// from the service manager, never through a child process: the status is
// asked for on every start of the console companion and on the window's
// thread. (Stopping and starting, and their waits, go through sc.exe.)
#include <string>

#include "platform/machine.h"

namespace zw {

// Not installed, in a state the service manager named ("RUNNING", "STOPPED",
// "START_PENDING", ...), or not to be asked.
struct ServiceState {
  enum class Kind { Missing, Known, Unknown } kind = Kind::Unknown;
  std::string state;  // the state word, for Known
  bool installed() const { return kind != Kind::Missing; }
  bool running() const { return kind == Kind::Known && state == "RUNNING"; }
};

// The state of the current client's service (service_name); never throws (a
// question that can't be answered is Unknown).
ServiceState read_service_state(Machine& m);

}  // namespace zw
