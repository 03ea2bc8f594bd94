#include "runtime/service.h"

#include "common/errors.h"

namespace zw {

// Placeholder until service control lands: never a silent success.
std::string restart_rustdesk(Machine&, std::string_view) {
  throw Error("Restarting RustDesk is not available yet.");
}

}  // namespace zw
