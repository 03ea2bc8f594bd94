#include "app/cli.h"

namespace zw {

int run_main(Machine&, Output& output, const std::vector<std::string>&, const WindowRunner&) {
  output.err("Error: not available yet.\n");
  return 1;
}

}  // namespace zw
