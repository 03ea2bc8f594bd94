/*
 * Finds the DPI of a window and builds fonts for it, falling back from the system's message font
 * to a fixed face when Windows won't name one. The fonts returned are new GDI objects that the
 * caller must delete.
 */
#include "gui/dpi.h"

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
  // Negative, so it sets the character height without internal leading: 9 points at 96 DPI give
  // -12.
  lf.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

}  // namespace zw::gui
