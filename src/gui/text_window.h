#pragma once
// The Help and About windows: a read-only text with "Open website" (and
// About's third-party notices) and "Close". Not modal; each menu click opens
// another one.
#include <windows.h>

#include <functional>
#include <string>

namespace zw::gui {

// A button beside "Open website" that hands something to the shell (About:
// the third-party notices). No label: no button.
struct TextWindowExtra {
  std::string label;
  std::function<void()> open;
};

// Opens a text window owned by `owner` (kept above it, no taskbar button of
// its own). The texts are fixed once it is open. `classic` drops the visual
// styles as the main window does. With `fit_to_text` the window is as large
// as its text needs (up to a readable width) and keeps that size: no
// resizing, no minimise or maximise box. Returns the new window.
HWND open_text_window(HWND owner, const std::string& title, const std::string& body,
                      const std::string& website_label, const std::string& close_label,
                      bool classic, bool fit_to_text = false, TextWindowExtra extra = {});

// The class name of text windows, so tests can find them.
inline constexpr const wchar_t* TEXT_WINDOW_CLASS = L"ZielweicheTextWindow";

}  // namespace zw::gui
