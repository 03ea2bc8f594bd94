// The Windows entry of both executables. zielweiche.exe (GUI subsystem) opens
// the window without arguments and attaches to the caller's console with
// them; zielweiche.com (console subsystem, ZW_CONSOLE_COMPANION) is the same
// program for scripts, where the console is already its own.
#include "app/cli.h"
#include "gui/window.h"
#include "platform/startup.h"

int wmain(int, wchar_t**) {
  zw::restrict_dll_search();
  const std::vector<std::string> args = zw::process_arguments();
#ifndef ZW_CONSOLE_COMPANION
  if (!args.empty()) zw::attach_parent_console();
#endif
  return zw::run_main(zw::real_machine(), zw::process_output(), args, zw::run_main_window);
}
