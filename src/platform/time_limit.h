#pragma once
#include <string>

#include "common/errors.h"

namespace zw {

// The failure of a program that was ended at its time limit, worded alike on
// every platform.
Error past_time_limit(const std::string& program, double seconds);

}  // namespace zw
