#pragma once
// How much room a text takes in a font, for the layouts. `any` is a window
// on the screen the text will be drawn on.
#include <windows.h>

#include <string_view>

namespace zw::gui {

// Size of a text drawn in a font: one line (with "&" taken as a mnemonic
// mark unless no_prefix), or wrapped to a width.
SIZE text_size(HWND any, HFONT font, std::string_view utf8, bool no_prefix = false);
int wrapped_height(HWND any, HFONT font, std::string_view utf8, int width);
// Height of one line of text, and the average character width, in a font.
int line_height(HWND any, HFONT font);
int average_char_width(HWND any, HFONT font);

}  // namespace zw::gui
