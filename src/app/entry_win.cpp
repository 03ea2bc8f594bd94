// The Windows entry of both executables. zielweiche.exe (GUI subsystem) opens
// the window without arguments and attaches to the caller's console with
// them; zielweiche.com (console subsystem, ZW_CONSOLE_COMPANION) is the same
// program for scripts, where the console is already its own.
#include "app/cli.h"
#include "platform/startup.h"

#if __has_include("gui/window.h")
#include "gui/window.h"
#define ZW_HAVE_WINDOW 1
#endif

namespace {

int open_window(zw::Machine& machine) {
#ifdef ZW_HAVE_WINDOW
  return zw::run_main_window(machine);
#else
  (void)machine;
  zw::process_output().err("Error: the window is not available yet.\n");
  return 1;
#endif
}

}  // namespace

int wmain(int, wchar_t**) {
  zw::restrict_dll_search();
  const std::vector<std::string> args = zw::process_arguments();
#ifndef ZW_CONSOLE_COMPANION
  if (!args.empty()) zw::attach_parent_console();
#endif
  return zw::run_main(zw::real_machine(), zw::process_output(), args, open_window);
}
