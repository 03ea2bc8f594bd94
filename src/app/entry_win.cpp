// The Windows entry of both executables. zielweiche.exe (GUI subsystem) opens
// the window without arguments and attaches to the caller's console with
// them; zielweiche.com (console subsystem, ZW_CONSOLE_COMPANION) is the same
// command line for scripts, where the console is already its own.
#include "app/cli.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/startup.h"
#ifdef ZW_CONSOLE_COMPANION
#include "platform/companion.h"
#else
#include "gui/window.h"
#endif

int wmain(int, wchar_t**) {
  zw::restrict_dll_search();
  const std::vector<std::string> args = zw::process_arguments();
#ifdef ZW_CONSOLE_COMPANION
  // The companion has no window of its own: asked for the window (no action
  // given), it hands over to zielweiche.exe, which asks for administrator
  // rights, and leaves the console at once.
  const zw::WindowRunner open_window = [&args](zw::Machine&, const zw::Settings&) {
    zw::start_window_program(args);
    return 0;
  };
  zw::Output& output = zw::process_output();
#else
  if (!args.empty()) zw::attach_parent_console();
  const zw::WindowRunner open_window = [&args](zw::Machine& machine, const zw::Settings& settings) {
    if (!args.empty()) zw::detach_console();
    return zw::run_main_window(machine, settings);
  };
  // Checked before the window may let go of the console.
  zw::gui::StartOutput output(zw::process_output(), zw::gui::system_message_boxes(),
                              zw::gui::has_error_stream());
#endif
#ifdef ZW_CONSOLE_COMPANION
  return zw::run_main(zw::real_machine(), output, args, open_window, /*console_only=*/true);
#else
  return zw::run_main(zw::real_machine(), output, args, open_window);
#endif
}
