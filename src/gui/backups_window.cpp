/*
 * Builds and runs a resizable window that lists backup sets, previews the selected one and can
 * start its restore. The open call creates the window, then the controls, then fills them from the
 * callbacks, and from there messages drive everything. A list row's index doubles as the index
 * into the stored sets, so the two must be filled together and in the same order. Fonts and
 * positions depend on the current DPI and are redone when it changes.
 */
#include "gui/backups_window.h"

#include <algorithm>
#include <set>

#include "common/text.h"
#include "gui/control_text.h"
#include "gui/dpi.h"
#include "gui/edit_controls.h"
#include "gui/ids.h"
#include "gui/message_loop.h"
#include "gui/mnemonics.h"
#include "gui/text_measure.h"
#include "gui/top_level.h"
#include "gui/visual_styles.h"
#include "gui/window_class.h"
#include "texts/backup_lines.h"
#include "platform/wide_win.h"
#include "platform/win_handles.h"

namespace zw::gui {
namespace {

// Sizes at 96 DPI (client sizes). The list's lines are the command line's,
// up to 79 columns of a fixed-pitch font, which decides the width.
constexpr int BACKUPS_WIDTH = 760, BACKUPS_HEIGHT = 560, BACKUPS_MIN_WIDTH = 520, BACKUPS_MIN_HEIGHT = 380;
constexpr int BACKUPS_PAD = 12, BACKUPS_GAP = 4, BACKUPS_BUTTON_MIN_WIDTH = 88, BACKUPS_BUTTON_PAD_X = 24,
              BACKUPS_BUTTON_PAD_Y = 10, BACKUPS_BUTTON_MIN_HEIGHT = 26, BACKUPS_LIST_ROWS = 7;

// The columns of the listing line up only in a fixed-pitch font; the diff
// reads best in one too.
HFONT create_fixed_font(UINT dpi) {
  LOGFONTW lf{};
  // A negative height asks for the character height without internal leading. 9 points at 96 DPI
  // give -12, at 144 DPI -18.
  lf.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // Pitch and family guide the font mapper when the named face is not installed, so the substitute
  // should still keep the columns aligned.
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(lf.lfFaceName, L"Consolas", LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// The object has to live as long as its window, since messages are handled through its members.
// hwnd_ comes from attach(), which must have run before build() uses it as the parent.
class BackupsWindow {
 public:
  BackupsWindow(const BackupsWindowTexts& texts, Language language, BackupsWindowActions actions, bool classic)
      : texts_(texts), language_(language), actions_(std::move(actions)), classic_(classic) {}

  HWND open(HWND owner) {
    register_window_class(BACKUPS_WINDOW_CLASS, dialog_window_proc<BackupsWindow>, COLOR_BTNFACE, true);
    const UINT dpi = window_dpi(owner);
    RECT r{0, 0, scale(BACKUPS_WIDTH, dpi), scale(BACKUPS_HEIGHT, dpi)};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // Turns the wanted client size into the outer size that CreateWindowExW expects.
    AdjustWindowRectExForDpi(&r, style, FALSE, 0, dpi);
    RECT owner_rect{};
    GetWindowRect(owner, &owner_rect);
    const RECT work = work_area(owner);
    // Capping the size at the work area also keeps the clamps below valid, as their lower bound
    // may not exceed the upper. With a work area from 0 to 1920, a width of 780 and the owner at
    // 1500, x would be 1540 and becomes 1140.
    const int w = std::min<int>(r.right - r.left, work.right - work.left);
    const int h = std::min<int>(r.bottom - r.top, work.bottom - work.top);
    const int offset = scale(40, dpi);
    const int x = std::clamp<int>(owner_rect.left + offset, work.left, work.right - w);
    const int y = std::clamp<int>(owner_rect.top + offset, work.top, work.bottom - h);
    HWND hwnd = CreateWindowExW(0, BACKUPS_WINDOW_CLASS, widen(texts_.title).c_str(), style, x, y, w, h, owner,
                                nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return nullptr;
    // build() comes first because fill() writes to the controls and measures with the fixed font.
    // The window is shown only once both are done.
    build();
    fill();
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(list_);
    return hwnd;
  }

 private:
  // Controls start with no size; layout() gives them their places.
  HWND child(const wchar_t* cls, const std::string& text, DWORD style, DWORD ex_style, int id) {
    HWND c = CreateWindowExW(ex_style, cls, widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (classic_) use_classic_look(c);
    return c;
  }

  // In tab order; each label's letter moves the keyboard to the control after it.
  void build() {
    std::set<char32_t> taken;
    list_label_ = child(L"STATIC", with_mnemonic(texts_.list_label, taken), SS_LEFT, 0, ids::BACKUPS_LIST_LABEL);
    // SS_NOPREFIX: a header is no label, and "&" would be no mnemonic in it.
    header_ = child(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, ids::BACKUPS_LIST_HEADER);
    // LBS_NOTIFY is what makes the list send the selection and double-click codes on_command()
    // waits for. LBS_NOINTEGRALHEIGHT keeps the height layout() sets instead of snapping it to
    // whole rows.
    list_ = child(L"LISTBOX", "", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                  WS_EX_CLIENTEDGE, ids::BACKUPS_LIST);
    preview_label_ =
        child(L"STATIC", with_mnemonic(texts_.preview_label, taken), SS_LEFT, 0, ids::BACKUPS_PREVIEW_LABEL);
    preview_ = child(L"EDIT", "",
                     WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                         ES_AUTOHSCROLL | ES_NOHIDESEL,
                     WS_EX_CLIENTEDGE, ids::BACKUPS_PREVIEW);
    restore_ = child(L"BUTTON", with_mnemonic(texts_.restore, taken), WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                     ids::BACKUPS_RESTORE);
    close_ = child(L"BUTTON", with_mnemonic(texts_.close, taken), WS_TABSTOP | BS_PUSHBUTTON, 0, ids::BACKUPS_CLOSE);
    install_edit_keys(preview_);
    // Zero means the largest limit the control allows, not an empty one.
    SendMessageW(preview_, EM_SETLIMITTEXT, 0, 0);
    // Comes last, since it sends fonts to the controls and lays them out.
    apply_dpi(window_dpi(hwnd_));
  }

  void fill() {
    sets_ = actions_.sets();
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    const std::string header = sets_.empty() ? std::string() : backup_set_header(sets_, language_);
    set_text(header_, header);
    // A list box does not work out its own scroll width, so the widest of the header and the lines
    // is measured here.
    int widest = text_size(hwnd_, fixed_font_.get(), header, true).cx;
    for (const std::string& line : backup_set_lines(sets_, language_)) {
      SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(line).c_str()));
      widest = std::max<int>(widest, text_size(hwnd_, fixed_font_.get(), line, true).cx);
    }
    SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + scale(8, dpi_)), 0);
    // With no sets there is no selection, so the button is disabled, and the index check in
    // restore() stops Enter too.
    if (sets_.empty()) {
      set_text(preview_, texts_.no_sets);
      EnableWindow(restore_, FALSE);
      return;
    }
    // Selecting by message sends no LBN_SELCHANGE, so the preview has to be asked for explicitly.
    SendMessageW(list_, LB_SETCURSEL, 0, 0);
    show_preview();
  }

  // Gives LB_ERR, which is -1, when nothing is selected; callers check the range before indexing.
  int selected() const { return static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)); }

