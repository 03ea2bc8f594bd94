#include "gui/client_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "common/text.h"
#include "gui/control_text.h"
#include "gui/dpi.h"
#include "gui/ids.h"
#include "gui/message_loop.h"
#include "gui/mnemonics.h"
#include "gui/text_measure.h"
#include "gui/tooltip.h"
#include "gui/top_level.h"
#include "gui/visual_styles.h"
#include "gui/window_class.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw::gui {
namespace {

// Sizes at 96 DPI; the width is the client area's. Wide enough for the
// German caption, a client's name and the paths of a refusal.
constexpr int DIALOG_WIDTH = 520, DIALOG_PAD = 12, ROW_GAP = 8, LIST_LINES = 8;
// The place kept for a refusal's reason: its word, the name, where the
// client was looked for and what proves one there take about this many lines.
constexpr int REASON_LINES = 7;
constexpr int DIALOG_BUTTON_MIN_WIDTH = 88, DIALOG_BUTTON_PAD_X = 24, DIALOG_BUTTON_PAD_Y = 10;
constexpr int DIALOG_BUTTON_MIN_HEIGHT = 26;

class ClientDialog {
 public:
  ClientDialog(const ClientDialogTexts& texts, ClientChoice choose, bool classic)
      : texts_(texts), choose_(std::move(choose)), classic_(classic) {}

