/*
 * Shows a read-only text above a row of two or three buttons. open() creates the window, fill()
 * adds the controls, font and text, and fit() then sizes a window that is to match its text. After
 * that, window messages drive handle(): a new size or DPI leads back to layout(), which places the
 * controls from the client size, the font and the scaled constants. fit() adds up the same
 * paddings that layout() takes away, so the two must change together.
 */
#include "gui/text_window.h"

#include <algorithm>
#include <set>
#include <utility>

#include "common/text.h"
#include "gui/control_text.h"
#include "gui/dpi.h"
#include "gui/edit_controls.h"
#include "gui/ids.h"
#include "gui/message_loop.h"
#include "gui/mnemonics.h"
#include "gui/shell.h"
#include "gui/text_measure.h"
#include "gui/top_level.h"
#include "gui/visual_styles.h"
#include "gui/window_class.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"
#include "texts/texts.h"

namespace zw::gui {
namespace {

// Sizes at 96 DPI. Window sizes are client sizes, like the main window's.
constexpr int WIDTH = 720, HEIGHT = 560, MIN_WIDTH = 560, MIN_HEIGHT = 400;
// A window fitted to its text wraps lines longer than this.
constexpr int FIT_MAX_WIDTH = 640;
// PAD separates the controls from each other and from the window's edges. The button pads are the
// total added to a caption's size, both sides together.
constexpr int PAD = 12, BUTTON_MIN_WIDTH = 88, BUTTON_PAD_X = 24, BUTTON_PAD_Y = 10, BUTTON_MIN_HEIGHT = 26;

class TextWindow {
 public:
  static HWND open(HWND owner, const std::string& title, const std::string& body,
                   const std::string& website_label, const std::string& close_label, bool classic,
                   bool fit_to_text, TextWindowExtra extra) {
    register_class();
    auto* self = new TextWindow();
    self->classic_ = classic;
    self->fit_ = fit_to_text;
    self->extra_ = std::move(extra);
    const UINT dpi = window_dpi(owner);
    RECT r{0, 0, scale(WIDTH, dpi), scale(HEIGHT, dpi)};
    const DWORD style =
        (fit_to_text ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_OVERLAPPEDWINDOW) | WS_CLIPCHILDREN;
    AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi);
    RECT owner_rect{};
    GetWindowRect(owner, &owner_rect);
    const RECT work = work_area(owner);
    // A little below and right of the owner's corner, so several stay
    // visible, and all of it on the screen.
    const int offset = scale(40, dpi);
    // Capping the size first keeps the clamps below valid, since their upper bound can't fall
    // under the lower one. On a work area from 0 to 1920 a window 736 wide may start at 0 to 1184,
    // so an owner at 1500 (plus 40) gives 1184.
    const int w = std::min<int>(r.right - r.left, work.right - work.left);
    const int h = std::min<int>(r.bottom - r.top, work.bottom - work.top);
    const int x = std::clamp<int>(owner_rect.left + offset, work.left, work.right - w);
    const int y = std::clamp<int>(owner_rect.top + offset, work.top, work.bottom - h);
    HWND hwnd = CreateWindowExW(0, TEXT_WINDOW_CLASS, widen(title).c_str(), style, x, y, w, h, owner, nullptr,
                                GetModuleHandleW(nullptr), self);
    // The object went along as the creation parameter; it is deleted here only when no window came
    // of it.
    if (!hwnd) {
      delete self;
      return nullptr;
    }
    // fill() needs hwnd_, so attach() must have run during the creation. fit() measures the font
    // and the text that fill() sets, and the window is shown last so that no resizing is seen.
    self->fill(body, website_label, close_label);
    if (fit_to_text) self->fit();
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(self->body_);
    return hwnd;
  }

 private:
  static void register_class() {
    register_window_class(TEXT_WINDOW_CLASS, dialog_window_proc<TextWindow>, COLOR_BTNFACE, true);
  }

