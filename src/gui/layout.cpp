// The main window's layout: every child placed from the client size and the
// DPI. Lengths are given at 96 DPI and scaled.
#include <algorithm>
#include <iterator>
#include <vector>

#include "gui/control_text.h"
#include "gui/dpi.h"
#include "gui/ids.h"
#include "gui/switcher_app.h"
#include "gui/text_measure.h"
#include "platform/wide_win.h"

namespace zw {
namespace {

constexpr int PAD = 16;               // around everything
constexpr int GAP = 12;               // between the blocks
constexpr int SUBTITLE_WRAP = 820;
constexpr int STATUS_WRAP = 840;
constexpr int STATUS_PAD = 10;
constexpr int GROUP_PAD = 12;
constexpr int BUTTON_GAP = 8;
constexpr int BUTTON_PAD_X = 24, BUTTON_MIN_WIDTH = 88, BUTTON_MIN_HEIGHT = 26, BUTTON_PAD_Y = 10;
constexpr int LOG_MIN_LINES = 3;
constexpr int STATUS_MIN_LINES = 2;

// Whether a multi-line edit shows its last line.
bool shows_last_line(HWND edit, int line_h) {
  RECT r;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  return first + (r.bottom - r.top) / std::max(line_h, 1) >= SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
}

}  // namespace

void SwitcherApp::apply_dpi(UINT dpi) {
  dpi_ = dpi;
  font_.reset(gui::create_message_font(dpi));
  title_font_.reset(gui::create_font(L"Segoe UI", 18, true, dpi));
  mode_font_.reset(gui::create_font(L"Segoe UI", 10, true, dpi));
  for (HWND child = GetWindow(root_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    HFONT f = font_.get();
    if (GetDlgCtrlID(child) == ids::TITLE) f = title_font_.get();
    if (GetDlgCtrlID(child) == ids::ACTIVE_MODE_LABEL) f = mode_font_.get();
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  }
  if (last_work_) load_result_icon();
  layout();
  InvalidateRect(root_, nullptr, TRUE);
}

// What the rows of one layout pass share: the content area, the font, the
// row's top edge (each row moves it below itself) and where every child goes.
// The children are moved together at the end, so the window redraws once.
struct SwitcherApp::LayoutPass {
  struct Place { HWND w; int x, y, cx, cy; };

  HWND root = nullptr;
  UINT dpi = 96;
  RECT client{};
  int x0 = 0, width = 0;  // the content column, inside the padding
  HFONT font = nullptr;
  int font_h = 0;
  int y = 0;
  std::vector<Place> places;
  // The status panel gets its scroll bar only once it has been moved.
  bool status_scrolls = false;

  int s(int px) const { return gui::scale(px, dpi); }
  SIZE extent(HWND w, HFONT f) const { return gui::text_size(root, f, gui::get_text(w)); }
  void place(HWND w, int px, int py, int cx, int cy) { places.push_back({w, px, py, cx, cy}); }
};

void SwitcherApp::layout() {
  HWND log = item(ids::LOG);
  if (!log || !font_.get()) return;  // still being built
  LayoutPass pass;
  pass.root = root_;
  pass.dpi = dpi_;
  pass.font = font_.get();
  GetClientRect(root_, &pass.client);
  pass.x0 = pass.s(PAD);
  pass.width = std::max(0, static_cast<int>(pass.client.right) - 2 * pass.s(PAD));
  pass.font_h = gui::line_height(root_, pass.font);
  pass.y = pass.s(PAD);

  layout_header(pass);
  layout_mode_row(pass);
  layout_entries(pass);
  layout_buttons(pass);
  layout_status(pass);
  layout_log(pass);

  // A window smaller than the rows need (a screen too small for the DPI:
  // 200 % on 1280 x 900) scrolls them, so the status and the log can still
  // be reached. The bar takes width, which may wrap the buttons further and
  // so only ever needs it more: showing or hiding it lays out anew (WM_SIZE)
  // and settles.
  const int client_h = static_cast<int>(pass.client.bottom);
  const bool scrolls = min_client_height_ > client_h;
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof(bar);
  const bool bar_shown = GetScrollBarInfo(root_, OBJID_VSCROLL, &bar) && !(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  if (scrolls != bar_shown) {
    ShowScrollBar(root_, SB_VERT, scrolls);
    RECT now;
    GetClientRect(root_, &now);
    if (now.right != pass.client.right) return;  // laid out in the WM_SIZE that came of it
  }
  scroll_y_ = scrolls ? std::clamp(scroll_y_, 0, min_client_height_ - client_h) : 0;
  if (scrolls) {
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, min_client_height_ - 1,
                    static_cast<UINT>(client_h), scroll_y_, 0};
    SetScrollInfo(root_, SB_VERT, &info, TRUE);
  }

  // A new size wraps the log anew and keeps its first line in view: a log
  // that showed its newest entry would show older ones now.
  const bool log_at_end = shows_last_line(log, pass.font_h);
  HDWP dwp = BeginDeferWindowPos(static_cast<int>(pass.places.size()));
  for (const LayoutPass::Place& p : pass.places)
    if (dwp) dwp = DeferWindowPos(dwp, p.w, nullptr, p.x, p.y - scroll_y_, std::max(0, p.cx), std::max(0, p.cy),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
  if (dwp) EndDeferWindowPos(dwp);
  if (log_at_end) SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
  if (pass.status_scrolls) ShowScrollBar(item(ids::STATUS), SB_VERT, TRUE);
  InvalidateRect(root_, nullptr, TRUE);
}

void SwitcherApp::scroll_rows(int request, int lines) {
  RECT client;
  GetClientRect(root_, &client);
  const int line = gui::line_height(root_, font_.get()), page = std::max(line, static_cast<int>(client.bottom) - line);
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(root_, SB_VERT, &info) || min_client_height_ <= client.bottom) return;
  int y = scroll_y_;
  switch (request) {
    case SB_LINEUP: y -= line; break;
    case SB_LINEDOWN: y += line; break;
    case SB_PAGEUP: y -= page; break;
    case SB_PAGEDOWN: y += page; break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = min_client_height_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: y = info.nTrackPos; break;
    default: y += lines * line; break;
  }
  if (std::clamp(y, 0, min_client_height_ - static_cast<int>(client.bottom)) == scroll_y_) return;
  scroll_y_ = y;
  layout();
}

// Title at the left; the language caption and its drop-down at the right;
// the subtitle wrapped below.
void SwitcherApp::layout_header(LayoutPass& pass) const {
  auto s = [&pass](int px) { return pass.s(px); };
  const int x0 = pass.x0, width = pass.width, y = pass.y;
  HFONT font = pass.font;
  HWND title = item(ids::TITLE), lang_label = item(ids::LANGUAGE_LABEL), combo = item(ids::LANGUAGE_CHOICE);
  const SIZE title_size = pass.extent(title, title_font_.get());
  const SIZE lang_size = pass.extent(lang_label, font);
  RECT combo_rect;
  GetWindowRect(combo, &combo_rect);
  const int combo_h = combo_rect.bottom - combo_rect.top;
  const int combo_w = 12 * gui::average_char_width(root_, font) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) + s(8);
  const int header_h = std::max<int>(title_size.cy, combo_h);
  const int combo_x = x0 + width - combo_w;
  const int combo_list_h = combo_h + 2 * static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)) + s(8);
  const int lang_x = combo_x - s(6) - lang_size.cx;
  pass.place(title, x0, y + (header_h - title_size.cy) / 2,
             std::max(0, std::min<int>(title_size.cx + s(4), lang_x - s(8) - x0)), title_size.cy);
  pass.place(combo, combo_x, y + (header_h - combo_h) / 2, combo_w, combo_list_h);
  pass.place(lang_label, lang_x, y + (header_h - lang_size.cy) / 2, lang_size.cx, lang_size.cy);
  pass.y += header_h;

  pass.y += s(4);
  const int sub_w = std::min(s(SUBTITLE_WRAP), width);
  const int sub_h = gui::wrapped_height(root_, font, gui::get_text(item(ids::SUBTITLE)), sub_w);
  pass.place(item(ids::SUBTITLE), x0, pass.y, sub_w, sub_h);
  pass.y += sub_h + s(16);
}