  HWND open(HWND owner, const std::vector<std::string>& clients, const std::string& current) {
    register_window_class(CLIENT_DIALOG_CLASS, dialog_window_proc<ClientDialog>, COLOR_BTNFACE, true);
    owner_ = owner;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT owner_rect{};
    GetWindowRect(owner, &owner_rect);
    const UINT dpi = window_dpi(owner);
    // The size of 100 by 100 is only a start; layout sets the real one before the window is shown.
    HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, CLIENT_DIALOG_CLASS, widen(texts_.title).c_str(), style,
                                owner_rect.left + scale(60, dpi), owner_rect.top + scale(60, dpi), 100, 100, owner,
                                nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return nullptr;
    build(clients, current);
    // Only after the window exists: a failed creation returns above with the owner still enabled.
    EnableWindow(owner, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(choice_);
    // Selects the whole text, from 0 to -1 for the end, so typing replaces the current name at
    // once.
    SendMessageW(choice_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return hwnd;
  }

 private:
  HWND child(const wchar_t* cls, DWORD style, DWORD ex_style, int id, const std::string& text) {
    HWND w = CreateWindowExW(ex_style, cls, widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (classic_ && w) use_classic_look(w);
    return w;
  }

  void build(const std::vector<std::string>& clients, const std::string& current) {
    std::set<char32_t> taken;
    // SS_NOPREFIX shows an ampersand in the text as it is. The label below does without it, since
    // its ampersand marks the mnemonic.
    intro_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::CLIENT_INTRO, texts_.intro);
    label_ = child(L"STATIC", SS_LEFT, 0, ids::CLIENT_LABEL, with_mnemonic(texts_.label, taken));
    choice_ = child(WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, ids::CLIENT_CHOICE, "");
    for (const std::string& c : clients)
      SendMessageW(choice_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(c).c_str()));
    // Sets the edit part's text, so the current name appears even if it is not among the clients
    // in the list.
    set_text(choice_, current);
    // Hidden until a name is refused.
    reason_ = child(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, ids::CLIENT_REASON, "");
    ShowWindow(reason_, SW_HIDE);
    use_ = child(L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, ids::CLIENT_USE, with_mnemonic(texts_.use, taken));
    cancel_ = child(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, ids::CLIENT_CANCEL, with_mnemonic(texts_.cancel, taken));
    // The pointer rests on the field's text, which is the combo box's edit.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // If this fails, hwndItem stays null from the zeroed struct and the loop below skips it. Each
    // tooltip's callback captures this, so tips_ must not outlive the dialog object.
    GetComboBoxInfo(choice_, &info);
    for (HWND w : {choice_, info.hwndItem})
      if (w) tips_.push_back(std::make_unique<Tooltip>(w, [this] { return texts_.tooltip; }));
    apply_dpi(window_dpi(hwnd_));
  }

  void apply_dpi(UINT dpi) {
    dpi_ = dpi;
    reason_h_ = 0;
    font_.reset(create_message_font(dpi));
    for (HWND c : {intro_, label_, choice_, reason_, use_, cancel_})
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    layout();
  }

  int s(int px) const { return scale(px, dpi_); }
  int button_width(HWND b) const {
    return std::max(s(DIALOG_BUTTON_MIN_WIDTH), static_cast<int>(text_size(hwnd_, font_.get(), get_text(b)).cx) +
                                                     s(DIALOG_BUTTON_PAD_X));
  }

  // Top to bottom: the intro, the caption and field, the place of a
  // refusal's reason, the buttons at the right. The window is as tall as
  // that. The place is there from the start, so a refusal moves nothing; only
  // a reason longer than it makes it grow (and it stays grown). Each control
  // is moved with its repaint: a move without one leaves its old image
  // behind, as a second pair of buttons.
  void layout() {
    HFONT font = font_.get();
    const int pad = s(DIALOG_PAD), width = s(DIALOG_WIDTH), inner = width - 2 * pad;
    const int line_h = line_height(hwnd_, font);
    HDWP dwp = BeginDeferWindowPos(6);
    const auto place = [&](HWND c, int x, int top, int w, int h) {
      dwp = DeferWindowPos(dwp, c, nullptr, x, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int y = pad;
    const int intro_h = wrapped_height(hwnd_, font, get_text(intro_), inner);
    place(intro_, pad, y, inner, intro_h);
    y += intro_h + s(ROW_GAP) + s(4);
    const SIZE label = text_size(hwnd_, font, get_text(label_));
    RECT combo{};
    GetWindowRect(choice_, &combo);
    const int combo_h = std::max<int>(combo.bottom - combo.top, line_h + s(8));
    const int field_x = pad + label.cx + s(8);
    place(label_, pad, y + (combo_h - label.cy) / 2, label.cx, label.cy);
    place(choice_, field_x, y, width - pad - field_x, combo_h + LIST_LINES * line_h);
    y += combo_h + s(ROW_GAP);
    reason_h_ = std::max({reason_h_, REASON_LINES * line_h, wrapped_height(hwnd_, font, get_text(reason_), inner)});
    place(reason_, pad, y, inner, reason_h_);
    y += reason_h_ + s(ROW_GAP) + s(4);
    const int button_h = std::max(s(DIALOG_BUTTON_MIN_HEIGHT), line_h + s(DIALOG_BUTTON_PAD_Y));
    const int cancel_w = button_width(cancel_), use_w = button_width(use_);
    place(cancel_, width - pad - cancel_w, y, cancel_w, button_h);
    place(use_, width - pad - cancel_w - s(8) - use_w, y, use_w, button_h);
    EndDeferWindowPos(dwp);
    y += button_h + pad;
    RECT r{0, 0, width, y};
    AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::string chosen() const { return trim(get_text(choice_)); }

  // The name in the field as a change reports it: a new selection is not in
  // the field's text yet.
  std::string name_now(WORD change) const {
    const LRESULT i = SendMessageW(choice_, CB_GETCURSEL, 0, 0);
    if (change != CBN_SELCHANGE || i == CB_ERR) return chosen();
    const LRESULT n = SendMessageW(choice_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n == CB_ERR) return chosen();
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(choice_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return trim(narrow(text));
  }

  void use() {
    const std::string reason = choose_(chosen());
    if (reason.empty()) {
      close();
      return;
    }
    // The user's text stays, so it can be corrected rather than typed again.
    refused_ = chosen();
    set_text(reason_, reason);
    layout();
    ShowWindow(reason_, SW_SHOWNA);
    SetFocus(choice_);
    SendMessageW(choice_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }

  // Each way out in this class, whether by button, key, title bar or accepted name, ends here.
  // Destroying the window elsewhere would leave the owner disabled.
  void close() {
    // The owner first, so that Windows gives it the activation back.
    EnableWindow(owner_, TRUE);
    DestroyWindow(hwnd_);
  }

 public:
  void attach(HWND hwnd) { hwnd_ = hwnd; }

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_COMMAND:
        switch (LOWORD(wp)) {
          case ids::CLIENT_USE:
          case IDOK:  // Enter in the field
            use();
            return 0;
          case ids::CLIENT_CANCEL:
          case IDCANCEL:  // Esc
            close();
            return 0;
          case ids::CLIENT_CHOICE:
            // A new name: the old refusal no longer speaks of it. Enter
            // makes the box pick the list's entry of the name typed, which
            // is no new name.
            if ((HIWORD(wp) == CBN_EDITCHANGE || HIWORD(wp) == CBN_SELCHANGE) && IsWindowVisible(reason_) &&
                name_now(HIWORD(wp)) != refused_) {
              ShowWindow(reason_, SW_HIDE);
              set_text(reason_, "");
            }
            return 0;
        }
        return 0;
      case WM_ACTIVATE:
        keep_focus(hwnd_, wp, last_focus_, choice_);
        return 0;
      case WM_DPICHANGED:
        take_suggested_rect(hwnd_, lp);
        apply_dpi(HIWORD(wp));
        return 0;
      case WM_CLOSE:
        close();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

 private:
  ClientDialogTexts texts_;
  ClientChoice choose_;
  bool classic_ = false;
  HWND owner_ = nullptr, hwnd_ = nullptr, last_focus_ = nullptr;
  HWND intro_ = nullptr, label_ = nullptr, choice_ = nullptr, reason_ = nullptr, use_ = nullptr, cancel_ = nullptr;
  std::vector<std::unique_ptr<Tooltip>> tips_;
  UINT dpi_ = 96;
  int reason_h_ = 0;     // the reason's place, as tall as it has had to be
  std::string refused_;  // the name the reason speaks of
  Font font_;
};

}  // namespace

HWND open_client_dialog(HWND owner, const ClientDialogTexts& texts, const std::vector<std::string>& clients,
                        const std::string& current, bool classic, ClientChoice choose) {
  auto* dialog = new ClientDialog(texts, std::move(choose), classic);
  HWND hwnd = dialog->open(owner, clients, current);
  // Without a window no message can reach the object, so it is freed here.
  if (!hwnd) delete dialog;
  return hwnd;
}

}  // namespace zw::gui
