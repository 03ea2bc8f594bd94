#pragma once
// Texts that only the window's busy state needs: the indicator and the
// question when the window is closed during an operation.
#include <string>
#include <string_view>

namespace zw::gui {

// Keys: "busy", "close_while_busy". Same fallbacks as tr().
std::string gui_tr(std::string_view key, std::string_view language);

}  // namespace zw::gui
