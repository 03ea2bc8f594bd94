/*
 * Joins the platform's parts into one shared Machine, built on first call.
 */
#include "platform/machine.h"

#include "platform/machine_parts.h"

namespace zw {

Machine& real_machine() {
  // Filled by position, so keep the order of Machine's fields.
  static Machine machine{platform_env(),   platform_file_system(), platform_process_runner(),
                         platform_clock(), platform_rights(),      platform_lock(),
                         platform_network(), platform_services(), platform_event_log()};
  return machine;
}

}  // namespace zw
