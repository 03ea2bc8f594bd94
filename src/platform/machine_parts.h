#pragma once
// The pieces real_machine() is made of, one set per platform (*_win.cpp,
// *_posix.cpp). Each lives as long as the program.
#include "platform/machine.h"

namespace zw {

Env& platform_env();
FileSystem& platform_file_system();
ProcessRunner& platform_process_runner();
Clock& platform_clock();
Rights& platform_rights();
MachineLock& platform_lock();
Network& platform_network();
ServiceManager& platform_services();
EventLog& platform_event_log();

}  // namespace zw
