/*
 * Supplies what the windows have in common: fonts and text sizes for a DPI, access keys in labels,
 * keyboard routing, window-procedure steps and the clipboard. Strings are UTF-8 for the callers
 * and are converted where they meet the Windows calls. A message goes through process_message,
 * which first offers it to route_dialog_message; that one consults a static map of top-level
 * windows, so a window gets dialog keys only between add_dialog_window and remove_dialog_window.
 * Edit controls are changed through a subclass procedure and a word-break callback.
 */
#include "gui/gui_util.h"

#include <algorithm>

#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "platform/wide_win.h"

namespace zw::gui {

UINT window_dpi(HWND hwnd) {
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : GetDpiForSystem();
  return dpi ? dpi : 96;
}

HFONT create_message_font(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))
    return CreateFontIndirectW(&metrics.lfMessageFont);
  // Older systems: the font at the system DPI, rescaled.
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(GetDpiForSystem()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return create_font(L"Segoe UI", 9, false, dpi);
}

HFONT create_font(const wchar_t* face, int points, bool bold, UINT dpi) {
  LOGFONTW lf{};
  // A negative height asks for the character height rather than the cell height; a point is 1/72
  // inch, so 10 points at 144 DPI give -20.
  lf.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

std::string get_text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return narrow(w);
}

void set_text(HWND hwnd, std::string_view utf8) { SetWindowTextW(hwnd, widen(utf8).c_str()); }

namespace {

// Runs `f` on a screen DC of the window with `font` selected, for measuring.
template <typename F>
auto with_font(HWND hwnd, HFONT font, F&& f) {
  WindowDC dc(hwnd);
  // The old font goes back before returning, because a font still selected into a DC can't be
  // deleted by its owner. `f` must return a value, as the result is held across that step.
  const HGDIOBJ old = SelectObject(dc.get(), font);
  auto result = f(dc.get());
  SelectObject(dc.get(), old);
  return result;
}

}  // namespace

SIZE text_size(HWND any, HFONT font, std::string_view utf8, bool no_prefix) {
  const std::wstring w = widen(utf8);
  RECT r{0, 0, 0, 0};
  with_font(any, font, [&](HDC dc) {
    return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r,
                     DT_CALCRECT | DT_SINGLELINE | (no_prefix ? DT_NOPREFIX : 0u));
  });
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int wrapped_height(HWND any, HFONT font, std::string_view utf8, int width) {
  const std::wstring w = widen(utf8);
  RECT r{0, 0, width, 0};
  with_font(any, font, [&](HDC dc) {
    return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r,
                     DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  });
  return r.bottom - r.top;
}

namespace {

TEXTMETRICW text_metrics(HWND any, HFONT font) {
  TEXTMETRICW tm{};
  with_font(any, font, [&](HDC dc) { return GetTextMetricsW(dc, &tm); });
  return tm;
}

}  // namespace

int line_height(HWND any, HFONT font) { return text_metrics(any, font).tmHeight; }

int average_char_width(HWND any, HFONT font) { return text_metrics(any, font).tmAveCharWidth; }

namespace {

// ASCII is decided by range; beyond it Windows is asked, which takes a single UTF-16 unit, so a
// character above U+FFFF never counts and can't become an access key.
bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return c <= 0xFFFF && IsCharAlphaNumericW(static_cast<wchar_t>(c)) != 0;
}

// Lower-cases a character so that `taken` treats "S" and "s" as the same access key. CharLowerW
// changes the null-terminated buffer in place.
char32_t fold(char32_t c) {
  if (c > 0xFFFF) return c;
  wchar_t w[2] = {static_cast<wchar_t>(c), 0};
  CharLowerW(w);
  return w[0];
}

}  // namespace

