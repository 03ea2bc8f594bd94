#pragma once
// The window's message boxes go through this interface, so tests can answer
// them without a user.
#include <windows.h>

#include <string>

namespace zw::gui {

enum class BoxKind { information, warning, error, question };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal box over owner. Information, warning and error boxes have one OK button
  // and return IDOK; a question has Yes and No and returns IDYES or IDNO.
  virtual int show(HWND owner, BoxKind kind, const std::string& title, const std::string& text) = 0;
};

// MessageBoxW.
MessageBoxes& system_message_boxes();

}  // namespace zw::gui