void SwitcherApp::layout_mode_row(LayoutPass& pass) const {
  pass.y += pass.s(GAP);
  const int x0 = pass.x0, font_h = pass.font_h;
  const SIZE caption = pass.extent(item(ids::ACTIVE_MODE_LABEL), mode_font_.get());
  const int mode_x = x0 + caption.cx + pass.s(8);
  const int row_h = std::max<int>(caption.cy, font_h);
  // A badge: the mode's words on its colour, with a little room around them.
  const int pad_x = pass.s(6), badge_h = font_h + pass.s(4);
  const int badge_w = std::min<int>(pass.extent(item(ids::MODE), pass.font).cx + 2 * pad_x,
                                    std::max(0, x0 + pass.width - mode_x));
  const int badge_row_h = std::max(row_h, badge_h);
  pass.place(item(ids::ACTIVE_MODE_LABEL), x0, pass.y + (badge_row_h - caption.cy) / 2, caption.cx, caption.cy);
  pass.place(item(ids::MODE), mode_x, pass.y + (badge_row_h - badge_h) / 2, badge_w, badge_h);
  // The client in use, quietly at the right: it is chosen once per machine.
  // Where the badge leaves it no room (a narrow window at a high DPI), it
  // goes on a line of its own below rather than being cut.
  HWND client = item(ids::CLIENT_IN_USE);
  const int client_need = pass.extent(client, pass.font).cx + pass.s(2);
  const int beside = std::max(0, x0 + pass.width - (mode_x + badge_w + pass.s(16)));
  if (client_need <= beside) {
    pass.place(client, x0 + pass.width - client_need, pass.y + (badge_row_h - font_h) / 2, client_need, font_h);
    pass.y += badge_row_h;
    return;
  }
  pass.y += badge_row_h + pass.s(4);
  const int client_w = std::min(client_need, pass.width);
  pass.place(client, x0 + pass.width - client_w, pass.y, client_w, font_h);
  pass.y += font_h;
}

