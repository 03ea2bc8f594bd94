#include "gui/edit_controls.h"

#include <commctrl.h>

#include <algorithm>

namespace zw::gui {
namespace {

LRESULT CALLBACK edit_keys_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(hwnd, msg, wp, lp);
      // A multi-line edit asks for every key; give Tab, Enter and Esc back
      // to the dialog manager (the text areas are read-only anyway).
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN &&
          (m->wParam == VK_TAB || m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
      else if (!m)
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
      // Tab into a read-only text would select all of it, and these keep
      // their selection shown without the keyboard: the highlight would
      // stay behind. An entry is still selected whole, to be typed over.
      const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
      if ((style & ES_MULTILINE) && (style & ES_READONLY)) code &= ~DLGC_HASSETSEL;
      return code;
    }
    case WM_CHAR:
      if (wp == 1) {  // Ctrl+A
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, edit_keys_proc, id);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool breaks_after(wchar_t c) { return is_blank(c) || c == L'\\' || c == L'/'; }
// A word begins where a line may begin: after a blank or a separator, on a
// character that isn't blank.
bool word_starts(const wchar_t* text, int i) { return !is_blank(text[i]) && (i == 0 || breaks_after(text[i - 1])); }

}  // namespace

void install_edit_keys(HWND edit) { SetWindowSubclass(edit, edit_keys_proc, 1, 0); }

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

}  // namespace zw::gui