  void show_preview() {
    const int i = selected();
    if (i < 0 || static_cast<size_t>(i) >= sets_.size()) return;
    const size_t n = static_cast<size_t>(i);
    // Set numbers start at 1 and rows at 0, so row 0 is passed as set 1. The edit control needs
    // CRLF to break lines.
    set_text(preview_, crlf_line_ends(actions_.preview(n + 1, sets_[n])));
  }

  void restore() {
    const int i = selected();
    if (i < 0 || static_cast<size_t>(i) >= sets_.size()) return;
    const size_t n = static_cast<size_t>(i);
    // A false result leaves the window open with its selection, so another set can be chosen.
    if (actions_.restore(n + 1, sets_[n])) DestroyWindow(hwnd_);
  }

  // Runs once from build() and again on each DPI change. dpi_ is set first because layout() scales
  // by it.
  void apply_dpi(UINT dpi) {
    dpi_ = dpi;
    font_.reset(create_message_font(dpi));
    fixed_font_.reset(create_fixed_font(dpi));
    for (HWND c : {list_label_, preview_label_, restore_, close_})
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    for (HWND c : {header_, list_, preview_})
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fixed_font_.get()), TRUE);
    layout();
  }

  // At 96 DPI a 50 pixel text gives 74 and is raised to 88, while an 80 pixel text gives 104.
  int button_width(HWND b) const {
    return std::max(scale(BACKUPS_BUTTON_MIN_WIDTH, dpi_),
                    static_cast<int>(text_size(hwnd_, font_.get(), get_text(b)).cx) + scale(BACKUPS_BUTTON_PAD_X, dpi_));
  }

  // Top to bottom: the list's caption and a few rows of sets, the preview's
  // caption and the preview taking what is left, the buttons at the bottom
  // (Restore left, Close right).
  void layout() {
    // WM_SIZE can arrive before the controls exist. close_ is created last, so once it is set the
    // others have been created too.
    if (!close_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    const int pad = scale(BACKUPS_PAD, dpi_), gap = scale(BACKUPS_GAP, dpi_);
    const int width = std::max(0, static_cast<int>(rc.right) - 2 * pad);
    const int label_h = line_height(hwnd_, font_.get());
    const int list_h = BACKUPS_LIST_ROWS * line_height(hwnd_, fixed_font_.get()) + scale(6, dpi_);
    const int button_h = std::max(scale(BACKUPS_BUTTON_MIN_HEIGHT, dpi_), label_h + scale(BACKUPS_BUTTON_PAD_Y, dpi_));
    // Measured up from the bottom edge: a client height of 560 with 26 pixel buttons puts them at
    // 522.
    const int button_y = rc.bottom - pad - button_h;
    int y = pad;
    HDWP dwp = BeginDeferWindowPos(7);
    auto place = [&](HWND c, int x, int top, int w, int h) {
      // DeferWindowPos may return a different handle, so the result must be kept for the next
      // call. The z-order stays untouched because it is also the tab order. Negative sizes in a
      // small window become 0.
      dwp = DeferWindowPos(dwp, c, nullptr, x, top, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(list_label_, pad, y, width, label_h);
    y += label_h + gap;
    // Over the list's text, which starts past its border.
    const int header_h = line_height(hwnd_, fixed_font_.get()), inset = GetSystemMetricsForDpi(SM_CXEDGE, dpi_) + 1;
    place(header_, pad + inset, y, width - inset, header_h);
    y += header_h;
    place(list_, pad, y, width, list_h);
    y += list_h + pad;
    place(preview_label_, pad, y, width, label_h);
    y += label_h + gap;
    // With 15 pixel labels and 14 pixel fixed lines at 96 DPI, y is 180 here, so the preview gets
    // 522 - 12 - 180 = 330.
    place(preview_, pad, y, width, button_y - pad - y);
    place(restore_, pad, button_y, button_width(restore_), button_h);
    const int close_w = button_width(close_);
    place(close_, rc.right - pad - close_w, button_y, close_w, button_h);
    EndDeferWindowPos(dwp);
  }

  LRESULT on_command(int id, int code) {
    switch (id) {
      case ids::BACKUPS_LIST:
        if (code == LBN_SELCHANGE) show_preview();
        // The first click of a double click has already selected the row, so restore() finds it
        // through the selection.
        if (code == LBN_DBLCLK) restore();
        return 0;
      case ids::BACKUPS_RESTORE:
      case IDOK:  // Enter in the list or the preview
        restore();
        return 0;
      case ids::BACKUPS_CLOSE:
      case IDCANCEL:  // Esc
        DestroyWindow(hwnd_);
        return 0;
    }
    return 0;
  }

 public:
  void attach(HWND hwnd) { hwnd_ = hwnd; }

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_SIZE:
        layout();
        return 0;
      case WM_GETMINMAXINFO:
        set_min_track_size(hwnd_, lp, BACKUPS_MIN_WIDTH, BACKUPS_MIN_HEIGHT, false);
        return 0;
      case WM_DPICHANGED:
        take_suggested_rect(hwnd_, lp);
        // Resizing to the suggested rectangle can trigger a layout with the old DPI; this one
        // replaces it with the new fonts and sizes.
        apply_dpi(HIWORD(wp));
        return 0;
      case WM_ACTIVATE:
        keep_focus(hwnd_, wp, last_focus_, list_);
        return 0;
      case WM_CTLCOLORSTATIC:
        // A read-only edit control asks for its colours with this message, as static controls do.
        // Only the preview gets the window colours; the labels fall through to the default.
        if (reinterpret_cast<HWND>(lp) == preview_) return window_coloured(wp);
        break;
      case WM_COMMAND:
        return on_command(LOWORD(wp), HIWORD(wp));
      case WM_CLOSE:
        DestroyWindow(hwnd_);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

 private:
  BackupsWindowTexts texts_;
  Language language_;
  // Kept for the life of the window, so whatever the callbacks capture must live that long too.
  BackupsWindowActions actions_;
  bool classic_;
  std::vector<BackupSet> sets_;
  HWND hwnd_ = nullptr;
  HWND list_label_ = nullptr, header_ = nullptr, list_ = nullptr, preview_label_ = nullptr, preview_ = nullptr;
  HWND restore_ = nullptr, close_ = nullptr;
  HWND last_focus_ = nullptr;
  UINT dpi_ = 96;
  // WM_SETFONT does not hand over ownership, so these must stay alive while the controls use them.
  Font font_, fixed_font_;
};

}  // namespace

HWND open_backups_window(HWND owner, const BackupsWindowTexts& texts, Language language,
                         BackupsWindowActions actions, bool classic) {
  auto* window = new BackupsWindow(texts, language, std::move(actions), classic);
  HWND hwnd = window->open(owner);
  // Without a window nothing else would hold the object, so it is freed here. On success it must
  // outlive this call.
  if (!hwnd) delete window;
  return hwnd;
}

}  // namespace zw::gui