// The group of entry fields: captions in one column, entries taking the
// rest; below it the note that RustDesk has other entries, when shown.
void SwitcherApp::layout_entries(LayoutPass& pass) const {
  auto s = [&pass](int px) { return pass.s(px); };
  const int x0 = pass.x0, width = pass.width, font_h = pass.font_h;
  pass.y += s(GAP);
  const int group_y = pass.y;
  const int entry_h = font_h + s(8);
  int caption_w = 0;
  for (auto [label, entry] : ids::FIELD_ROWS) caption_w = std::max<int>(caption_w, pass.extent(item(label), pass.font).cx);
  const int inner_x = x0 + s(GROUP_PAD) + 2;
  const int entry_x = inner_x + caption_w + s(10);
  const int entry_w = std::max(0, x0 + width - s(GROUP_PAD) - 2 - entry_x);
  int row_y = group_y + font_h + s(GROUP_PAD) - s(4);
  for (auto [label, entry] : ids::FIELD_ROWS) {
    row_y += s(4);
    pass.place(item(label), inner_x, row_y + (entry_h - font_h) / 2, caption_w, font_h);
    pass.place(item(entry), entry_x, row_y, entry_w, entry_h);
    row_y += entry_h + s(4);
  }
  const int group_h = row_y + s(GROUP_PAD) - group_y;
  pass.place(item(ids::CUSTOM_GROUP), x0, group_y, width, group_h);
  pass.y += group_h;
  // The note's line is kept free whether it shows or not: it comes and goes
  // while the user types, and a button row that moved then would take a
  // click meant for another button.
  pass.y += s(4);
  pass.place(item(ids::ENTRIES_NOTE), x0, pass.y, width, font_h);
  pass.y += font_h;
}

