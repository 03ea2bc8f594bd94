#pragma once
// The program's own options.
#include "app/option_parser.h"

namespace zw {

// The program's options, in the order the help lists them.
OptionParser build_parser();

}  // namespace zw