  void fill(const std::string& body, const std::string& website_label, const std::string& close_label) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // Without ES_AUTOHSCROLL the edit wraps lines at its own width, which fit() relies on. The
    // controls are created in the order Tab visits them.
    body_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (fit_ ? 0 : WS_VSCROLL) | ES_MULTILINE |
                                ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                            0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::TEXT_BODY)), inst, nullptr);
    // One set goes through all the captions, so that each button's access key can take account of
    // those given before it.
    std::set<char32_t> taken;
    website_ = CreateWindowExW(0, L"BUTTON", widen(with_mnemonic(website_label, taken)).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::TEXT_WEBSITE)), inst, nullptr);
    if (!extra_.label.empty())
      extra_button_ = CreateWindowExW(0, L"BUTTON", widen(with_mnemonic(extra_.label, taken)).c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::TEXT_EXTRA)), inst,
                                      nullptr);
    close_ = CreateWindowExW(0, L"BUTTON", widen(with_mnemonic(close_label, taken)).c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::TEXT_CLOSE)), inst, nullptr);
    if (classic_)
      for (HWND c : {body_, website_, extra_button_, close_})
        if (c) use_classic_look(c);
    install_edit_keys(body_);
    SendMessageW(body_, EM_SETLIMITTEXT, 0, 0);
    // An edit control starts a new line only at CR LF; a bare LF would run lines together.
    set_text(body_, crlf_line_ends(body));
    apply_dpi(window_dpi(hwnd_));
  }

  // WM_SETFONT doesn't hand over the font: the controls borrow it from font_. Button sizes depend
  // on it, so the layout follows.
  void apply_dpi(UINT dpi) {
    dpi_ = dpi;
    font_.reset(create_message_font(dpi));
    for (HWND c : {body_, website_, extra_button_, close_})
      if (c) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    layout();
  }

  // Takes pixels already scaled to dpi_ and adds the frame. When the size changes, SetWindowPos
  // sends WM_SIZE before it returns, so layout() has run by then.
  void set_client_size(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE, 0, dpi_);
    const RECT work = work_area(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, std::min<int>(r.right - r.left, work.right - work.left),
                 std::min<int>(r.bottom - r.top, work.bottom - work.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The size the text needs: its widest line (wrapped beyond a readable
  // width) and every line the edit then has, the empty one after the last
  // line end too: a line less and the text would scroll by it under the
  // wheel or the keys.
  void fit() {
    const int pad = scale(PAD, dpi_);
    const int edge = 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_);
    const LRESULT margins = SendMessageW(body_, EM_GETMARGINS, 0, 0);
    // What the edit needs beside its text: its inner margins, both borders and a few spare pixels.
    const int frame = LOWORD(margins) + HIWORD(margins) + edge + scale(4, dpi_);
    const std::wstring text = widen(get_text(body_));
    RECT need{0, 0, scale(FIT_MAX_WIDTH, dpi_), 0};
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_.get());
    // DT_CALCRECT draws nothing and sets need.right to the widest line. DT_EDITCONTROL measures as
    // a multi-line edit does, and DT_NOPREFIX counts an ampersand as text.
    DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    const int buttons = button_width(website_) + pad + (extra_button_ ? button_width(extra_button_) + pad : 0) +
                        button_width(close_);
    // With a text 300 wide, a frame of 14 and two buttons of 88, the buttons take 88 + 12 + 88 =
    // 188, so the text decides: 314 + 24 = 338.
    const int width = std::max<int>(need.right + frame, buttons) + 2 * pad;
    // First the width, so the edit wraps as it will; then its lines decide the height.
    set_client_size(width, scale(HEIGHT, dpi_));
    const int lines = static_cast<int>(SendMessageW(body_, EM_GETLINECOUNT, 0, 0));
    const int body_h = lines * line_height(hwnd_, font_.get()) + edge + scale(4, dpi_);
    // Ten lines of 15 with a border of 4 and 4 spare make 158, and the client height 12 + 158 + 12
    // + 26 + 12 = 220. layout() then puts the buttons at 220 - 12 - 26 = 182 and gives the body
    // 182 - 24 = 158 again.
    set_client_size(width, pad + body_h + pad + button_height() + pad);
  }

  // The minimum holds for small fonts: at 96 DPI a line of 15 gives 25, so 26 is used, while a
  // line of 20 gives 30.
  int button_height() const {
    return std::max(scale(BUTTON_MIN_HEIGHT, dpi_), line_height(hwnd_, font_.get()) + scale(BUTTON_PAD_Y, dpi_));
  }
  int button_width(HWND b) const {
    return std::max(scale(BUTTON_MIN_WIDTH, dpi_),
                    static_cast<int>(text_size(hwnd_, font_.get(), get_text(b)).cx) + scale(BUTTON_PAD_X, dpi_));
  }

  void layout() {
    // WM_SIZE can arrive while the window is being created, before fill() has made any control.
    if (!body_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const int pad = scale(PAD, dpi_);
    const int button_h = button_height();
    auto button_w = [this](HWND b) { return button_width(b); };
    const int button_y = rc.bottom - pad - button_h;
    // A minimised window has an empty client area, which would make this negative.
    const int body_h = std::max(0, button_y - pad - pad);
    const int close_w = button_w(close_);
    // Moves the controls in one step. SWP_NOZORDER keeps their order, and with it the Tab order.
    HDWP dwp = BeginDeferWindowPos(4);
    dwp = DeferWindowPos(dwp, body_, nullptr, pad, pad, std::max(0, static_cast<int>(rc.right) - 2 * pad), body_h,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    dwp = DeferWindowPos(dwp, website_, nullptr, pad, button_y, button_w(website_), button_h,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    if (extra_button_)
      dwp = DeferWindowPos(dwp, extra_button_, nullptr, pad + button_w(website_) + pad, button_y,
                           button_w(extra_button_), button_h, SWP_NOZORDER | SWP_NOACTIVATE);
    dwp = DeferWindowPos(dwp, close_, nullptr, rc.right - pad - close_w, button_y, close_w, button_h,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(dwp);
  }

 public:
  void attach(HWND hwnd) { hwnd_ = hwnd; }

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_SIZE:
        layout();
        return 0;
      case WM_GETMINMAXINFO:
        // A fitted window can't be resized by its border, so it keeps the system's limits.
        if (!fit_) set_min_track_size(hwnd_, lp, MIN_WIDTH, MIN_HEIGHT, false);
        return 0;
      case WM_DPICHANGED:
        // Set first, because taking the new rectangle can send WM_SIZE and layout() scales by
        // dpi_. apply_dpi() then lays out again with the new font.
        dpi_ = HIWORD(wp);
        take_suggested_rect(hwnd_, lp);
        apply_dpi(HIWORD(wp));
        if (fit_) fit();
        return 0;
      case WM_ACTIVATE:
        keep_focus(hwnd_, wp, last_focus_, body_);
        return 0;
      case WM_CTLCOLORSTATIC:
        // A read-only edit asks for its colours with this message, not with WM_CTLCOLOREDIT.
        if (reinterpret_cast<HWND>(lp) == body_) return window_coloured(wp);
        break;
      case WM_COMMAND:
        switch (LOWORD(wp)) {
          case ids::TEXT_WEBSITE:
            open_url(hwnd_, APP_URL);
            return 0;
          case ids::TEXT_EXTRA:
            // The button exists for its label alone, and calling an empty std::function would
            // throw.
            if (extra_.open) extra_.open();
            return 0;
          case ids::TEXT_CLOSE:
          case IDCANCEL:  // Esc
            // The window's last messages are handled before DestroyWindow returns, so no member is
            // touched after it.
            DestroyWindow(hwnd_);
            return 0;
        }
        return 0;
      case WM_CLOSE:
        DestroyWindow(hwnd_);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

 private:
  HWND hwnd_ = nullptr;
  HWND body_ = nullptr;
  HWND website_ = nullptr;
  HWND extra_button_ = nullptr;
  HWND close_ = nullptr;
  TextWindowExtra extra_;
  HWND last_focus_ = nullptr;
  UINT dpi_ = 96;
  bool classic_ = false;
  bool fit_ = false;
  // Must outlive its use by the controls, which hold only the handle.
  Font font_;
};

}  // namespace

HWND open_text_window(HWND owner, const std::string& title, const std::string& body,
                      const std::string& website_label, const std::string& close_label, bool classic,
                      bool fit_to_text, TextWindowExtra extra) {
  return TextWindow::open(owner, title, body, website_label, close_label, classic, fit_to_text, std::move(extra));
}

}  // namespace zw::gui