// All buttons but the last from the left, the last (the status button) at
// the right edge. When the row is narrow, the buttons give up side padding
// before any text is cut; what the row needs then is the window's minimum
// width. A window narrower still (a screen too small for its DPI: 200 % on
// 1280 pixels) wraps the buttons into rows, in their order, the status
// button at the right end of the last.
void SwitcherApp::layout_buttons(LayoutPass& pass) {
  auto s = [&pass](int px) { return pass.s(px); };
  const int x0 = pass.x0, width = pass.width;
  pass.y += s(GAP);
  const int button_h = std::max(s(BUTTON_MIN_HEIGHT), pass.font_h + s(BUTTON_PAD_Y));
  int text_sum = 0;
  std::vector<int> text_w;
  for (int id : ids::BUTTON_ROW) {
    text_w.push_back(pass.extent(item(id), pass.font).cx);
    text_sum += text_w.back();
  }
  constexpr int count = static_cast<int>(std::size(ids::BUTTON_ROW));
  const int spare = width - text_sum - (count - 1) * s(BUTTON_GAP);
  min_client_width_ = 2 * s(PAD) + text_sum + count * s(8) + (count - 1) * s(BUTTON_GAP);
  const bool wraps = spare < count * s(8);
  const int pad_x = wraps ? s(BUTTON_PAD_X) : std::clamp(spare / count, s(8), s(BUTTON_PAD_X));
  auto button_width = [&](int i) {
    const int w = text_w[static_cast<size_t>(i)] + pad_x;
    return std::min(width, pad_x < s(BUTTON_PAD_X) ? w : std::max(w, s(BUTTON_MIN_WIDTH)));
  };
  int bx = x0;
  for (int i = 0; i < count - 1; ++i) {
    if (bx > x0 && bx + button_width(i) > x0 + width) {
      bx = x0;
      pass.y += button_h + s(BUTTON_GAP);
    }
    pass.place(item(ids::BUTTON_ROW[i]), bx, pass.y, button_width(i), button_h);
    bx += button_width(i) + s(BUTTON_GAP);
  }
  if (bx > x0 && bx + button_width(count - 1) > x0 + width) pass.y += button_h + s(BUTTON_GAP);
  pass.place(item(ids::BUTTON_ROW[count - 1]), x0 + width - button_width(count - 1), pass.y,
             button_width(count - 1), button_h);
  pass.y += button_h;

  // Below: the put-back choice at the left, and at the right the answers
  // to a wait, whose room is kept while they are hidden so nothing moves
  // when they come.
  pass.y += s(6);
  int answers_w = 0;
  std::vector<int> answer_w;
  for (int id : {ids::KEEP_ANYWAY, ids::PUT_BACK_NOW}) {
    answer_w.push_back(std::max<int>(pass.extent(item(id), pass.font).cx + s(BUTTON_PAD_X), s(BUTTON_MIN_WIDTH)));
    answers_w += answer_w.back();
  }
  answers_w += s(BUTTON_GAP);
  const int box_w = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_) + s(6);
  HWND choice = item(ids::PUT_BACK_CHOICE);
  const int choice_w = std::min<int>(pass.extent(choice, pass.font).cx + box_w,
                                     std::max(0, width - answers_w - s(GAP)));
  // A narrow window (a long translation) wraps the choice's words.
  const int choice_h =
      std::max(pass.font_h, gui::wrapped_height(root_, pass.font, gui::get_text(choice), std::max(0, choice_w - box_w))) +
      s(4);
  const int row_h = std::max(button_h, choice_h);
  pass.place(choice, x0, pass.y + (row_h - choice_h) / 2, choice_w, choice_h);
  int ax = x0 + width - answers_w;
  const int answer_y = pass.y + (row_h - button_h) / 2;
  pass.place(item(ids::KEEP_ANYWAY), ax, answer_y, answer_w[0], button_h);
  ax += answer_w[0] + s(BUTTON_GAP);
  pass.place(item(ids::PUT_BACK_NOW), ax, answer_y, answer_w[1], button_h);
  pass.y += row_h;
}

