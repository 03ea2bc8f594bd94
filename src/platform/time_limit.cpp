/*
 * Builds the time limit error, its seconds in shortest form: %g turns 30.0 into "30", 2.5 into
 * "2.5".
 */
#include "platform/time_limit.h"

#include <cstdio>

namespace zw {

TimeLimitError past_time_limit(const std::string& program, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return TimeLimitError(worded(Msg::time_limit_passed, {{"program", program}, {"seconds", text}}), program, text);
}

}  // namespace zw
