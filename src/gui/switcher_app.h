#pragma once
// The main window: entries, actions, status panel and log.
//
// Its controls are reached through their identifiers in gui/ids.h, by the
// window itself and by the tests; what the window keeps beside them is its
// own.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/operation.h"
#include "gui/message_boxes.h"
#include "gui/operation_worker.h"
#include "gui/text_window.h"
#include "gui/tooltip.h"
#include "ops/backups.h"
#include "ops/entries.h"
#include "ops/status.h"
#include "platform/machine.h"
#include "platform/win_handles.h"
#include "texts/language.h"

namespace zw {

class SwitcherApp {
 public:
  // Builds and fills the window (hidden until run() or show()). Errors while
  // building it travel up; nothing is left on screen then.
  SwitcherApp(Machine& machine, gui::MessageBoxes& boxes, const Settings& settings);
  ~SwitcherApp();
  SwitcherApp(const SwitcherApp&) = delete;
  SwitcherApp& operator=(const SwitcherApp&) = delete;

  // Shows the window and runs the event loop until it is closed.
  int run();
  void show();

  // Null once the window is gone.
  HWND root() const { return root_; }
  Language language() const { return lang_; }
  // Where the window is with its operation. Only the window's thread reads
  // or changes it: an action starting one, the worker's messages, the
  // question after a failed check, and closing.
  enum class Phase {
    idle,        // no operation: every action may start, the window closes at once
    checking,    // the servers are being checked
    asking,      // a check failed: the user is asked whether to switch anyway, the worker waits
    switching,   // RustDesk's files are being switched, RustDesk stopped around it
    restarting,  // RustDesk is being restarted, nothing else
    undoing,     // a backup set is being put back
    confirming,  // switched: waiting for RustDesk to come online at the new servers, Keep anyway and Put back now shown
    putting_back,  // RustDesk did not come online (or the user said Put back now): the switch is undone
    closing,     // the user chose to close: the window goes when the worker returns
  };
  Phase phase() const { return phase_; }
  // Whether an operation is running on the worker thread.
  bool busy() const { return phase_ != Phase::idle; }
  // The hover help of a button; null for a widget without one.
  Tooltip* tooltip_for(HWND widget) const;
  // How "Open backup folder" and About's notices hand a folder or a file to
  // the shell (Explorer, the program for .txt files) unless replaced.
  void set_shell_opener(std::function<void(const std::string&)> opener) { open_in_shell_ = std::move(opener); }

  // How the last action that touched RustDesk ended, as the window shows it.
  using LastResult = gui::LastResult;
  LastResult last_result() const { return last_work_ ? last_work_->summary() : LastResult::none; }

 private:
  // Building (switcher_build.cpp), in the order the constructor calls them.
  void build_menu();
  void build_ui(const Profile& prefill);
  HWND add_control(const wchar_t* cls, DWORD style, DWORD ex_style, int id);
  void apply_language();
  // Fonts for the DPI, then the layout (layout.cpp).
  void apply_dpi(UINT dpi);
  void layout();
  // The bands of the window, top to bottom; each places its children in the
  // pass and moves the pass below them.
  struct LayoutPass;
  void layout_header(LayoutPass& pass) const;
  void layout_mode_row(LayoutPass& pass) const;
  void layout_entries(LayoutPass& pass) const;
  // Also sets min_client_width_ from the buttons' texts.
  void layout_buttons(LayoutPass& pass);
  // Also sets min_client_height_: what the rows need with the status and
  // the log at their least.
  void layout_status(LayoutPass& pass);
  void layout_log(LayoutPass& pass) const;
  // The window's own scroll bar, for a window smaller than its rows need:
  // a scroll bar request (SB_LINEDOWN, ...) or a wheel's turn (in lines).
  void scroll_rows(int request, int lines = 0);

  // The window's state (switcher_state.cpp).
  void on_language_changed();
  Profile current_profile() const;
  void save_entries(bool silent = false);
  // Actions -> RustDesk client: the dialog, and the name chosen there (the
  // files, service and program meant from then on); returns why a name was
  // refused, or "" once it applies.
  void open_client_choice();
  std::string choose_client(const std::string& name);
  void append_log(const std::string& text);
  void reload_status();
  // Shows the note under the group when the entries are not what RustDesk
  // has (read from the files again).
  void update_entries_note();
  void show_error(const std::string& message);
  void open_backup_folder();
  // RustDesk's server configuration string: from the clipboard into the
  // fields (nothing is switched), and from the fields to the clipboard.
  void paste_server_config();
  void copy_server_config();
  // The sign and words beside the log caption for last_result_.
  void show_last_result();
  // The colours of the active mode's badge, one per mode; the system's
  // under a high-contrast theme.
  LRESULT mode_badge_colours(HDC dc) const;
  void load_result_icon();
  // Runs a handler, showing any error that escapes it.
  void guarded(const std::function<void()>& handler);