// The status panel in a grooved frame, as tall as its text unless that
// would squeeze the log below a few lines; then it scrolls.
void SwitcherApp::layout_status(LayoutPass& pass) {
  auto s = [&pass](int px) { return pass.s(px); };
  const int font_h = pass.font_h;
  pass.y += s(GAP);
  HWND status_box = item(ids::STATUS);
  const int edge = 2;
  const int status_w = std::min(s(STATUS_WRAP), std::max(0, pass.width - 2 * (s(STATUS_PAD) + edge)));
  // Let the edit wrap at its final width, then ask how many lines it has.
  ShowScrollBar(status_box, SB_VERT, FALSE);
  SetWindowPos(status_box, nullptr, 0, 0, status_w, 10000, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  const int status_lines = static_cast<int>(SendMessageW(status_box, EM_GETLINECOUNT, 0, 0));
  int status_h = status_lines * font_h;
  const int caption_h = font_h;
  const int below_status = 2 * (s(STATUS_PAD) + edge) + s(GAP) + caption_h + s(4) + s(PAD);
  const int log_min = LOG_MIN_LINES * font_h + s(8);
  const int room = static_cast<int>(pass.client.bottom) - pass.y - below_status - log_min;
  if (status_h > room) {
    status_h = std::max(STATUS_MIN_LINES * font_h, room);
    pass.status_scrolls = true;
  }
  min_client_height_ = pass.y + STATUS_MIN_LINES * font_h + 2 * (s(STATUS_PAD) + edge) + below_status + log_min;
  const int frame_h = status_h + 2 * (s(STATUS_PAD) + edge);
  pass.place(item(ids::STATUS_FRAME), pass.x0, pass.y, pass.width, frame_h);
  pass.place(status_box, pass.x0 + edge + s(STATUS_PAD), pass.y + edge + s(STATUS_PAD), status_w, status_h);
  pass.y += frame_h;
}

// The log caption, the last result's sign and words after it, the busy
// indicator at its right; then the log, which takes what is left.
void SwitcherApp::layout_log(LayoutPass& pass) const {
  auto s = [&pass](int px) { return pass.s(px); };
  const int x0 = pass.x0, width = pass.width, caption_h = pass.font_h;
  HFONT font = pass.font;
  pass.y += s(GAP);
  const int y = pass.y;
  const SIZE log_caption = pass.extent(item(ids::LOG_LABEL), font);
  pass.place(item(ids::LOG_LABEL), x0, y, log_caption.cx, caption_h);
  const int icon_size = GetSystemMetricsForDpi(SM_CXSMICON, dpi_);
  const int icon_x = x0 + log_caption.cx + s(16);
  HWND result_text = item(ids::RESULT_TEXT);
  const int result_x = icon_x + icon_size + s(6);
  const int result_w = std::min<int>(gui::text_size(root_, font, gui::get_text(result_text), true).cx,
                                     std::max(0, x0 + width - result_x));
  pass.place(item(ids::RESULT_ICON), icon_x, y + (caption_h - icon_size) / 2, icon_size, icon_size);
  pass.place(result_text, result_x, y, result_w, caption_h);
  const int bar_w = s(160);
  HWND busy_text = item(ids::BUSY_TEXT);
  const int busy_text_w = gui::text_size(root_, font, gui::get_text(busy_text), true).cx;
  pass.place(item(ids::BUSY_BAR), x0 + width - bar_w, y, bar_w, caption_h);
  pass.place(busy_text, x0 + width - bar_w - s(8) - busy_text_w, y, busy_text_w, caption_h);
  pass.y += caption_h + s(4);
  // Never less than a few lines: in a window smaller than its minimum (a
  // screen too small for the DPI) the log runs past the bottom rather than
  // under the rows above it.
  pass.place(item(ids::LOG), x0, pass.y, width,
             std::max(LOG_MIN_LINES * caption_h + s(8), static_cast<int>(pass.client.bottom) - s(PAD) - pass.y));
}

}  // namespace zw
