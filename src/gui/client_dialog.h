#pragma once
// Actions -> RustDesk client: which client's service, program and files the
// window means. It lists the clients found here and takes a typed name too;
// a name that is refused stays in the field with the reason below it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zw::gui {

struct ClientDialogTexts {
  std::string title, intro, label, tooltip, use, cancel;
};

// Takes the chosen name; returns why it was refused, or "" when it now
// applies (the dialog then closes).
using ClientChoice = std::function<std::string(const std::string& name)>;

// Opens the dialog over `owner`, which stays disabled until it closes, with
// `current` in its field. `classic` drops the visual styles as the main
// window does. Returns the dialog.
HWND open_client_dialog(HWND owner, const ClientDialogTexts& texts, const std::vector<std::string>& clients,
                        const std::string& current, bool classic, ClientChoice choose);

// The class name of the dialog, so tests can find it.
inline constexpr const wchar_t* CLIENT_DIALOG_CLASS = L"ZielweicheClientDialog";

}  // namespace zw::gui
