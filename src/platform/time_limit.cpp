#include "platform/time_limit.h"

#include <cstdio>

namespace zw {

Error past_time_limit(const std::string& program, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return Error(program + " did not finish within " + text + " seconds and was ended.");
}

}  // namespace zw
