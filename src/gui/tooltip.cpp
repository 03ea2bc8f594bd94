/*
 * Shows a small text window while the pointer rests on a widget. A subclass procedure on the
 * widget watches the mouse: the first move opens the pop-up and asks for a leave message, and
 * leaving, disabling or destroying the widget closes it. The pop-up has its own procedure, which
 * knows nothing of the Tooltip object and paints from its window text and a stored font handle.
 */
#include "gui/tooltip.h"

#include <commctrl.h>

#include "gui/dpi.h"
#include "gui/text_measure.h"
#include "gui/top_level.h"
#include "gui/window_class.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

const wchar_t* const POPUP_CLASS = L"ZielweicheHoverHelp";
constexpr int PAD_X = 8, PAD_Y = 4;  // at 96 DPI

void register_popup_class(WNDPROC proc) {
  gui::register_window_class(POPUP_CLASS, proc, COLOR_INFOBK, false);
}

// The font the pop-up paints with: the widget's own (the window's message font).
HFONT widget_font(HWND widget) {
  // A null answer means the control draws with the system font, so a stock font stands in.
  HFONT f = reinterpret_cast<HFONT>(SendMessageW(widget, WM_GETFONT, 0, 0));
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

Tooltip::Tooltip(HWND widget, std::function<std::string()> text_func)
    : widget_(widget), text_func_(std::move(text_func)) {
  register_popup_class(popup_proc);
  // The object's address is both the subclass id and the data, so several tooltips on one widget
  // stay apart. It must not move while attached.
  SetWindowSubclass(widget_, widget_proc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
}

Tooltip::~Tooltip() {
  hide();
  // After WM_NCDESTROY widget_ is null and the subclass already removed, so nothing is left to do
  // here.
  if (IsWindow(widget_)) RemoveWindowSubclass(widget_, widget_proc, reinterpret_cast<UINT_PTR>(this));
}

void Tooltip::show() {
  const std::string text = this->text();
  if (popup_ || text.empty()) return;
  const UINT dpi = gui::window_dpi(widget_);
  HFONT font = widget_font(widget_);
  const SIZE size = gui::text_size(widget_, font, text, true);
  const int border = 1;
  // The painted text starts PAD_X inside the border, so both are added twice: at 96 DPI a text 100
  // wide gives 100 + 16 + 2 = 118.
  const int w = size.cx + 2 * gui::scale(PAD_X, dpi) + 2 * border;
  const int h = size.cy + 2 * gui::scale(PAD_Y, dpi) + 2 * border;
  RECT wr{};
  GetWindowRect(widget_, &wr);
  int x = wr.left + gui::scale(24, dpi);
  int y = wr.bottom + gui::scale(8, dpi);
  // Keep it on the widget's monitor.
  const RECT work = gui::work_area(widget_);
  if (x + w > work.right) x = work.right - w;
  // Checked after the right edge, so a pop-up wider than the screen shows the start of its text.
  if (x < work.left) x = work.left;
  // Without room below, it goes above the widget, with the same gap.
  if (y + h > work.bottom) y = wr.top - gui::scale(8, dpi) - h;
  popup_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, POPUP_CLASS,
                           widen(text).c_str(), WS_POPUP | WS_BORDER, x, y, w, h,
                           GetAncestor(widget_, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!popup_) return;
  SendMessageW(popup_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(popup_, SW_SHOWNOACTIVATE);
}

void Tooltip::hide() {
  if (!popup_) return;
  // popup_ is cleared before the window goes, so a call that comes in during DestroyWindow finds
  // nothing left to close.
  HWND p = popup_;
  popup_ = nullptr;
  DestroyWindow(p);
}

LRESULT CALLBACK Tooltip::widget_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Tooltip*>(data);
  switch (msg) {
    case WM_MOUSEMOVE:
      if (!self->tracking_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
        // One request yields one leave message, so tracking_ stays set until that arrives. If the
        // request fails it stays false and the next move tries again.
        self->tracking_ = TrackMouseEvent(&tme) != 0;
        self->show();
      }
      break;
    case WM_MOUSELEAVE:
      self->tracking_ = false;
      self->hide();
      break;
    case WM_ENABLE:
      if (!wp) {  // a disabled widget gets no leave event
        self->tracking_ = false;
        self->hide();
      }
      break;
    case WM_NCDESTROY:
      self->hide();
      RemoveWindowSubclass(hwnd, widget_proc, id);
      self->widget_ = nullptr;
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The font handle lives in the window's user data. It is borrowed from the widget and never
// deleted here.
LRESULT CALLBACK Tooltip::popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wp));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the pointer passes through to what lies below
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      const UINT dpi = gui::window_dpi(hwnd);
      r.left += gui::scale(PAD_X, dpi);
      r.top += gui::scale(PAD_Y, dpi);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      const int n = GetWindowTextLengthW(hwnd);
      // One character more than the text, for the terminating null that GetWindowTextW writes; it
      // is cut off again below.
      std::wstring text(static_cast<size_t>(n) + 1, L'\0');
      GetWindowTextW(hwnd, text.data(), n + 1);
      text.resize(static_cast<size_t>(n));
      DrawTextW(dc, text.c_str(), n, &r, DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace zw
