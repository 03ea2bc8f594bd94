#pragma once
// The main window: entries, actions, status panel and log.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "env/settings.h"
#include "gui/gui_util.h"
#include "gui/message_boxes.h"
#include "gui/tooltip.h"
#include "platform/machine.h"

namespace zw {

class SwitcherApp {
 public:
  // Builds and fills the window (hidden until run() or show()). Errors while
  // building it travel up; nothing is left on screen then.
  SwitcherApp(Machine& machine, gui::MessageBoxes& boxes);
  ~SwitcherApp();
  SwitcherApp(const SwitcherApp&) = delete;
  SwitcherApp& operator=(const SwitcherApp&) = delete;

  // Shows the window and runs the event loop until it is closed.
  int run();
  void show();

  // Building steps, in the order the constructor calls them.
  std::string _apply_windows_style();
  void _build_menu();
  void _build_ui();
  void _field(HWND parent, int row, const std::string& key, HWND& variable);

  void on_language_changed();
  void apply_language();
  Profile current_profile();
  void save_entries(bool silent = false);
  void append_log(const std::string& text);
  void reload_status();

  // The actions that change RustDesk. Each runs its operation on a worker
  // thread; while one runs, the others are refused.
  void activate_custom();
  void activate_public();
  void restart_only();

  void show_help();
  void show_info();
  HWND show_text_window(const std::string& title, const std::string& body);

  bool busy() const { return busy_; }
  const std::string& style() const { return style_; }
  Tooltip* tooltip_for(HWND widget);
  // Lays out every child for the current client size and DPI.
  void _layout();

  // The window's state, as named in the design.
  Settings settings;
  std::string lang;
  HWND root = nullptr;
  HMENU menu = nullptr, actions_menu = nullptr, help_menu = nullptr;
  std::string mode;
  std::string status;
  std::string language_choice;
  HWND rendezvous = nullptr, relay = nullptr, api = nullptr, key = nullptr;
  std::map<std::string, HWND> widgets;
  HWND log = nullptr;

 private:
  struct Outcome {
    bool ok = true;
    std::string text;  // the operation's text, or the error message
  };

  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void on_command(int id, int code);
  void on_close();
  void apply_dpi(UINT dpi);
  HWND add_control(const wchar_t* cls, DWORD style, DWORD ex_style, int id, const std::string& key = "");
  void show_error(const std::string& message);
  // Runs `work` on the worker thread; when it returns, its text goes to the
  // log (or its error to an error box and the log) and, with refresh, the
  // mode and status are read again.
  void start_operation(bool refresh, std::function<std::string()> work);
  void finish_operation();
  void set_busy(bool on);
  // Runs a handler, showing any error that escapes it.
  void guarded(const std::function<void()>& handler);

  Machine& machine_;
  gui::MessageBoxes& boxes_;
  std::string style_;
  Profile prefill_;
  UINT dpi_ = 96;
  // Client width the button row needs with the current texts and font; the
  // minimum window size grows to it (large fonts, long translations).
  int min_client_width_ = 0;
  gui::Font font_, title_font_, mode_font_;
  std::vector<std::unique_ptr<Tooltip>> tooltips_;
  std::vector<std::pair<HWND, HWND>> field_rows_;  // caption, entry in row order
  HWND last_focus_ = nullptr;
  bool busy_ = false;
  bool running_ = false;
  bool close_when_done_ = false;
  bool refresh_after_ = false;
  std::thread worker_;
  Outcome outcome_;
};

}  // namespace zw
