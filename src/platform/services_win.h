#pragma once
// Windows' services over a process runner and a clock of the caller's
// choosing, so that the tests can see what sc.exe is asked and what its
// answers come to; real_machine() gives the real ones.
#include <memory>

#include "platform/machine.h"

namespace zw {

std::unique_ptr<ServiceManager> windows_services(ProcessRunner& proc, Clock& clock);

}  // namespace zw
