#pragma once
// Small helpers shared by the window classes: DPI scaling, fonts, text in and
// out of controls, mnemonics, the keyboard handling of edit controls, and the
// message loop's dialog-key routing.
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/win_handles.h"

namespace zw::gui {

// A length given at 96 DPI, at this DPI.
inline int scale(int px96, UINT dpi) { return MulDiv(px96, static_cast<int>(dpi), 96); }
UINT window_dpi(HWND hwnd);

// The system's message font (Segoe UI on current Windows) at this DPI.
HFONT create_message_font(UINT dpi);
// A named font at this DPI.
HFONT create_font(const wchar_t* face, int points, bool bold, UINT dpi);

// Text of a control as UTF-8, and back.
std::string get_text(HWND hwnd);
void set_text(HWND hwnd, std::string_view utf8);


// Size of a text drawn in a font: one line (with "&" taken as a mnemonic
// mark unless no_prefix), or wrapped to a width.
SIZE text_size(HWND any, HFONT font, std::string_view utf8, bool no_prefix = false);
int wrapped_height(HWND any, HFONT font, std::string_view utf8, int width);
// Height of one line of text, and the average character width, in a font.
int line_height(HWND any, HFONT font);
int average_char_width(HWND any, HFONT font);

// A label with an access key: existing "&" are doubled, and one "&" goes
// before the first letter that starts a word and isn't taken yet (else any
// free letter). The chosen letter is added to `taken`.
std::string with_mnemonic(std::string_view text, std::set<char32_t>& taken);
// A label shown literally ("&" doubled).
std::string escape_mnemonic(std::string_view text);
// The label as the user reads it.
std::string strip_mnemonic(std::string_view label);

// Makes an edit control behave in the keyboard loop: Ctrl+A selects all, and
// Tab, Enter and Esc are left to the dialog manager even in a multi-line edit
// (so Tab leaves the log and Esc closes a text window).
void install_edit_keys(HWND edit);

// Lets a multi-line edit wrap long paths after a "\\" or "/" as well as at
// spaces, so a path isn't cut in the middle of a folder name. The text itself
// stays as it is, so what is copied from the edit is the real path.
void wrap_at_path_separators(HWND edit);
// The word-break rule behind it (an EditWordBreakProc), for the tests.
int CALLBACK path_word_break(LPWSTR text, int current, int length, int code);

// Top-level windows whose keyboard navigation the message loop handles with
// IsDialogMessage (the main window and the text windows). Their accelerator
// table, if any, comes first: F5 must reach the window from inside an entry.
void add_dialog_window(HWND hwnd, HACCEL accelerators = nullptr);
void remove_dialog_window(HWND hwnd);
// Gives the message to the dialog manager of its top-level window; true when
// it was handled there (then it must not be translated or dispatched).
bool route_dialog_message(MSG& msg);
// One message-loop step for a message already retrieved.
void process_message(MSG& msg);

// The program's icon (resource 1) at the size of these system metrics
// (SM_CXICON, SM_CYICON or SM_CXSMICON, SM_CYSMICON); null where the module
// has none. Shared, so never destroyed.
HICON app_icon(int width_metric, int height_metric);

// Registers a window class of this module once (later calls do nothing): the
// arrow cursor, this system colour as background, and the program's icon
// when with_icon is set.
void register_window_class(const wchar_t* name, WNDPROC proc, int background_colour, bool with_icon);

// Answers WM_GETMINMAXINFO: a minimum client size at 96 DPI, scaled to the
// window's DPI and grown by its frame (and menu), yet never beyond the work
// area of its screen, so the window still fits on a small or zoomed display.
void set_min_track_size(HWND hwnd, LPARAM minmaxinfo, int client_width, int client_height,
                        bool has_menu);

// The work area (the screen without the taskbar) of the monitor a window
// is on, or of the monitor `fallback` names when it is on none.
RECT work_area(HWND hwnd, DWORD fallback = MONITOR_DEFAULTTONEAREST);

// Window-procedure steps every top-level window of the program shares.
// WM_DPICHANGED: takes the rectangle Windows suggests for the new DPI.
void take_suggested_rect(HWND hwnd, LPARAM suggested);
// WM_ACTIVATE: keeps the keyboard where the user left it, in `first` the
// first time (or when that child can't take it any more).
void keep_focus(HWND window, WPARAM activate, HWND& last_focus, HWND first);
// WM_CTLCOLORSTATIC for a read-only edit: it reads best on the window colour,
// not greyed out.
LRESULT window_coloured(WPARAM dc);

// Opens an address in the default browser.
void open_url(HWND owner, std::string_view url);
// Opens a folder in Explorer. When it can't, the shell says so itself.
void open_folder(HWND owner, std::string_view path);

// The clipboard's text (nothing when it holds none or can't be opened), and
// text put on it; the latter throws Error when the clipboard refuses.
std::optional<std::string> clipboard_text(HWND owner);
void set_clipboard_text(HWND owner, std::string_view utf8);

}  // namespace zw::gui