// Works on code points, so a mark never lands inside a multi-byte letter. With "s" taken, "Save &
// Exit" becomes "Save && &Exit" and "e" is added to `taken`; with no free letter the text gets no
// access key and `taken` stays as it is.
std::string with_mnemonic(std::string_view text, std::set<char32_t>& taken) {
  struct Cp { char32_t c; size_t begin; };
  std::vector<Cp> cps;
  const std::string valid = decode_utf8_lossy(text);
  for (size_t pos = 0; pos < valid.size();) {
    const size_t begin = pos;
    cps.push_back({next_code_point(valid, pos), begin});
  }
  auto pick = [&](bool word_start_only) -> long {
    for (size_t i = 0; i < cps.size(); ++i) {
      const char32_t c = cps[i].c;
      if (!is_letter_or_digit(c) || taken.count(fold(c))) continue;
      const bool starts_word = i == 0 || !is_letter_or_digit(cps[i - 1].c);
      if (!word_start_only || starts_word) return static_cast<long>(i);
    }
    return -1;
  };
  long chosen = pick(true);
  if (chosen < 0) chosen = pick(false);
  std::string out;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (static_cast<long>(i) == chosen) out += '&';
    if (cps[i].c == U'&') out += '&';
    append_utf8(out, cps[i].c);
  }
  if (chosen >= 0) taken.insert(fold(cps[static_cast<size_t>(chosen)].c));
  return out;
}

// Going byte by byte is enough, since in UTF-8 no byte of a multi-byte character equals "&".
std::string escape_mnemonic(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

std::string strip_mnemonic(std::string_view label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&') {
      if (i + 1 < label.size() && label[i + 1] == '&') out += '&';
      ++i;
      if (i < label.size() && label[i] != '&') out += label[i];
      continue;
    }
    out += label[i];
  }
  return out;
}

