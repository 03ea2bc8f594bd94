/*
 * Reads and writes the clipboard as UTF-8 text, converting to and from the UTF-16 that Windows
 * keeps there, and waits briefly when another program has it open.
 */
#include "gui/clipboard.h"

#include <algorithm>

#include "common/errors.h"
#include "platform/wide_win.h"

namespace zw::gui {
namespace {

// Another program may hold the clipboard for a moment.
bool open_clipboard(HWND owner) {
  // Ten tries with 20 ms after each failure, so the caller waits about 200 ms at worst.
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
      // The search for the terminator stops at the block's end. The text is copied because the
      // block belongs to the clipboard.
      text = narrow(std::wstring_view(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t))));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void set_clipboard_text(HWND owner, std::string_view utf8) {
  const std::wstring w = widen(utf8);
  // SetClipboardData needs movable memory. "abc" takes four characters with its terminator, 8
  // bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!block) throw Error(worded_with_system(Msg::clipboard_failed, GetLastError()));
  auto* dest = static_cast<wchar_t*>(GlobalLock(block));
  std::copy(w.c_str(), w.c_str() + w.size() + 1, dest);
  GlobalUnlock(block);
  if (!open_clipboard(owner)) {
    const DWORD error = GetLastError();
    GlobalFree(block);
    throw Error(worded_with_system(Msg::clipboard_failed, error));
  }
  EmptyClipboard();
  // Once the clipboard has taken the block, it is the clipboard's to free.
  if (!SetClipboardData(CF_UNICODETEXT, block)) {
    const DWORD error = GetLastError();
    CloseClipboard();
    GlobalFree(block);
    throw Error(worded_with_system(Msg::clipboard_failed, error));
  }
  CloseClipboard();
}

}  // namespace zw::gui
