// The native build: command line only.
#include "app/cli.h"
#include "platform/console.h"
#include "platform/machine.h"

int main() {
  zw::Machine& machine = zw::real_machine();
  return zw::run_main(machine, zw::process_output(), zw::process_arguments(),
                      [](zw::Machine&, const zw::Settings&) -> int {
                        zw::process_output().err(
                            "Error: the window is only available on Windows; see --help.\n");
                        // A call without an action that gets this far ends here: run_main returns
                        // this 1 as its own status and prints no result after it.
                        return 1;
                      },
                      /*console_only=*/true);
}