namespace {

LRESULT CALLBACK edit_keys_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_GETDLGCODE: {
      // The control's own answer is kept except for the bits cleared below. `lp` carries the
      // message in question, or null for a general query.
      LRESULT code = DefSubclassProc(hwnd, msg, wp, lp);
      // A multi-line edit asks for every key; give Tab, Enter and Esc back
      // to the dialog manager (the text areas are read-only anyway).
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN &&
          (m->wParam == VK_TAB || m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
      else if (!m)
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
      return code;
    }
    case WM_CHAR:
      if (wp == 1) {  // Ctrl+A
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // This is the last message a window gets: the subclass has to come off before the handle
      // dies, and the message still goes on to the default procedure.
      RemoveWindowSubclass(hwnd, edit_keys_proc, id);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

std::map<HWND, HACCEL>& dialog_windows() {
  static std::map<HWND, HACCEL> windows;  // only touched on the window thread
  return windows;
}

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool breaks_after(wchar_t c) { return is_blank(c) || c == L'\\' || c == L'/'; }
// A word begins where a line may begin: after a blank or a separator, on a
// character that isn't blank.
bool word_starts(const wchar_t* text, int i) { return !is_blank(text[i]) && (i == 0 || breaks_after(text[i - 1])); }

}  // namespace

void install_edit_keys(HWND edit) { SetWindowSubclass(edit, edit_keys_proc, 1, 0); }

// In "C:\ab\cd" with `current` 5, WB_LEFT walks back from index 4 to 3, the "a" after the first
// separator; WB_RIGHT from 3 walks on to 6, the "c". Without a further word start they end at 0
// and at `length`.
int CALLBACK path_word_break(LPWSTR text, int current, int length, int code) {
  if (!text || length <= 0) return 0;
  current = std::clamp(current, 0, length);
  switch (code) {
    case WB_LEFT: {
      // The start of the word holding the character before `current`: the
      // edit asks this with the last character that fits on a line.
      int i = std::max(current - 1, 0);
      while (i > 0 && !word_starts(text, i)) --i;
      return i;
    }
    case WB_RIGHT: {
      int i = current + 1;
      while (i < length && !word_starts(text, i)) ++i;
      return std::min(i, length);
    }
    case WB_ISDELIMITER:
      return current < length && is_blank(text[current]) ? TRUE : FALSE;
  }
  return 0;
}

void wrap_at_path_separators(HWND edit) {
  SendMessageW(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(path_word_break));
}

void add_dialog_window(HWND hwnd, HACCEL accelerators) { dialog_windows()[hwnd] = accelerators; }
// Call it when the window goes: Windows can reuse a handle value, and a leftover entry would then
// route another window's keys.
void remove_dialog_window(HWND hwnd) { dialog_windows().erase(hwnd); }

bool route_dialog_message(MSG& msg) {
  if (!msg.hwnd) return false;
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  const auto found = dialog_windows().find(root);
  if (!root || found == dialog_windows().end()) return false;
  if (found->second && TranslateAcceleratorW(root, found->second, &msg)) return true;
  // IsDialogMessageW translates and dispatches what it accepts, so a second dispatch would deliver
  // the message twice.
  return IsDialogMessageW(root, &msg) != 0;
}

void process_message(MSG& msg) {
  if (route_dialog_message(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

HICON app_icon(int width_metric, int height_metric) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       GetSystemMetrics(width_metric), GetSystemMetrics(height_metric),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

void register_window_class(const wchar_t* name, WNDPROC proc, int background_colour, bool with_icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // A class is known by name and module, so the first registration stays in force even if a later
  // call passes another procedure or colour.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(background_colour);
  if (with_icon) {
    wc.hIcon = app_icon(SM_CXICON, SM_CYICON);
    wc.hIconSm = app_icon(SM_CXSMICON, SM_CYSMICON);
  }
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void set_min_track_size(HWND hwnd, LPARAM minmaxinfo, int client_width, int client_height,
                        bool has_menu) {
  const UINT dpi = window_dpi(hwnd);
  RECT r{0, 0, std::max(scale(client_width, dpi), 0), scale(client_height, dpi)};
  AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), has_menu, 0,
                           dpi);
  const RECT work = work_area(hwnd);
  auto* info = reinterpret_cast<MINMAXINFO*>(minmaxinfo);
  info->ptMinTrackSize = POINT{std::min<LONG>(r.right - r.left, work.right - work.left),
                               std::min<LONG>(r.bottom - r.top, work.bottom - work.top)};
}

RECT work_area(HWND hwnd, DWORD fallback) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, fallback), &mi)) return mi.rcWork;
  // Reached when no monitor was found, as with a `fallback` of MONITOR_DEFAULTTONULL for a window
  // off every screen. The whole virtual desktop stands in; its origin is negative when a monitor
  // lies left of or above the primary one.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void take_suggested_rect(HWND hwnd, LPARAM suggested) {
  const RECT* r = reinterpret_cast<const RECT*>(suggested);
  SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void keep_focus(HWND window, WPARAM activate, HWND& last_focus, HWND first) {
  if (LOWORD(activate) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Only a child of this window is remembered; if none has the focus, the earlier value stays.
    if (focus && IsChild(window, focus)) last_focus = focus;
    return;
  }
  SetFocus(last_focus && IsWindow(last_focus) && IsWindowEnabled(last_focus) ? last_focus : first);
}

// The two colours apply to the text itself, the returned brush to the rest of the control. System
// brushes belong to Windows and must not be deleted.
LRESULT window_coloured(WPARAM dc) {
  SetTextColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

void open_url(HWND owner, std::string_view url) {
  ShellExecuteW(owner, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void open_folder(HWND owner, std::string_view path) {
  ShellExecuteW(owner, L"open", widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Another program may hold the clipboard for a moment.
bool open_clipboard(HWND owner) {
  // Ten tries with 20 ms after each failure, so the calling thread can be held up for about 200
  // ms.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace

std::optional<std::string> clipboard_text(HWND owner) {
  if (!open_clipboard(owner)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The block can be larger than the text and may come from another program, so the search for
      // the null stops at the block's end. The text is taken before the clipboard closes, since
      // the handle belongs to the clipboard.
      text = narrow(std::wstring_view(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t))));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void set_clipboard_text(HWND owner, std::string_view utf8) {
  const std::wstring w = widen(utf8);
  // SetClipboardData needs movable memory, with room for the terminating null. Filling it before
  // the clipboard is opened keeps the open time short, and a failed allocation leaves the old
  // contents alone.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!block) throw Error("The clipboard could not be filled: " + system_message(GetLastError()));
  auto* dest = static_cast<wchar_t*>(GlobalLock(block));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, dest);
  GlobalUnlock(block);
  if (!open_clipboard(owner)) {
    const DWORD error = GetLastError();
    GlobalFree(block);
    throw Error("The clipboard could not be filled: " + system_message(error));
  }
  // From here the former contents are gone, even if the new text is refused.
  EmptyClipboard();
  // Once the clipboard has taken the block, it is the clipboard's to free.
  if (!SetClipboardData(CF_UNICODETEXT, block)) {
    const DWORD error = GetLastError();
    CloseClipboard();
    GlobalFree(block);
    throw Error("The clipboard could not be filled: " + system_message(error));
  }
  CloseClipboard();
}

}  // namespace zw::gui
