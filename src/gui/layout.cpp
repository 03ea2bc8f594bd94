// The main window's layout: every child placed from the client size and the
// DPI. Lengths are given at 96 DPI and scaled.
#include <algorithm>
#include <iterator>

#include "gui/ids.h"
#include "gui/switcher_app.h"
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
  if (last_result_ != LastResult::none) load_result_icon();
  layout();
  InvalidateRect(root_, nullptr, TRUE);
}

void SwitcherApp::layout() {
  HWND log = item(ids::LOG);
  if (!log || !font_.get()) return;  // still being built
  auto s = [this](int px) { return gui::scale(px, dpi_); };
  RECT client;
  GetClientRect(root_, &client);
  const int x0 = s(PAD);
  const int width = std::max(0, static_cast<int>(client.right) - 2 * s(PAD));
  HFONT font = font_.get();
  const int font_h = gui::line_height(root_, font);
  auto extent = [&](HWND w, HFONT f) { return gui::text_size(root_, f, gui::get_text(w)); };
  struct Place { HWND w; int x, y, cx, cy; };
  std::vector<Place> places;
  int y = s(PAD);

  // Header: title at the left, language caption and drop-down at the right.
  HWND title = item(ids::TITLE), lang_label = item(ids::LANGUAGE_LABEL), combo = item(ids::LANGUAGE_CHOICE);
  const SIZE title_size = extent(title, title_font_.get());
  const SIZE lang_size = extent(lang_label, font);
  RECT combo_rect;
  GetWindowRect(combo, &combo_rect);
  const int combo_h = combo_rect.bottom - combo_rect.top;
  const int combo_w = 12 * gui::average_char_width(root_, font) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) + s(8);
  const int header_h = std::max<int>(title_size.cy, combo_h);
  const int combo_x = x0 + width - combo_w;
  const int combo_list_h = combo_h + 2 * static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)) + s(8);
  const int lang_x = combo_x - s(6) - lang_size.cx;
  // The client's name left of the language, an entry as wide as the drop-down.
  HWND app_label = item(ids::APP_LABEL), app = item(ids::APP);
  const SIZE app_label_size = extent(app_label, font);
  const int app_h = font_h + s(8);
  const int app_x = lang_x - s(16) - combo_w;
  const int app_label_x = app_x - s(6) - app_label_size.cx;
  places.push_back({title, x0, y + (header_h - title_size.cy) / 2,
                    std::max(0, std::min<int>(title_size.cx + s(4), app_label_x - s(8) - x0)), title_size.cy});
  places.push_back({app_label, app_label_x, y + (header_h - app_label_size.cy) / 2, app_label_size.cx,
                    app_label_size.cy});
  places.push_back({app, app_x, y + (header_h - app_h) / 2, combo_w, app_h});
  places.push_back({combo, combo_x, y + (header_h - combo_h) / 2, combo_w, combo_list_h});
  places.push_back({lang_label, lang_x, y + (header_h - lang_size.cy) / 2, lang_size.cx,
                    lang_size.cy});
  y += header_h;

  // Subtitle, wrapped.
  y += s(4);
  const int sub_w = std::min(s(SUBTITLE_WRAP), width);
  const int sub_h = gui::wrapped_height(root_, font, gui::get_text(item(ids::SUBTITLE)), sub_w);
  places.push_back({item(ids::SUBTITLE), x0, y, sub_w, sub_h});
  y += sub_h + s(16);

  // Mode row.
  y += s(GAP);
  const SIZE caption = extent(item(ids::ACTIVE_MODE_LABEL), mode_font_.get());
  const int mode_x = x0 + caption.cx + s(8);
  const int row_h = std::max<int>(caption.cy, font_h);
  places.push_back({item(ids::ACTIVE_MODE_LABEL), x0, y + (row_h - caption.cy) / 2, caption.cx, caption.cy});
  places.push_back({item(ids::MODE), mode_x, y + (row_h - font_h) / 2, std::max(0, x0 + width - mode_x), font_h});
  y += row_h;

  // The group of entry fields: captions in one column, entries taking the rest.
  y += s(GAP);
  const int group_y = y;
  const int entry_h = font_h + s(8);
  int caption_w = 0;
  for (auto [label, entry] : ids::FIELD_ROWS) caption_w = std::max<int>(caption_w, extent(item(label), font).cx);
  const int inner_x = x0 + s(GROUP_PAD) + 2;
  const int entry_x = inner_x + caption_w + s(10);
  const int entry_w = std::max(0, x0 + width - s(GROUP_PAD) - 2 - entry_x);
  int row_y = group_y + font_h + s(GROUP_PAD) - s(4);
  for (auto [label, entry] : ids::FIELD_ROWS) {
    row_y += s(4);
    places.push_back({item(label), inner_x, row_y + (entry_h - font_h) / 2, caption_w, font_h});
    places.push_back({item(entry), entry_x, row_y, entry_w, entry_h});
    row_y += entry_h + s(4);
  }
  const int group_h = row_y + s(GROUP_PAD) - group_y;
  places.push_back({item(ids::CUSTOM_GROUP), x0, group_y, width, group_h});
  y += group_h;
  HWND note = item(ids::ENTRIES_NOTE);
  if (entries_note_shown_) {
    y += s(4);
    places.push_back({note, x0, y, width, font_h});
    y += font_h;
  }

  // Buttons: all but the last from the left, the last (the status button)
  // at the right edge. When
  // the row is narrow, the buttons give up side padding before any text is cut.
  y += s(GAP);
  const int button_h = std::max(s(BUTTON_MIN_HEIGHT), font_h + s(BUTTON_PAD_Y));
  int text_sum = 0;
  std::vector<int> text_w;
  for (int id : ids::BUTTON_ROW) {
    text_w.push_back(extent(item(id), font).cx);
    text_sum += text_w.back();
  }
  constexpr int count = static_cast<int>(std::size(ids::BUTTON_ROW));
  const int spare = width - text_sum - (count - 1) * s(BUTTON_GAP);
  min_client_width_ = 2 * s(PAD) + text_sum + count * s(8) + (count - 1) * s(BUTTON_GAP);
  const int pad_x = std::clamp(spare / count, s(8), s(BUTTON_PAD_X));
  auto button_width = [&](int i) {
    const int w = text_w[static_cast<size_t>(i)] + pad_x;
    return pad_x < s(BUTTON_PAD_X) ? w : std::max(w, s(BUTTON_MIN_WIDTH));
  };
  int bx = x0;
  for (int i = 0; i < count - 1; ++i) {
    places.push_back({item(ids::BUTTON_ROW[i]), bx, y, button_width(i), button_h});
    bx += button_width(i) + s(BUTTON_GAP);
  }
  places.push_back({item(ids::BUTTON_ROW[count - 1]), x0 + width - button_width(count - 1), y,
                    button_width(count - 1), button_h});
  y += button_h;

  // Status panel in a grooved frame; then the log caption (with the busy
  // indicator at its right) and the log, which takes what is left.
  y += s(GAP);
  HWND status_box = item(ids::STATUS);
  const int edge = 2;
  const int status_w = std::min(s(STATUS_WRAP), std::max(0, width - 2 * (s(STATUS_PAD) + edge)));
  // Let the edit wrap at its final width, then ask how many lines it has.
  ShowScrollBar(status_box, SB_VERT, FALSE);
  SetWindowPos(status_box, nullptr, 0, 0, status_w, 10000, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  const int status_lines = static_cast<int>(SendMessageW(status_box, EM_GETLINECOUNT, 0, 0));
  int status_h = status_lines * font_h;
  const int caption_h = font_h;
  const int below_status = 2 * (s(STATUS_PAD) + edge) + s(GAP) + caption_h + s(4) + s(PAD);
  const int log_min = LOG_MIN_LINES * font_h + s(8);
  const int room = static_cast<int>(client.bottom) - y - below_status - log_min;
  bool status_scrolls = false;
  if (status_h > room) {
    status_h = std::max(2 * font_h, room);
    status_scrolls = true;
  }
  const int frame_h = status_h + 2 * (s(STATUS_PAD) + edge);
  places.push_back({item(ids::STATUS_FRAME), x0, y, width, frame_h});
  places.push_back({status_box, x0 + edge + s(STATUS_PAD), y + edge + s(STATUS_PAD), status_w, status_h});
  y += frame_h;

  y += s(GAP);
  const SIZE log_caption = extent(item(ids::LOG_LABEL), font);
  places.push_back({item(ids::LOG_LABEL), x0, y, log_caption.cx, caption_h});
  // The last result's sign and words follow the caption.
  const int icon_size = GetSystemMetricsForDpi(SM_CXSMICON, dpi_);
  const int icon_x = x0 + log_caption.cx + s(16);
  HWND result_text = item(ids::RESULT_TEXT);
  const int result_x = icon_x + icon_size + s(6);
  const int result_w = std::min<int>(gui::text_size(root_, font, gui::get_text(result_text), true).cx,
                                     std::max(0, x0 + width - result_x));
  places.push_back({item(ids::RESULT_ICON), icon_x, y + (caption_h - icon_size) / 2, icon_size, icon_size});
  places.push_back({result_text, result_x, y, result_w, caption_h});
  const int bar_w = s(160);
  HWND busy_text = item(ids::BUSY_TEXT);
  const int busy_text_w = gui::text_size(root_, font, gui::get_text(busy_text), true).cx;
  places.push_back({item(ids::BUSY_BAR), x0 + width - bar_w, y, bar_w, caption_h});
  places.push_back({busy_text, x0 + width - bar_w - s(8) - busy_text_w, y, busy_text_w, caption_h});
  y += caption_h + s(4);
  places.push_back({log, x0, y, width, std::max(0, static_cast<int>(client.bottom) - s(PAD) - y)});

  HDWP dwp = BeginDeferWindowPos(static_cast<int>(places.size()));
  for (const Place& p : places)
    if (dwp) dwp = DeferWindowPos(dwp, p.w, nullptr, p.x, p.y, std::max(0, p.cx), std::max(0, p.cy),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
  if (dwp) EndDeferWindowPos(dwp);
  if (status_scrolls) ShowScrollBar(status_box, SB_VERT, TRUE);
  InvalidateRect(root_, nullptr, TRUE);
}

}  // namespace zw
