#include "config/switching.h"

#include "common/errors.h"

namespace zw {

// Placeholder until switching lands: never a silent success.
std::string switch_to_custom(Machine&, const Profile&, bool, std::string_view) {
  throw Error("Switching to own servers is not available yet.");
}

std::string switch_to_public(Machine&, bool, std::string_view) {
  throw Error("Switching to the public servers is not available yet.");
}

}  // namespace zw
