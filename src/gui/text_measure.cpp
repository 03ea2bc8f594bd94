/*
 * Measures text and fonts in pixels without drawing anything. The window only lends its device
 * context, which doesn't carry the font of the control, so the font is passed in and selected by
 * with_font() for each measurement.
 */
#include "gui/text_measure.h"

#include <string>

#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw::gui {
namespace {

// Runs `f` on a screen DC of the window with `font` selected, for measuring.
template <typename F>
auto with_font(HWND hwnd, HFONT font, F&& f) {
  WindowDC dc(hwnd);
  const HGDIOBJ old = SelectObject(dc.get(), font);
  auto result = f(dc.get());
  // Put back before the context is released, so that the caller's font isn't left selected in it.
  SelectObject(dc.get(), old);
  return result;
}

TEXTMETRICW text_metrics(HWND any, HFONT font) {
  TEXTMETRICW tm{};
  with_font(any, font, [&](HDC dc) { return GetTextMetricsW(dc, &tm); });
  return tm;
}

}  // namespace

// With no_prefix false, "&Save" measures as wide as "Save"; pass true for controls that show
// ampersands as they are.
SIZE text_size(HWND any, HFONT font, std::string_view utf8, bool no_prefix) {
  const std::wstring w = widen(utf8);
  RECT r{0, 0, 0, 0};
  with_font(any, font, [&](HDC dc) {
    return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r,
                     DT_CALCRECT | DT_SINGLELINE | (no_prefix ? DT_NOPREFIX : 0u));
  });
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The width is given and DrawTextW extends only the height to fit: three lines of 16 pixels give
// 48.
int wrapped_height(HWND any, HFONT font, std::string_view utf8, int width) {
  const std::wstring w = widen(utf8);
  RECT r{0, 0, width, 0};
  with_font(any, font, [&](HDC dc) {
    return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r,
                     DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  });
  return r.bottom - r.top;
}

int line_height(HWND any, HFONT font) { return text_metrics(any, font).tmHeight; }

int average_char_width(HWND any, HFONT font) { return text_metrics(any, font).tmAveCharWidth; }

}  // namespace zw::gui