  // The actions that change RustDesk (actions.cpp). Each runs its operation
  // on a worker thread; while one runs, the others are refused.
  // Own servers only after their check has passed, or the user has said
  // to switch anyway.
  void activate_custom();
  // On the window's thread, while the worker waits: switch after a failed check?
  bool ask_switch_anyway(const CheckReport& report);
  // At each poll while RustDesk is not online yet: shows the time left and
  // gives the answer Keep anyway or Put back now left, once.
  ConfirmChoice on_waiting(const WaitingFacts& facts);
  void answer_waiting(ConfirmChoice choice);
  // The two answers are there only while the run waits.
  void show_waiting_answers();
  // The put-back choice was clicked: kept like the language.
  void on_put_back_choice();
  void activate_public();
  void restart_only();
  void check_servers();
  // Asks, naming the time of the switch it takes back, then undoes it.
  void undo_last();
  // The Backups window: the sets, a preview of each, Restore.
  void open_backups();
  // Asks, naming the set, then restores it; whether it started.
  bool restore_set(size_t number, const BackupSet& set);
  // Runs `work` on the worker thread; when it returns, its lines go to the
  // log (or its error to an error box and the log) and, after what may have
  // changed RustDesk's files, the mode and status are read again.
  void start_operation(gui::WorkStep first, std::function<gui::WorkResult()> work);
  // The worker has come to its next step.
  void on_step(gui::WorkStep step);
  // The busy line: what the running operation is doing now.
  void show_step(gui::WorkStep step);
  void finish_operation();
  void show_done(const gui::WorkResult& done);
  // Moves to `next`; going from idle to an operation or back also disables
  // or enables the actions and shows or hides the busy line.
  void enter(Phase next);
  void show_busy(bool on);
  void show_text_window(const std::string& title, const std::string& body, bool fit_to_text = false,
                        gui::TextWindowExtra extra = {});
  // About, with its button that opens the third-party notices beside the program.
  void show_about();

  // The window procedure (switcher_app.cpp).
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void on_command(int id, int code);
  void on_close();

  HWND item(int id) const { return GetDlgItem(root_, id); }

  // Posted by the worker thread when its operation has returned.
  static constexpr UINT WM_OPERATION_DONE = WM_APP + 1;
  // Posted by the worker thread when its operation comes to its next step.
  static constexpr UINT WM_OPERATION_STEP = WM_APP + 2;
  // Sent by the worker thread, which waits for the answer: the question of
  // its operation (lParam: the CheckReport), answered as 1 for yes.
  static constexpr UINT WM_OPERATION_ASK = WM_APP + 3;
  // Sent by the worker thread at each poll while RustDesk is not online yet
  // (lParam: the WaitingFacts), answered with a ConfirmChoice.
  static constexpr UINT WM_OPERATION_WAITING = WM_APP + 4;

  Machine& machine_;
  // F5 and F1, for the window and every control in it.
  HACCEL accelerators_ = nullptr;
  std::function<void(const std::string&)> open_in_shell_;
  // The last operation as it ended (none yet: nothing to show).
  std::optional<gui::WorkResult> last_work_;
  // What the busy line says: the step the worker last came to.
  gui::WorkStep step_ = gui::WorkStep::restarting;
  // While a switch waits: the server and the time left, as the busy line
  // says them, and the answer to give at the next poll.
  WaitingFacts waiting_;
  ConfirmChoice choice_ = ConfirmChoice::go_on;
  bool entries_note_shown_ = false;
  // The system's sign for the last result at the window's DPI.
  HICON result_icon_ = nullptr;
  gui::MessageBoxes& boxes_;
  Settings settings_;
  Language lang_ = Language::German;
  HWND root_ = nullptr;
  // Visual styles are off: the controls are given the classic look.
  bool classic_ = false;
  UINT dpi_ = 96;
  // Client width the button row needs with the current texts and font; the
  // minimum window size grows to it (large fonts, long translations).
  int min_client_width_ = 0;
  int min_client_height_ = 0;
  int scroll_y_ = 0;  // how far the rows are scrolled up, in pixels
  Font font_, title_font_, mode_font_;
  std::vector<std::unique_ptr<Tooltip>> tooltips_;
  HWND last_focus_ = nullptr;
  Phase phase_ = Phase::idle;
  // run()'s message loop is running: the window's end must also end it.
  bool running_ = false;
  // The question whether to close while an operation runs is open. Not a
  // phase: the operation goes on, and may end, while the box is up.
  bool asking_to_close_ = false;
  // The machine as last read (files, service, built-in settings): the note
  // under the entries is worked out from it, never from the disk on a
  // keystroke.
  StatusReport status_;
  // The mode as last read, for its badge.
  Mode mode_ = Mode::Public;
  bool rustdesk_absent_ = false;  // no service, no program: the badge says so
  gui::OperationWorker worker_{WM_OPERATION_DONE, WM_OPERATION_STEP, WM_OPERATION_ASK, WM_OPERATION_WAITING};
};

}  // namespace zw
