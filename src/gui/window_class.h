#pragma once
// The window classes of this module, and the program's icon they show.
#include <windows.h>

namespace zw::gui {

// The program's icon (resource 1) at the size of these system metrics
// (SM_CXICON, SM_CYICON or SM_CXSMICON, SM_CYSMICON); null where the module
// has none. Shared, so never destroyed.
HICON app_icon(int width_metric, int height_metric);

// Registers a window class of this module once (later calls do nothing): the
// arrow cursor, this system colour as background, and the program's icon
// when with_icon is set.
void register_window_class(const wchar_t* name, WNDPROC proc, int background_colour, bool with_icon);

}  // namespace zw::gui
